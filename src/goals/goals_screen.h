// The goals screen: the twenty goals, drawn over the paused game's picture, each found goal
// with its title, its best total score and rating, its fastest clear time and the date it was
// first found. The player chooses a goal and its best or fastest run to watch or to share,
// and where the game names a board, to open on the board's page.
#pragma once

#include "records/records.h"

struct GoalsScreen {
    int cursor = 0;       // the goal row, 0-19
    bool fastest = false;  // the run chosen: the best (false) or the fastest
    bool board = false;    // a board is named: the screen offers to open a run on its page
    // Consecutive passes each key of the screen has been down, as the game counts its own.
    int held[9] = {};
    int copied = 0;  // passes left of the note that a run's code was copied
    int opened = 0;  // passes left of the note on opening the board's page
    bool open_failed = false;  // that note says the browser could not be asked
};

enum class GoalsAction { Stay, Close, Watch, Copy, Board };

// How long the note that a code was copied (or the board's page opened) stays: two seconds
// of passes.
constexpr int COPIED_NOTE_PASSES = 120;

// Opens the screen on its last row, with every key down now counting as held.
void goals_screen_open(GoalsScreen& screen);
// One pass of the screen: reads the player's keys and returns what they ask for.
GoalsAction goals_screen_input(GoalsScreen& screen, const Records& records);
void goals_screen_draw(const GoalsScreen& screen, const Records& records);
// Under the result screen of a run the player has just played: the key of the goals screen.
void goals_hint_draw();
// The run under the cursor, or null on a goal not found.
const KeptRun* goals_screen_run(const GoalsScreen& screen, const Records& records);
