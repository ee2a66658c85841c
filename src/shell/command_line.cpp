// The game's own options; any other argument is refused before a window opens.
#include "shell/command_line.h"

#include <cstdio>
#include <string_view>

#include "version.h"

namespace {

constexpr int EXIT_BAD_USAGE = 2;

const char USAGE[] =
    "usage: tegularis [--version] [--help]\n"
    "\n"
    "Starts the game in a window.\n"
    "  Up, Down   choose        Left, Right (numeric pad 4 6, the pad)  run\n"
    "  Z (pad A)  jump          X (pad B)  take an ability\n"
    "  Enter      confirm       Esc        leave the controls screen\n"
    "  G          give up       F11 or Alt+Enter  full screen\n";

}  // namespace

GameCommand parse_game_command(int argc, const char* const* argv) {
    GameCommand command;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] == nullptr ? std::string_view() : argv[i];
        if (arg == "--version") {
            command.action = GameCommand::ShowVersion;
        } else if (arg == "--help" || arg == "-h") {
            command.action = GameCommand::ShowHelp;
        } else {
            command.action = GameCommand::Refuse;
            command.error = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                                 : "unexpected argument '" + std::string(arg) + "'";
            return command;
        }
    }
    return command;
}

int answer_game_command(const GameCommand& command) {
    switch (command.action) {
        case GameCommand::ShowVersion: std::printf("tegularis %s\n", TEGULARIS_VERSION); return 0;
        case GameCommand::ShowHelp: std::fputs(USAGE, stdout); return 0;
        case GameCommand::Refuse:
            std::fprintf(stderr, "tegularis: %s (try 'tegularis --help')\n", command.error.c_str());
            return EXIT_BAD_USAGE;
        case GameCommand::Play: break;
    }
    return 0;
}
