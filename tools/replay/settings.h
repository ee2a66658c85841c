// --set NAME=VALUE of the replay tool: the scalar game-state variables and checkpoint
// fields by their own names, each with the values it may take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/game_state.h"

struct SettingInfo {
    const char* name;  // as in the trace; checkpoint fields as "checkpoint.x"
    enum Kind { Int, Byte, Float } kind;
    // Integers: the accepted range, inclusive, and one more accepted value outside it
    // (`extra`, or NO_EXTRA). Floats take any decimal within SET_FLOAT_LIMIT.
    std::int64_t min;
    std::int64_t max;
    std::int64_t extra;
    void* (*field)(GameState& state);  // where the variable lives
};

constexpr std::int64_t NO_EXTRA = INT64_MIN;
constexpr double SET_FLOAT_LIMIT = 1000000.0;

extern const SettingInfo SETTINGS[];
extern const int SETTING_COUNT;

const SettingInfo* find_setting(std::string_view name);

// Applies one "NAME=VALUE" to `state`. On failure returns false with `name` set to the
// NAME part (the whole argument when it has no '=') and `message` saying what is wrong;
// `state` is then unchanged.
bool apply_setting(std::string_view argument, GameState& state, std::string& name,
                   std::string& message);

// Whether the variable holds a value --set would accept (used by checks of the parser).
bool setting_in_range(const SettingInfo& info, GameState& state);
