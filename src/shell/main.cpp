// The game's entry point: its options, then the main loop over the SDL platform.
#include "shell/command_line.h"
#include "shell/main_loop.h"

int main(int argc, char** argv) {
    const GameCommand command = parse_game_command(argc, argv);
    if (command.action != GameCommand::Play) return answer_game_command(command);
    return run_game();
}
