// The game's command line: what it was asked to do, and what it says back. The window
// opens only for Play; everything else is answered on the terminal.
#pragma once

#include <string>
#include <string_view>

struct GameCommand {
    enum Action { Play, ShowVersion, ShowHelp, Refuse };
    Action action = Play;
    std::string error;  // Refuse: what is wrong, in one line
    // Play: --record FILE writes what is played as a script (an existing FILE only with
    // --force); --watch FILE plays a script before the player takes over. Empty when not given.
    std::string record_path;
    std::string watch_path;
    bool force = false;
    // Play: --lang LANG, the language of the texts; empty: the system's.
    std::string language;
    // Play: --records DIR, where the goals found are kept; empty: the player's data folder.
    std::string records_path;
    // Play: --board URL, or else the board the build names: the board whose page the goals
    // screen opens for a run; empty: none.
    std::string board_url;
};

// The command line of a game built to name the board `built_board` ("" for none) when no
// --board is given; the first form passes the build's own (TEGULARIS_BOARD_URL).
GameCommand parse_game_command(int argc, const char* const* argv);
GameCommand parse_game_command(int argc, const char* const* argv, std::string_view built_board);

// Carries out a command that does not play: prints the version, the help or the refusal,
// and returns the exit status (0, or 2 for a refusal). Play is run_game's to do.
int answer_game_command(const GameCommand& command);
