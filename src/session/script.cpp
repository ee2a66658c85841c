// The script parser and writer: tokens, counts, comments, and the one-line errors that
// name the faulty line.
#include "session/script.h"

#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// One table serves both directions: parse_line looks tokens up here, append_script_line writes
// them in this order, and script_keys_of and set_key_table turn bits into key states and back. A
// row has either a key code or a pad bit, with 0 for the other, and those zeros tell the two kinds
// apart. Reordering rows would change the text written for the same keys.
const ScriptKeyInfo SCRIPT_KEYS[SCRIPT_KEY_COUNT] = {
    {"left", ScriptLeft, KEY_LEFT, 0},
    {"right", ScriptRight, KEY_RIGHT, 0},
    {"up", ScriptUp, KEY_UP, 0},
    {"down", ScriptDown, KEY_DOWN, 0},
    {"z", ScriptZ, KEY_Z, 0},
    {"x", ScriptX, KEY_X, 0},
    {"g", ScriptG, KEY_G, 0},
    {"enter", ScriptEnter, KEY_ENTER, 0},
    {"esc", ScriptEsc, KEY_ESC, 0},
    {"kp8", ScriptKp8, KEY_NUMPAD8, 0},
    {"kp4", ScriptKp4, KEY_NUMPAD4, 0},
    {"kp6", ScriptKp6, KEY_NUMPAD6, 0},
    {"kp2", ScriptKp2, KEY_NUMPAD2, 0},
    {"pad-up", ScriptPadUp, 0, PAD_UP},
    {"pad-down", ScriptPadDown, 0, PAD_DOWN},
    {"pad-left", ScriptPadLeft, 0, PAD_LEFT},
    {"pad-right", ScriptPadRight, 0, PAD_RIGHT},
    {"pad-a", ScriptPadA, 0, PAD_BUTTON1},
    {"pad-b", ScriptPadB, 0, PAD_BUTTON2},
};

namespace {

constexpr std::size_t SHOWN_INPUT_MAX = 40;  // bytes of a faulty token quoted in an error

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a count token made of digits only; values beyond the limit stay beyond it.
std::uint64_t count_value(std::string_view token) {
    // The limit is checked after each digit, so value is at most 10000000 before the next
    // multiplication and a token of any length cannot overflow. 99999999 passes the limit at its
    // eighth digit and comes back as 10000001; leading zeros do no harm, 007 being 7.
    std::uint64_t value = 0;
    for (char c : token) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > MAX_REPEAT) return MAX_REPEAT + 1;
    }
    return value;
}

// Bytes of the well-formed UTF-8 character at the start of `text`, or 0 when it is not one.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Narrowing the second byte shuts out overlong forms (after E0 and F0), surrogates (after ED)
    // and values above U+10FFFF (after F4). Leads C0, C1 and F5 upwards, and stray continuation
    // bytes, end in the 0 below.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    return length;
}

bool looks_numeric(std::string_view token) {
    // Signed tokens count as numeric so that +5 or -3 gets the message about counts rather than
    // the one about unknown keys. The token must not be empty; parse_line never cuts an empty one.
    std::size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
    return i < token.size() && is_digit(token[i]);
}

// Parses one line without its line end. Returns false with a message on a fault; sets
// `is_pass` to false for a line that holds only blanks and a comment.
bool parse_line(std::string_view text, ScriptLine& line, bool& is_pass, std::string& message) {
    const std::size_t hash = text.find('#');
    if (hash != std::string_view::npos) text = text.substr(0, hash);

    line = ScriptLine{};
    is_pass = false;
    bool has_count = false;
    bool has_dot = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && is_blank(text[pos])) ++pos;
        if (pos == text.size()) break;
        std::size_t end = pos;
        while (end < text.size() && !is_blank(text[end])) ++end;
        const std::string_view token = text.substr(pos, end - pos);
        // Any token makes the line a pass, so is_pass still being false here means that this is
        // the first token, the one place where a count may stand.
        const bool first = !is_pass;
        pos = end;
        is_pass = true;

        if (looks_numeric(token)) {
            bool digits_only = true;
            for (char c : token) digits_only = digits_only && is_digit(c);
            if (!digits_only) {
                message = concat("'", printable(token), "' is not a count (a count is 1 to 10000000)");
                return false;
            }
            if (!first) {
                message = concat("count '", printable(token), "' must come first on the line");
                return false;
            }
            const std::uint64_t value = count_value(token);
            if (value == 0 || value > MAX_REPEAT) {
                message = concat("count ", printable(token), " is out of range (1 to 10000000)");
                return false;
            }
            line.count = static_cast<std::uint32_t>(value);
            has_count = true;
            continue;
        }
        if (token == ".") {
            has_dot = true;
            continue;
        }
        bool known = false;
        for (const ScriptKeyInfo& key : SCRIPT_KEYS) {
            if (token == key.token) {
                line.keys |= key.bit;
                known = true;
                break;
            }
        }
        if (!known) {
            message = concat("unknown key '", printable(token),
                             "' (keys: left right up down z x g enter esc kp2 kp4 kp6 kp8 pad-*, or . for none)");
            return false;
        }
    }
    if (has_dot && line.keys != 0) {
        message = "'.' stands for no key and cannot go with keys";
        return false;
    }
    if (has_count && !has_dot && line.keys == 0) {
        message = "a count needs keys after it, or '.' for a pass with no key";
        return false;
    }
    return true;
}

}  // namespace

