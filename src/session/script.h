// The game's replay scripts, written by --record and played by --watch in the window, by
// the replay tool and by the route search: one main-loop pass per line, the keys held in
// that pass, an optional repeat count. The one table of tokens, the parser and the writer;
// no game code runs here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a script line holds: one bit per token, in the order of the token table.
using ScriptKeys = std::uint32_t;

enum ScriptKey : ScriptKeys {
    ScriptLeft = 1u << 0,
    ScriptRight = 1u << 1,
    ScriptUp = 1u << 2,
    ScriptDown = 1u << 3,
    ScriptZ = 1u << 4,
    ScriptX = 1u << 5,
    ScriptG = 1u << 6,
    ScriptEnter = 1u << 7,
    ScriptEsc = 1u << 8,
    // The numeric pad's arrows: keys of their own that read_pad counts as the arrows.
    ScriptKp8 = 1u << 9,
    ScriptKp4 = 1u << 10,
    ScriptKp6 = 1u << 11,
    ScriptKp2 = 1u << 12,
    // Pad bits alone, with no key down: the game pad's stick, D-pad and buttons as play
    // reads them, which the menus do not see.
    ScriptPadUp = 1u << 13,
    ScriptPadDown = 1u << 14,
    ScriptPadLeft = 1u << 15,
    ScriptPadRight = 1u << 16,
    ScriptPadA = 1u << 17,
    ScriptPadB = 1u << 18,
};

struct ScriptKeyInfo {
    const char* token;  // as written in a script
    ScriptKeys bit;     // ScriptKey
    int key_code;       // scan code in the key table and key_frames; 0 for a pad bit alone
    int pad_bit;        // a pad bit alone: the bit of the pad's own; 0 for a key, whose bit
                        // read_pad adds itself
};

constexpr int SCRIPT_KEY_COUNT = 19;
extern const ScriptKeyInfo SCRIPT_KEYS[SCRIPT_KEY_COUNT];

constexpr std::uint32_t MAX_REPEAT = 10000000;

// One script line: `count` passes holding `keys` (ScriptKey bits; 0 = nothing held).
struct ScriptLine {
    std::uint32_t count = 1;
    ScriptKeys keys = 0;
};

struct Script {
    std::vector<ScriptLine> lines;
    // Passes the whole script asks for (lines times their counts).
    std::uint64_t passes() const;
};

struct ScriptError {
    std::uint64_t line = 0;  // 1-based line of the script
    std::string message;
};

// Parses a whole script. On failure returns false with the first faulty line and what is
// wrong with it; `out` may then hold part of the script.
bool parse_script(std::string_view text, Script& out, ScriptError& error);

// The tokens of the keys a pass held, as the game reads them: the key table (nonzero = down,
// by key code; only the codes of the token table are looked at) and the pad's bits (the
// pad's own, or all that read_pad reports). Pad bits that the keys already account for take
// no token of their own.
ScriptKeys script_keys_of(const std::uint8_t* key_table, int pad_bits);
// The other way: sets the key table entries of every token's key code (1 down, 0 up) and
// returns the pad's own bits for the line (read_pad adds those of the keys).
int set_key_table(ScriptKeys keys, std::uint8_t* key_table);

// Appends one script line, with its line end: "[COUNT ]TOKEN..." (the count only above 1,
// tokens in table order), or "[COUNT ]." when nothing is held. parse_script reads it back
// as the same line.
void append_script_line(std::string& out, const ScriptLine& line);

// Reads a script file whole ("-" = standard input). On failure the error names the line
// at which reading stopped and the system's reason.
bool read_script_file(const std::string& path, std::string& text, ScriptError& error);

// Joins the pieces of a message.
template <class... Pieces>
std::string concat(const Pieces&... pieces) {
    std::string text;
    ((text += pieces), ...);
    return text;
}

// A piece of user input fit for a one-line message: control bytes and bytes that are not
// UTF-8 escaped as \xNN, long text cut short (never inside a character).
std::string printable(std::string_view text);
