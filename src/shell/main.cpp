// The game's entry point: its options, then the game in its window over the SDL platform,
// recorded or watched as the options ask.
#include "shell/window_game.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
    const GameCommand command = parse_game_command(argc, argv);
    if (command.action != GameCommand::Play) return answer_game_command(command);
    return play_game(command);
}
