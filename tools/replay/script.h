// Input scripts of the replay tool: one main-loop pass per line, the keys held in that
// pass, an optional repeat count. Parsing only; no game code runs here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The keys a script can hold, one bit each, in the order of the token table.
enum ScriptKey : std::uint16_t {
    ScriptLeft = 1u << 0,
    ScriptRight = 1u << 1,
    ScriptUp = 1u << 2,
    ScriptDown = 1u << 3,
    ScriptZ = 1u << 4,
    ScriptX = 1u << 5,
    ScriptG = 1u << 6,
    ScriptEnter = 1u << 7,
    ScriptEsc = 1u << 8,
};

struct ScriptKeyInfo {
    const char* token;  // as written in a script
    std::uint16_t bit;  // ScriptKey
    int key_code;       // scan code in the key table and key_frames
    int pad_bit;        // what read_pad reports for it; 0 for none
};

constexpr int SCRIPT_KEY_COUNT = 9;
extern const ScriptKeyInfo SCRIPT_KEYS[SCRIPT_KEY_COUNT];

constexpr std::uint32_t MAX_REPEAT = 10000000;

// One script line: `count` passes holding `keys` (ScriptKey bits; 0 = nothing held).
struct ScriptLine {
    std::uint32_t count = 1;
    std::uint16_t keys = 0;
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
