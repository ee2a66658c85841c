// A game in the window as the command line asks for it: --watch plays a replay script
// through the window's own input path before the player takes over, --record writes every
// pass's input as a replay script. Sits between the SDL platform's pass input and the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sdl/sdl_platform.h"
#include "session/recorder.h"
#include "session/script.h"
#include "shell/command_line.h"

class WindowGame : public PassInputFilter {
public:
    // Before the window opens: reads the script to watch and creates the recording. Returns
    // 0, or the exit status 2 after one line on standard error.
    int prepare(const GameCommand& command);
    // Plays `script` before the player takes over (the page's links; --watch in prepare).
    void watch(Script script) {
        watched_ = std::move(script);
        watched_at_ = ScriptCursor(watched_);
    }
    // Each pass: the watched script's line while it lasts, then the player's input; the
    // recording sees what the game will read.
    void on_pass(PassInput& input) override;
    // After the main loop: writes the rest of the recording. Returns 0, or 1 when the
    // recording could not be written (said on standard error when it happened).
    int finish();

    bool watching() const { return watched_at_.passes_left(); }

private:
    void record(const PassInput& input);
    // Keeps the goals found in `records_path`, or in the player's data folder.
    static void keep_records(const std::string& records_path);

    Script watched_;
    ScriptCursor watched_at_;
    ScriptRecorder recorder_;
    bool failure_reported_ = false;
    int last_scene_ = -1;
};

// What the game's main runs for Play: run_game in the window as the command line asks. Returns the exit status.
int play_game(const GameCommand& command);
