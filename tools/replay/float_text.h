// Floats as text for the replay tool, where the standard library has no floating-point
// <charconv>: the shortest text that reads back as the same float, and decimals (with or
// without an exponent) read with correct rounding. Where it has them, the same names call std::to_chars and
// std::from_chars, so both builds print and read floats the same way.
#pragma once

#include <charconv>
#include <system_error>

// Writes `value` as std::to_chars(first, last, value) does (shortest round trip, fixed or
// scientific, whichever is shorter, fixed on a tie). Returns the end of the text, or
// nullptr when it does not fit.
char* float_to_text(char* first, char* last, float value);

// Reads [first, last) as std::from_chars(first, last, value, std::chars_format::general)
// does, for text made of digits with at most one '.', then perhaps an exponent: e or E, a
// sign or none, digits (the caller checks that the digits are there).
std::from_chars_result text_to_float(const char* first, const char* last, float& value);
std::from_chars_result text_to_double(const char* first, const char* last, double& value);

// The replacements themselves, also built where the standard ones exist so that the tests
// can compare them there.
namespace float_text_own {
char* to_text(char* first, char* last, float value);
std::from_chars_result to_float(const char* first, const char* last, float& value);
std::from_chars_result to_double(const char* first, const char* last, double& value);
}  // namespace float_text_own