std::uint64_t Script::passes() const {
    // The sum needs 64 bits: 430 lines of 10000000 passes make 4300000000, more than 32 bits hold.
    std::uint64_t total = 0;
    for (const ScriptLine& line : lines) total += line.count;
    return total;
}

bool parse_script(std::string_view text, Script& out, ScriptError& error) {
    out.lines.clear();
    std::uint64_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // After a final line end, next equals the size and the loop stops, so no extra empty line
        // is counted; a last line without one is still read.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(start, end - start);
        // Scripts saved with DOS line ends read the same.
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        ++number;
        start = next;

        ScriptLine line;
        bool is_pass = false;
        if (!parse_line(content, line, is_pass, error.message)) {
            error.line = number;
            return false;
        }
        if (is_pass) out.lines.push_back(line);
    }
    return true;
}

ScriptKeys script_keys_of(const std::uint8_t* key_table, int pad_bits) {
    ScriptKeys keys = 0;
    for (const ScriptKeyInfo& key : SCRIPT_KEYS) {
        if (key.key_code != 0 && key_table[key.key_code] != 0) keys |= key.bit;
    }
    // pad_bits may include bits that come from held keys. Masking those off keeps a held left key
    // from being written as both left and pad-left; a pad token is given only for what the keys do
    // not explain.
    const int explained = pad_bits_of_keys(key_table);
    for (const ScriptKeyInfo& key : SCRIPT_KEYS) {
        if (key.key_code == 0 && (pad_bits & key.pad_bit & ~explained) != 0) keys |= key.bit;
    }
    return keys;
}

int set_key_table(ScriptKeys keys, std::uint8_t* key_table) {
    int pad_bits = 0;
    for (const ScriptKeyInfo& key : SCRIPT_KEYS) {
        const bool down = (keys & key.bit) != 0;
        // Keys that are up are written as 0 too, so a table reused from line to line keeps nothing
        // from the line before. Entries outside the token table are left alone.
        if (key.key_code != 0) key_table[key.key_code] = down ? 1 : 0;
        if (down) pad_bits |= key.pad_bit;
    }
    return pad_bits;
}

void append_script_line(std::string& out, const ScriptLine& line) {
    // A count of 1 can be left out because parse_line starts each line from that count. Three
    // passes of left and z come out as "3 left z".
    if (line.count > 1) {
        out += std::to_string(line.count);
        out += ' ';
    }
    if (line.keys == 0) {
        out += '.';
    } else {
        bool first = true;
        for (const ScriptKeyInfo& key : SCRIPT_KEYS) {
            if ((line.keys & key.bit) == 0) continue;
            if (!first) out += ' ';
            out += key.token;
            first = false;
        }
    }
    out += '\n';
}

bool read_script_file(const std::string& path, std::string& text, ScriptError& error) {
    text.clear();
    const bool from_stdin = path == "-";
    std::FILE* file = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
    error.line = 1;
    if (file == nullptr) {
        error.message = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        text.append(buffer, n);
        // A short read means either the end of the file or an error, and ferror tells them apart.
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                ok = false;
                error.message = std::string("cannot read: ") + std::strerror(errno);
                for (char c : text) error.line += c == '\n' ? 1 : 0;
            }
            break;
        }
    }
    if (!from_stdin) std::fclose(file);
    return ok;
}

std::string printable(std::string_view text) {
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The limit is tested before each piece, and a piece is a whole character or a four-byte
        // escape, so neither is split. The output can reach 43 bytes before the dots (39 plus 4),
        // while a text of exactly 40 plain bytes ends the loop without them.
        if (out.size() >= SHOWN_INPUT_MAX) {
            out += "...";
            break;
        }
        const std::size_t length = utf8_length(text.substr(i));
        const auto c = static_cast<unsigned char>(text[i]);
        // utf8_length gives 1 for ASCII control bytes too, so these and DEL are sorted out here
        // and escaped, which keeps a message on one line.
        if (length > 1 || (length == 1 && c >= 0x20 && c != 0x7F)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
            ++i;
        }
    }
    return out;
}
