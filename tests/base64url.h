// base64url without padding, written apart from the game's own encoder, so that the checks
// of run codes (the tests and the fuzzer) can make codes by hand, with the faults the
// game's encoder never makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline std::string test_base64url(std::string_view bytes) {
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += ALPHABET[(bits >> held) & 63];
        }
    }
    if (held > 0) out += ALPHABET[(bits << (6 - held)) & 63];
    return out;
}
