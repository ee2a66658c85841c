// The game's own options; any other argument is refused before a window opens.
#include "shell/command_line.h"

#include <cstdio>
#include <string_view>

#include "session/script.h"
#include "shell/board_link.h"
#include "version.h"

namespace {

// Exit status for refused arguments, to tell them from the 0 that --help and --version return.
constexpr int EXIT_BAD_USAGE = 2;

// The parser below does not read this text, so an option added there has to be described here as
// well.
const char USAGE[] =
    "usage: tegularis [--lang ja|en] [--record FILE [--force]] [--watch SCRIPT] [--records DIR]\n"
    "                 [--board URL] [--version] [--help]\n"
    "\n"
    "Starts the game in a window.\n"
    "  --lang ja|en    draw the game's texts in Japanese or English (by default, the\n"
    "                  system's language: Japanese for Japanese, English otherwise)\n"
    "  --record FILE   write what is played to FILE as a replay script (an existing FILE\n"
    "                  is kept unless --force is given)\n"
    "  --watch SCRIPT  play a replay script (- for standard input), or a run code\n"
    "                  (tgr1:...) or a link to one, in the window, then hand over to the\n"
    "                  player\n"
    "  --records DIR   keep the goals found and their best runs in DIR (by default the\n"
    "                  player's data folder: ~/.local/share/tegularis on Linux,\n"
    "                  %APPDATA%\\tegularis on Windows)\n"
    "  --board URL     name a board (http:// or https://): the goals screen's B (the pad's\n"
    "                  X) opens the board's page for the chosen run in the browser, which\n"
    "                  offers to send it; the game itself never connects to the board\n"
    "\n"
    "Tab (or the pad's Y) opens the goals screen: every goal found, its best and fastest\n"
    "runs to watch again, and their codes to share.\n"
    "\n"
    "  key          pad             menus                      play\n"
    "  Up, Down     D-pad           choose\n"
    "  Enter        Start           confirm\n"
    "  Esc          Back            leave the controls screen\n"
    "  Left, Right  stick or D-pad  -                          run\n"
    "  Z            A               -                          jump\n"
    "  X            B               -                          take an ability\n"
    "  G            X               -                          self-destruct\n"
    "  The numeric pad's 4 and 6 run as Left and Right do.\n"
    "  F11 or Alt+Enter: full screen and back\n";

// Starts from a fresh command, so nothing parsed before the fault is passed on with the refusal.
GameCommand refuse(std::string error) {
    GameCommand command;
    command.action = GameCommand::Refuse;
    command.error = std::move(error);
    return command;
}

}  // namespace

// Supplies the build's own address as the default board; the overload below takes that address as
// an argument, so it can be run with any other.
GameCommand parse_game_command(int argc, const char* const* argv) {
    return parse_game_command(argc, argv, TEGULARIS_BOARD_URL);
}

// Walks the arguments once and returns at the first fault, so a bad argument is refused even after
// --help. Checks that depend on several options wait until the loop ends, which lets --force stand
// before or after --record. The build's board is looked at last, when it is known whether --board
// was given.
GameCommand parse_game_command(int argc, const char* const* argv, std::string_view built_board) {
    GameCommand command;
    bool board_given = false;
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as empty text, which matches no option and is refused as an
        // unexpected argument.
        const std::string_view arg = argv[i] == nullptr ? std::string_view() : argv[i];
        if (arg == "--version") {
            // When both --version and --help are given, the later one decides, as each overwrites
            // the action.
            command.action = GameCommand::ShowVersion;
        } else if (arg == "--help" || arg == "-h") {
            command.action = GameCommand::ShowHelp;
        } else if (arg == "--record" || arg == "--watch" || arg == "--records") {
            std::string& path = arg == "--record" ? command.record_path
                                : arg == "--watch" ? command.watch_path
                                                   : command.records_path;
            // An empty path means that the option has not been given yet. That holds because an
            // empty value is refused below, so a stored path is never empty.
            if (!path.empty()) return refuse(std::string(arg) + " may be given once");
            const std::string_view file = i + 1 < argc && argv[i + 1] != nullptr ? argv[i + 1] : "";
            // A value that begins with two dashes is taken for the next option, so "--record
            // --force" is refused rather than writing to a file named --force. A single dash
            // passes, as --watch needs it for standard input.
            if (file.empty() || file.starts_with("--"))
                return refuse(std::string(arg) + (arg == "--records" ? " needs a folder" : " needs a FILE"));
            // Stepping i past the value keeps the loop from reading it as an argument of its own.
            path = argv[++i];
        } else if (arg == "--lang") {
            if (!command.language.empty()) return refuse("--lang may be given once");
            const std::string_view code = i + 1 < argc && argv[i + 1] != nullptr ? argv[i + 1] : "";
            if (code.empty() || code.starts_with("--")) return refuse("--lang needs a language");
            command.language = argv[++i];
        } else if (arg == "--board") {
            if (board_given) return refuse("--board may be given once");
            const std::string_view url = i + 1 < argc && argv[i + 1] != nullptr ? argv[i + 1] : "";
            if (url.empty() || url.starts_with("--")) return refuse("--board needs an address");
            if (const std::string problem = board_url_problem(url); !problem.empty())
                return refuse(concat("--board ", printable(url), ": ", problem));
            command.board_url = argv[++i];
            board_given = true;
        } else if (arg == "--force") {
            command.force = true;
        } else {
            return refuse(arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                               : "unexpected argument '" + std::string(arg) + "'");
        }
    }
    if (command.force && command.record_path.empty()) return refuse("--force goes with --record FILE");
    // --version and --help skip the build's board, so they still answer when that address will not
    // do. A --board on the command line replaces it, and then it is not checked either.
    if (!board_given && command.action == GameCommand::Play && !built_board.empty()) {
        // The build's board, checked as --board is (the build itself checks less).
        if (const std::string problem = board_url_problem(built_board); !problem.empty())
            return refuse(concat("the board this game was built to name, ", printable(built_board), ", will not do: ",
                                 problem, "; give one with --board URL"));
        command.board_url = built_board;
    }
    return command;
}

// Play prints nothing and returns 0, the same as an answered --help, so the caller has to look at
// the action to tell whether the game is to start.
int answer_game_command(const GameCommand& command) {
    switch (command.action) {
        case GameCommand::ShowVersion: std::printf("tegularis %s\n", TEGULARIS_VERSION); return 0;
        case GameCommand::ShowHelp:
            std::fputs(USAGE, stdout);
            if (const std::string_view board = TEGULARIS_BOARD_URL; !board.empty())
                std::printf("\nWithout --board, this game names the board %s.\n", TEGULARIS_BOARD_URL);
            return 0;
        case GameCommand::Refuse:
            std::fprintf(stderr, "tegularis: %s (try 'tegularis --help')\n", command.error.c_str());
            return EXIT_BAD_USAGE;
        case GameCommand::Play: break;
    }
    return 0;
}
