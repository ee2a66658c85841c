// The replacement float text (used where the standard library lacks floating-point
// <charconv>, as in the browser build) against the standard one: same text out, same
// values in.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "replay/float_text.h"

namespace {

std::string native_text(float value) {
    char buffer[64];
    // Without a format or precision, to_chars gives the shortest text that reads back as the same
    // float. It writes no terminating null, so the string is cut at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string own_text(float value) {
    char buffer[64];
    char* end = float_text_own::to_text(buffer, buffer + sizeof buffer, value);
    // A null end becomes a text no float prints as, so a refusal to print shows up as an ordinary
    // mismatch.
    return end ? std::string(buffer, end) : "<none>";
}

TEST(FloatText, PrintsLikeToCharsForChosenValues) {
    // The values sit where the printing changes course: signed zero, the smallest subnormal and
    // normal floats, the largest float, 2^24, where whole numbers begin to be skipped, and the
    // switch between plain and exponent form. 123456 stays plain, but 100000 becomes "1e+05"
    // because that is shorter.
    const std::vector<float> values = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.2f, 0.3f, -7.7f, 311.5f, 50.0f, 1e-7f, 1e-5f,
        1e-4f, 1e-3f, 123456.0f, 1234567.0f, 16777216.0f, 16777218.0f, 33554436.0f,
        123456792.0f, 1e9f, 1e10f, 1e11f, 1.5e11f, 123456700416.0f, 3.4028235e38f,
        1.17549435e-38f, 1e-45f, 2e-45f, 9.999999e-5f, 100000.0f, 999999.94f,
        std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), 8388607.5f, 0.000123f,
        -1000000.0f, 1000000.0f, 7.0e6f, 4.0e7f, 5.0e12f, 1.0e15f,
    };
    for (float v : values) EXPECT_EQ(own_text(v), native_text(v)) << "bits " << std::bit_cast<std::uint32_t>(v);
}

// Every power of two and its neighbours (the uneven gaps below them), whole numbers from
// 2^24 up, and random bit patterns across the whole range.
TEST(FloatText, PrintsLikeToCharsForManyFloats) {
    std::vector<float> values;
    // 2^-149 is the smallest subnormal float and 2^127 the largest power of two a float holds.
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        // At 1.0 the next float down is 2^-24 away and the next one up 2^-23, so the shortest text
        // must be sought in a lopsided interval.
        values.insert(values.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY)});
    }
    // The range crosses 2^24 = 16777216. Past it odd numbers have no float of their own: 16777217
    // becomes 16777216.
    for (std::uint32_t n = 16777200; n < 16777300; ++n) values.push_back(static_cast<float>(n));
    // The fixed seed makes the generator yield the same bit patterns on every run, so a reported
    // mismatch can be met again.
    std::mt19937 random(12345);
    for (int i = 0; i < 100000; ++i) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Patterns with all exponent bits set are infinities or NaNs, about one in 256, and are
        // left out.
        if (std::isfinite(v)) values.push_back(v);
    }
    std::uniform_real_distribution<float> game_range(-1000000.0f, 1000000.0f);
    std::uniform_int_distribution<std::uint64_t> big(1ull << 24, 1ull << 50);
    for (int i = 0; i < 30000; ++i) {
        values.push_back(game_range(random));
        values.push_back(static_cast<float>(big(random)));
    }
    int differences = 0;
    for (float v : values) {
        // Every mismatch is counted but only the first ten are printed: with 12 of them, ten lines
        // appear and the final check reports 12.
        if (own_text(v) != native_text(v) && ++differences <= 10)
            ADD_FAILURE() << own_text(v) << " vs " << native_text(v) << " (bits "
                          << std::bit_cast<std::uint32_t>(v) << ")";
    }
    EXPECT_EQ(differences, 0);
}

TEST(FloatText, ReadsLikeFromChars) {
    std::vector<std::string> texts = {
        "0", "0.", ".5", "7.7", "311.5", "1000000", "999999.99999999999", "0.1", "0.3",
        // halfway between two floats, and a hair off each side of it
        "16777217", "16777217.000001", "16777216.999999", "0.100000001490116119384765625",
        "1.00000005960464477539062500000000000000000001", "1.000000059604644775390625",
        // too small for a float (and a double): out of range; a subnormal float
        "0.00000000000000000000000000000000000000000000001",
        "0.0000000000000000000000000000000000000000001",
        "0.000000000000000000000000000000000000011754942",
        std::string("0.") + std::string(400, '0') + "1",
        std::string("0.") + std::string(320, '0') + "5",
        "12.5x", "1..", "42.000000000000000000000000000000000000000000000000000001",
        // exponents, as the trace prints them and otherwise; an e without digits is not one
        "1e3", "1E3", "2.3841858e-07", "1e+05", ".5e1", "5.e-1", "1e", "1e+", "1e-x", "1ee5",
        "1e5.5", "3.4028235e+38", "3.4028236e+38", "1e39", "1e-46", "1.4e-45", "1e-400",
        "1e400", "1e99999999999999999999", "1e-99999999999999999999", "0e99999999999",
        "123456789e-15", "0.000000000000000000000000000000000000000000000000001e+50",
    };
    std::mt19937 random(99);
    for (int i = 0; i < 20000; ++i) {  // every float as it prints, exponents and all
        char printed[64];
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Negative values and -0 are left out, so no text in this test begins with a minus sign.
        if (std::isfinite(v) && !std::signbit(v))
            texts.emplace_back(printed, std::to_chars(printed, printed + sizeof printed, v).ptr);
    }
    for (int i = 0; i < 20000; ++i) {
        std::string t = std::to_string(random() % 10000000);
        t += '.';
        // From 0 to 23 decimals: none gives a text ending in the point, such as "123.", and many
        // give more digits than a double can hold, so the reader has to round correctly.
        const int decimals = static_cast<int>(random() % 24);
        for (int k = 0; k < decimals; ++k) t += static_cast<char>('0' + random() % 10);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        const char* first = t.data();
        const char* last = t.data() + t.size();
        // No text here reads as a negative number, so a reader that reported success without
        // storing a value would leave -1 and fail the comparison.
        float own_f = -1.0f, native_f = -1.0f;
        double own_d = -1.0, native_d = -1.0;
        const auto a = float_text_own::to_float(first, last, own_f);
        const auto b = std::from_chars(first, last, native_f, std::chars_format::general);
        const auto c = float_text_own::to_double(first, last, own_d);
        const auto d = std::from_chars(first, last, native_d, std::chars_format::general);
        // Where reading stopped is compared even when it failed. "12.5x" must stop at offset 4,
        // and "1e+" at 1, because an exponent without digits is not consumed.
        ASSERT_EQ(a.ptr - first, b.ptr - first) << t;
        ASSERT_EQ(a.ec, b.ec) << t;
        // The value counts only after a successful read; out of range, from_chars promises none.
        if (b.ec == std::errc()) {
            // Comparing bits tells 0 from -0, which == would treat as equal.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(own_f), std::bit_cast<std::uint32_t>(native_f)) << t;
        }
        ASSERT_EQ(c.ptr - first, d.ptr - first) << t;
        ASSERT_EQ(c.ec, d.ec) << t;
        // The double has its own verdict, since "1e39" is out of range for a float yet an ordinary
        // double.
        if (d.ec == std::errc()) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(own_d), std::bit_cast<std::uint64_t>(native_d)) << t;
        }
    }
}

}  // namespace
