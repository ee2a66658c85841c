// What the game keeps beside itself, in the window and in the page (never in the replay tool):
// the player's runs that reach a goal, kept in the records; the goals screen over the paused
// game; and watching a kept run, after which the game goes on exactly where it was.
#pragma once

#include <string>

#include "records/records.h"

// Turns keeping on, in `folder`. False with the reason (the game then plays on without it).
bool keeper_open(const std::string& folder, std::string& error);
// Turns keeping off again, forgetting the passes noted (a test's game ends).
void keeper_close();
// The records, or null while keeping is off.
const Records* keeper_records();

// The passes that follow play a script, not the player (--watch, a link): a run that
// includes them is never kept as the player's own.
void keeper_mark_watched();

// Plays a script from a fresh game, unseen, to the first goal it reaches; the game's state,
// the player's keys and the picture are as they were afterwards.
bool check_run(const Script& script, RunFigures& figures);

// One pass's middle, after the events are in: the goals screen or a watched run while one is
// open (the game paused under it: no pass of the game runs), else the frame cleared and the
// game's pass run, its run kept when it reached a goal. False when clearing failed.
bool keeper_pass();

// The code of the run under the goals screen's cursor is asked for: the window copies it to
// the clipboard, the page shares it; true once done. Set by the host; null does nothing.
using ShareRun = bool (*)(const Script& run, int goal_id);
void keeper_set_share(ShareRun share);
// The player's run whose result screen is on show, as a script from the title menu; null
// on any other screen, or when the run does not replay alone.
const Script* keeper_result_run();
// Opens the goals screen as Tab does (the page's button).
void keeper_open_goals();
bool keeper_goals_open();
