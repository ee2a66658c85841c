// --set NAME=VALUE: the table of settable variables with the values each may take, and
// the strict parsing of decimal integers and floats.
#include "replay/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "replay/float_text.h"
#include "session/script.h"

namespace {

constexpr std::int64_t INT_LO = INT32_MIN;
constexpr std::int64_t INT_HI = INT32_MAX;
// Counters that the play frame only ever raises. Capped far above any real game (a
// billion frames is over 190 days of play) so that the score arithmetic stays in range.
constexpr std::int64_t FRAMES_HI = 1000000000;
constexpr std::int64_t CONTINUES_HI = 1000000;
constexpr std::int64_t CLOCK_HI = 0x7FFFFFFF;  // now_ms is 31 bits wide
constexpr std::int64_t EXPONENT_CAP = 1000000000000;

}  // namespace

#define SET_INT(var, lo, hi, extra) \
    {#var, SettingInfo::Int, lo, hi, extra, [](GameState& s) -> void* { return &s.var; }}
#define SET_BYTE(var, lo, hi) \
    {#var, SettingInfo::Byte, lo, hi, NO_EXTRA, [](GameState& s) -> void* { return &s.var; }}
#define SET_FLOAT(var) \
    {#var, SettingInfo::Float, 0, 0, NO_EXTRA, [](GameState& s) -> void* { return &s.var; }}

// The ranges are the values the game itself gives each variable, so that a start set
// from the command line is one the game's code can meet.
const SettingInfo SETTINGS[] = {
    SET_INT(scene, Title, Result, NO_EXTRA),  // 3 belongs to no scene: refused below
    SET_INT(title_cursor, 0, 1, NO_EXTRA),
    SET_INT(gameover_cursor, 0, 1, NO_EXTRA),
    SET_INT(result_cursor, 0, 1, NO_EXTRA),
    SET_FLOAT(player_x),
    SET_FLOAT(player_y),
    SET_FLOAT(vertical_speed),
    SET_BYTE(airborne, 0, 1),
    SET_INT(jump_count, 0, 2, NO_EXTRA),
    SET_INT(ability, Vanilla, Rockbill, NO_EXTRA),
    SET_INT(offered_ability, 0, Rockbill, 109),  // 109: the switch's offer
    SET_FLOAT(jump_speed),
    SET_FLOAT(gravity),
    SET_FLOAT(run_speed),
    SET_INT(pad_held, INT_LO, INT_HI, NO_EXTRA),
    SET_INT(pad_pressed, INT_LO, INT_HI, NO_EXTRA),
    SET_INT(frame_clock, 0, CLOCK_HI, NO_EXTRA),
    SET_INT(room, 0, ROOM_COUNT - 1, NO_EXTRA),
    SET_INT(room_frames, 0, FRAMES_HI, NO_EXTRA),
    SET_INT(position_set, 0, 1, NO_EXTRA),
    SET_INT(vanish_timer, 0, 779, NO_EXTRA),
    SET_INT(timer_a_on, 0, 1, NO_EXTRA),
    SET_INT(timer_a_frames, 0, FRAMES_HI, NO_EXTRA),
    SET_INT(timer_b_on, 0, 1, NO_EXTRA),
    SET_INT(timer_b_frames, 0, FRAMES_HI, NO_EXTRA),
    SET_INT(room10_timer, 0, 359, NO_EXTRA),
    SET_INT(switch_on, 0, 1, NO_EXTRA),
    SET_INT(play_frames, 0, FRAMES_HI, NO_EXTRA),
    SET_INT(continues, 0, CONTINUES_HI, NO_EXTRA),
    SET_INT(goal_id, INT_LO, INT_HI, NO_EXTRA),  // outside 0-19: no goal score, no title
    SET_INT(goal_score, INT_LO, INT_HI, NO_EXTRA),
    SET_INT(total_score, INT_LO, INT_HI, NO_EXTRA),
    SET_INT(checkpoint.entry, INT_LO, INT_HI, NO_EXTRA),
    SET_INT(checkpoint.room, 0, ROOM_COUNT - 1, NO_EXTRA),
    SET_FLOAT(checkpoint.x),
    SET_FLOAT(checkpoint.y),
    SET_INT(checkpoint.ability, 0, Rockbill, NO_EXTRA),  // 0 until the first exit
    SET_INT(checkpoint.offered_ability, 0, Rockbill, 109),
    SET_INT(checkpoint.switch_on, 0, 1, NO_EXTRA),
};
const int SETTING_COUNT = static_cast<int>(sizeof SETTINGS / sizeof SETTINGS[0]);

#undef SET_INT
#undef SET_BYTE
#undef SET_FLOAT

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool accepts(const SettingInfo& info, std::int64_t value) {
    if (info.name == std::string_view("scene") && value == 3) return false;
    return (value >= info.min && value <= info.max) || value == info.extra;
}

std::string range_text(const SettingInfo& info) {
    std::string text;
    if (info.name == std::string_view("scene")) return "0, 1, 2, 4 or 5";
    text = concat(std::to_string(info.min), " to ", std::to_string(info.max));
    if (info.extra != NO_EXTRA) text += concat(", or ", std::to_string(info.extra));
    return text;
}

// [+-]digits, nothing else.
bool parse_integer(std::string_view text, std::int64_t& value, bool& too_long) {
    too_long = false;
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t j = i; j < text.size(); ++j)
        if (!is_digit(text[j])) return false;
    const bool negative = text[0] == '-';
    std::string_view digits = text.substr(i);
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || end != digits.data() + digits.size() || magnitude > (1ull << 40)) {
        too_long = true;  // far outside every range: no need to know how far
        return true;
    }
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// [+-](digits[.digits*] | .digits)[e[+-]digits]: a decimal, plain or with an exponent as the
// trace prints it (2.3841858e-07, 1e+05), so that any value of a trace can be set again. No
// inf or nan.
bool parse_decimal(std::string_view text, double& wide, float& value) {
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view body = text.substr(i);
    const std::size_t e = body.find_first_of("eE");
    const std::string_view mantissa = body.substr(0, e);
    std::size_t digits = 0;
    std::size_t dots = 0;
    for (char c : mantissa) {
        if (is_digit(c)) {
            ++digits;
        } else if (c == '.') {
            ++dots;
        } else {
            return false;
        }
    }
    if (digits == 0 || dots > 1) return false;
    // Saturated far past every float, and past any text's length, so that a long mantissa
    // cannot bring it back into range.
    std::int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view power = body.substr(e + 1);
        const bool down = !power.empty() && power[0] == '-';
        if (!power.empty() && (power[0] == '+' || power[0] == '-')) power.remove_prefix(1);
        if (power.empty()) return false;
        for (char c : power) {
            if (!is_digit(c)) return false;
            exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), EXPONENT_CAP);
        }
        if (down) exponent = -exponent;
    }
    // The power of ten of the first digit that is not 0. From 7 on the value is out of
    // range whatever follows; far below every float and double it is zero. Between, the
    // readers round it.
    const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    const bool zero = first == std::string_view::npos;
    std::int64_t order = exponent;
    if (!zero) order += first < dot ? static_cast<std::int64_t>(dot - first) - 1 : -static_cast<std::int64_t>(first - dot);
    if (!zero && order >= 7) {
        wide = SET_FLOAT_LIMIT * 10.0;
        value = 0.0f;
        return true;
    }
    if (zero || order < -400) {
        wide = negative ? -0.0 : 0.0;
        value = negative ? -0.0f : 0.0f;
        return true;
    }
    // The magnitude is read here and signed below, so that '+' reads like '-'.
    const char* start = body.data();
    const char* last = body.data() + body.size();
    auto wide_result = text_to_double(start, last, wide);
    auto narrow_result = text_to_float(start, last, value);
    if (wide_result.ptr != last || narrow_result.ptr != last) return false;
    if (wide_result.ec == std::errc::result_out_of_range) wide = 0.0;
    if (narrow_result.ec == std::errc::result_out_of_range) value = 0.0f;
    if (negative) {
        wide = -wide;
        value = -value;
    }
    return true;
}

}  // namespace

