#include "replay/float_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace float_text_own {

namespace {

// Whether DIGITS × 10^EXPONENT reads back as `value` (strtof rounds correctly).
bool reads_back(unsigned long digits, int exponent, float value) {
    char text[40];
    std::snprintf(text, sizeof text, "%lue%d", digits, exponent);
    return std::strtof(text, nullptr) == value;
}

unsigned long power_of_ten(int n) {
    unsigned long p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The nearest decimal of `p` digits to `value` (finite, > 0) that reads back as `value`,
// if one does: the correctly rounded one when it reads back, else the one on the other
// side of it (the texts that read back form an interval around `value`, so no other can).
// `digits` × 10^`scale` is that decimal.
bool nearest_of_length(float value, int p, unsigned long& digits, int& scale) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(value));
    unsigned long d = 0;
    const char* c = text;
    for (; *c != 'e'; ++c)
        if (*c != '.') d = d * 10 + static_cast<unsigned long>(*c - '0');
    const int s = std::atoi(c + 1) - (p - 1);
    if (reads_back(d, s, value)) {
        digits = d;
        scale = s;
        return true;
    }
    // The neighbours at the same length, across a power of ten where they change it.
    const unsigned long low = power_of_ten(p - 1);
    const unsigned long below = d == low ? power_of_ten(p) - 1 : d - 1;
    const int below_scale = d == low ? s - 1 : s;
    if (reads_back(below, below_scale, value)) {
        digits = below;
        scale = below_scale;
        return true;
    }
    unsigned long above = d + 1;
    int above_scale = s;
    if (above == power_of_ten(p)) {
        above = low;
        above_scale = s + 1;
    }
    if (reads_back(above, above_scale, value)) {
        digits = above;
        scale = above_scale;
        return true;
    }
    return false;
}

// The shortest decimal that reads back as `value` (finite, > 0), the nearest among those
// of its length: `count` digits in `text`, the first of them at 10^`exponent`. When p
// digits read back so do p + 1 (the p-digit decimal is one of the candidates then), so
// the length is found by bisection; nine digits always read back.
void shortest(float value, char (&text)[16], int& count, int& exponent) {
    int low = 1, high = 9;
    unsigned long digits = 0;
    int scale = 0;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (nearest_of_length(value, mid, digits, scale)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    nearest_of_length(value, low, digits, scale);
    while (digits % 10 == 0 && digits >= 10) {
        digits /= 10;
        ++scale;
    }
    count = std::snprintf(text, sizeof text, "%lu", digits);
    exponent = scale + count - 1;
}

}  // namespace

char* to_text(char* first, char* last, float value) {
    std::string out;
    if (std::signbit(value)) out += '-';
    const float magnitude = std::fabs(value);
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (magnitude == 0.0f) {
        out += '0';
    } else {
        char digits[16];
        int count = 0;
        int exponent = 0;
        shortest(magnitude, digits, count, exponent);

        std::string scientific(1, digits[0]);
        if (count > 1) {
            scientific += '.';
            scientific.append(digits + 1, static_cast<std::size_t>(count - 1));
        }
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += tail;

        std::string fixed;
        if (exponent < 0) {
            fixed = "0.";
            fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
            fixed.append(digits, static_cast<std::size_t>(count));
        } else if (count <= exponent + 1) {
            // A whole number: its exact digits (past 2^24 the shortest digits padded with
            // zeros would name another number).
            char whole[48];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
            fixed = whole;
        } else {
            fixed.assign(digits, static_cast<std::size_t>(exponent + 1));
            fixed += '.';
            fixed.append(digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
        }
        out += fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (out.size() > static_cast<std::size_t>(last - first)) return nullptr;
    std::memcpy(first, out.data(), out.size());
    return first + out.size();
}

namespace {

template <typename T, typename Read>
std::from_chars_result read_decimal(const char* first, const char* last, T& value, Read read) {
    const char* end = first;
    bool dot = false;
    for (; end != last; ++end) {
        if (*end == '.' && !dot) {
            dot = true;
        } else if (*end < '0' || *end > '9') {
            break;
        }
    }
    bool digit = false;
    for (const char* c = first; c != end; ++c) digit = digit || *c != '.';
    if (!digit) return {first, std::errc::invalid_argument};
    // An exponent counts only with a digit in it; otherwise the number ends before the e.
    if (end != last && (*end == 'e' || *end == 'E')) {
        const char* power = end + 1;
        if (power != last && (*power == '+' || *power == '-')) ++power;
        if (power != last && *power >= '0' && *power <= '9') {
            end = power;
            while (end != last && *end >= '0' && *end <= '9') ++end;
        }
    }
    const std::string text(first, end);
    errno = 0;
    const T result = read(text.c_str());
    // Too large, or too small to be anything but zero: out of range, `value` untouched.
    if (errno == ERANGE && (std::isinf(result) || result == 0)) return {end, std::errc::result_out_of_range};
    value = result;
    return {end, std::errc()};
}

}  // namespace

std::from_chars_result to_float(const char* first, const char* last, float& value) {
    return read_decimal(first, last, value, [](const char* s) { return std::strtof(s, nullptr); });
}

std::from_chars_result to_double(const char* first, const char* last, double& value) {
    return read_decimal(first, last, value, [](const char* s) { return std::strtod(s, nullptr); });
}

}  // namespace float_text_own

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

char* float_to_text(char* first, char* last, float value) {
    const auto result = std::to_chars(first, last, value);
    return result.ec == std::errc() ? result.ptr : nullptr;
}
std::from_chars_result text_to_float(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value, std::chars_format::general);
}
std::from_chars_result text_to_double(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value, std::chars_format::general);
}

#else

char* float_to_text(char* first, char* last, float value) {
    return float_text_own::to_text(first, last, value);
}
std::from_chars_result text_to_float(const char* first, const char* last, float& value) {
    return float_text_own::to_float(first, last, value);
}
std::from_chars_result text_to_double(const char* first, const char* last, double& value) {
    return float_text_own::to_double(first, last, value);
}

#endif
