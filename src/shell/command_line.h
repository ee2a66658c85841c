// The game's command line: what it was asked to do, and what it says back. The window
// opens only for Play; everything else is answered on the terminal.
#pragma once

#include <string>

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
};

GameCommand parse_game_command(int argc, const char* const* argv);

// Carries out a command that does not play: prints the version, the help or the refusal,
// and returns the exit status (0, or 2 for a refusal). Play is run_game's to do.
int answer_game_command(const GameCommand& command);
