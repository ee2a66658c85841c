// Players' names and keys: what a name may hold, when two names are the same name (case,
// width, look-alikes), and the key that owns one, kept only as its hash.
#pragma once

#include <string>
#include <string_view>

constexpr int NAME_MAX_CHARACTERS = 16;
constexpr std::size_t KEY_MIN_CHARACTERS = 32;  // 128 bits in hex
constexpr std::size_t KEY_MAX_CHARACTERS = 64;

enum class NameFault {
    None,
    BadText,        // not UTF-8
    Length,         // 0 or over 16 characters after NFKC
    Control,        // a control or format character
    Character,      // a character other than letters, digits, space, '-', '_'
    OuterSpace,     // a space at the start or the end
};

// Two names are the same name when either of their keys is the same. One key alone cannot
// say it: the skeleton of the folded name keeps "Alice" and "aLICE" together but not "Ill"
// and "lll" (the folding turns the capital I into an i first), while the folded skeleton
// keeps those two together and parts "Alice" from "aLICE" (the skeleton turns the capital I
// into an l).
struct PlayerName {
    std::string shown;     // NFKC, UTF-8: as the boards show it
    std::string same_key;  // the skeleton of its case folding, folded again
    std::string look_key;  // the case folding of its skeleton
};

// Whether `text` is well-formed UTF-8 (what every text the board reads must be).
bool valid_utf8(std::string_view text);

// Reads a name. NameFault::None when it is a name, `name` then filled.
NameFault read_name(std::string_view text, PlayerName& name);

// Whether two names are the same name: either key the same (what the stores ask of a name).
inline bool same_name(const PlayerName& a, const PlayerName& b) {
    return a.same_key == b.same_key || a.look_key == b.look_key;
}

// Whether `key` has the form of a key: 32 to 64 characters of hex or base64url.
bool key_well_formed(std::string_view key);
// What the board keeps of a key: its SHA-256, in hex.
std::string key_hash(std::string_view key);
