// The player's runs that reach a goal, kept in the records, in the window and in the page
// (never in the replay tool): each pass of the player's noted after it runs, and a run kept
// once it ends on a goal's result screen. A watched script's passes are never the player's.
#pragma once

#include <string>

#include "records/records.h"
#include "state/game_state.h"

// Turns keeping on, in `folder`. False with the reason (the game then plays on without it).
bool keeper_open(const std::string& folder, std::string& error);
// Turns keeping off again, forgetting the passes noted (a test's game ends).
void keeper_close();
// The records, or null while keeping is off.
const Records* keeper_records();
// Reads the records' folder again (the goals screen opens on what is there now).
void keeper_refresh_records();

// The passes that follow play a script, not the player (--watch, a link): a run that
// includes them is never kept as the player's own.
void keeper_mark_watched();

// Around each pass the player plays (not those of a watched kept run): before it the game
// as it stands; after it the pass's keys are noted, and the run kept when it reached a goal.
void keeper_before_pass();
void keeper_after_pass();

// The player's last pass: the game as it stood before it and the keys it read, to draw its
// picture again. False before the first.
bool keeper_last_pass(GameState& before, ScriptKeys& keys);

// Whether the result screen on show is of the player's own run (the goals screen's hint).
bool keeper_own_result();
// The player's run whose result screen is on show, as a script from the title menu; null
// on any other screen, or when the run does not replay alone.
const Script* keeper_result_run();