const SettingInfo* find_setting(std::string_view name) {
    for (int i = 0; i < SETTING_COUNT; ++i)
        if (name == SETTINGS[i].name) return &SETTINGS[i];
    return nullptr;
}

bool apply_setting(std::string_view argument, GameState& state, std::string& name,
                   std::string& message) {
    const std::size_t eq = argument.find('=');
    if (eq == std::string_view::npos) {
        name = printable(argument);
        message = "expected NAME=VALUE";
        return false;
    }
    name = printable(argument.substr(0, eq));
    const std::string_view text = argument.substr(eq + 1);
    const SettingInfo* info = find_setting(argument.substr(0, eq));
    if (info == nullptr) {
        message = "unknown variable (a scalar of the game state, or checkpoint.FIELD)";
        return false;
    }
    void* field = info->field(state);

    if (info->kind == SettingInfo::Float) {
        double wide = 0.0;
        float value = 0.0f;
        if (!parse_decimal(text, wide, value)) {
            message = concat("'", printable(text), "' is not a decimal number");
            return false;
        }
        if (!(std::fabs(wide) <= SET_FLOAT_LIMIT)) {
            message = printable(text) + " is out of range (-1000000 to 1000000)";
            return false;
        }
        std::memcpy(field, &value, sizeof value);
        return true;
    }

    std::int64_t value = 0;
    bool too_long = false;
    if (!parse_integer(text, value, too_long)) {
        message = concat("'", printable(text), "' is not a decimal integer");
        return false;
    }
    if (too_long || !accepts(*info, value)) {
        message = concat(printable(text), " is out of range (", range_text(*info), ")");
        return false;
    }
    if (info->kind == SettingInfo::Byte) {
        const auto byte = static_cast<std::uint8_t>(value);
        std::memcpy(field, &byte, sizeof byte);
    } else {
        const auto word = static_cast<int>(value);
        std::memcpy(field, &word, sizeof word);
    }
    return true;
}

bool setting_in_range(const SettingInfo& info, GameState& state) {
    const void* field = info.field(state);
    if (info.kind == SettingInfo::Float) {
        float value = 0.0f;
        std::memcpy(&value, field, sizeof value);
        return std::isfinite(value) && std::fabs(value) <= static_cast<float>(SET_FLOAT_LIMIT);
    }
    if (info.kind == SettingInfo::Byte) {
        std::uint8_t byte = 0;
        std::memcpy(&byte, field, sizeof byte);
        return accepts(info, byte);
    }
    int word = 0;
    std::memcpy(&word, field, sizeof word);
    return accepts(info, word);
}
