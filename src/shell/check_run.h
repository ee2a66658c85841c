// What a run reaches, found by playing it unseen over the game's own passes: the records'
// checker, the keeping of a player's run, and every tool that proves a run.
#pragma once

#include <cstdint>

#include "records/records.h"

// Plays a script from a fresh game, unseen, to the first goal it reaches; the game's state,
// the player's keys and the picture are as they were afterwards.
bool check_run(const Script& script, RunFigures& figures);

// The result screen's figures of the game as it stands, for a run of `passes` passes.
RunFigures run_figures(std::uint64_t passes);
