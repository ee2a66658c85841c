// The two integer conversions the game's arithmetic relies on, made total: a float truncated
// toward zero (saturating where it would not fit), and counters that stop at their limit
// instead of overflowing.
#pragma once

#include <cstdint>

// trunc toward zero into 32 bits; values beyond the int range saturate, NaN gives 0.
constexpr int trunc_int(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(v);
}

// counter + 1, staying at the largest int once there.
constexpr void count_up(int& counter) {
    if (counter < INT32_MAX) ++counter;
}
