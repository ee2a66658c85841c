// The replay tool's trace: one JSON object per pass with the game state, in a fixed key
// order, and optionally the pass's drawing calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "state/game_state.h"

// Appends the line of pass `pass` (without a line end) to `out`. With `draws` given, the
// line ends with the "draw" list of those calls.
void append_trace_line(std::string& out, std::uint64_t pass, const GameState& state,
                       const std::vector<DrawCall>* draws);

// A float as the shortest decimal that reads back as the same float; null when not finite.
void append_float(std::string& out, float value);
// A JSON string of UTF-8 text.
void append_json_string(std::string& out, const std::string& text);
