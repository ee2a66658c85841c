// What the game shows over itself while keeping runs: the goals screen over the paused game,
// and a kept run watched from it, after which the game goes on exactly where it was. Each
// pass it says whether the game's pass runs under it, and whose.
#pragma once

#include <string>

#include "session/script.h"

enum class Under {
    Game,          // the player's pass: nothing is open
    Nothing,       // the overlay holds the picture; the game is paused under it
    WatchedRun,    // a pass of the kept run being watched, with the keys given
    PlayersScene,  // watching ended: the player's last picture again, the goals screen over it
};

struct OverlayPass {
    Under under = Under::Game;
    ScriptKeys keys = 0;  // WatchedRun: the keys the run holds in this pass
};

// One pass of the overlay, after the window's events are in: reads the player's keys for the
// goals screen or the watched run and draws the goals screen when it holds the picture.
OverlayPass overlay_pass();
// Draws the goals screen over the picture (after Under::PlayersScene's picture is drawn).
void overlay_draw();

// The code of the run under the goals screen's cursor is asked for: the window copies it to
// the clipboard, the page shares it; true once done. Set by the host; null does nothing.
using ShareRun = bool (*)(const Script& run, int goal_id);
void overlay_set_share(ShareRun share);
// The board whose page the goals screen opens for the run under its cursor (B, the pad's
// X), through open_url, and how the host makes a run's code for it (null: the run cannot
// travel). An empty `board` names none: the screen then shows nothing of it.
using RunCodeOf = std::string (*)(const Script& run);
void overlay_set_board(const std::string& board, RunCodeOf code_of);
// Opens the goals screen as Tab does (the page's button); nothing while keeping is off.
void overlay_open_goals();
bool overlay_goals_open();
// Closes the overlay and forgets the run watched (a test's game ends).
void overlay_close();
