// Writes trace lines: the state in the documented key order, floats in their shortest
// exact form, tiles in grid notation, drawing calls as small arrays.
#include "replay/trace.h"

#include <charconv>
#include <cmath>

#include "state/tile_codes.h"
#include "replay/float_text.h"

namespace {

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so the buffer cannot run
// short. to_chars writes no terminating zero, hence the append up to result.ptr.
void append_int(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The name is written unescaped, so it must hold no quote, backslash or control character; the
// callers here pass plain literals.
void key(std::string& out, const char* name) {
    out += '"';
    out += name;
    out += "\":";
}

// Leaves a comma after the value, as float_field does. Whoever closes the object must overwrite
// that comma or write another member after it.
void int_field(std::string& out, const char* name, std::int64_t value) {
    key(out, name);
    append_int(out, value);
    out += ',';
}

void float_field(std::string& out, const char* name, float value) {
    key(out, name);
    append_float(out, value);
    out += ',';
}

// A box gives ["box",x1,y1,x2,y2,r,g,b]; every other kind is written as
// ["text",x1,y1,r,g,b,size,"..."]. The place in the array is the only label a number has, so the
// order must stay.
void append_draw(std::string& out, const DrawCall& call) {
    if (call.kind == DrawCall::Box) {
        out += "[\"box\",";
        for (int v : {call.x1, call.y1, call.x2, call.y2, call.r, call.g, call.b}) {
            append_int(out, v);
            out += ',';
        }
        // Turns the comma after the seventh number into the closing bracket. The text form below
        // keeps its last comma, because the string still follows.
        out.back() = ']';
        return;
    }
    out += "[\"text\",";
    for (int v : {call.x1, call.y1, call.r, call.g, call.b, call.size}) {
        append_int(out, v);
        out += ',';
    }
    append_json_string(out, call.text);
    out += ']';
}

}  // namespace

// JSON has no number for infinity or NaN, so those become null and the line still parses.
void append_float(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    out.append(buffer, float_to_text(buffer, buffer + sizeof buffer, value));
}

void append_json_string(std::string& out, const std::string& text) {
    static const char HEX[] = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative: it would pass for a control
        // character and index HEX below its start.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
}

void append_trace_line(std::string& out, std::uint64_t pass, const GameState& s,
                       const std::vector<DrawCall>* draws) {
    out += '{';
    key(out, "pass");
    append_int(out, static_cast<std::int64_t>(pass));
    out += ',';
    int_field(out, "scene", s.scene);
    int_field(out, "title_cursor", s.title_cursor);
    int_field(out, "gameover_cursor", s.gameover_cursor);
    int_field(out, "result_cursor", s.result_cursor);
    float_field(out, "player_x", s.player_x);
    float_field(out, "player_y", s.player_y);
    float_field(out, "vertical_speed", s.vertical_speed);
    int_field(out, "airborne", s.airborne);
    int_field(out, "jump_count", s.jump_count);
    int_field(out, "ability", s.ability);
    int_field(out, "offered_ability", s.offered_ability);
    float_field(out, "jump_speed", s.jump_speed);
    float_field(out, "gravity", s.gravity);
    float_field(out, "run_speed", s.run_speed);
    int_field(out, "pad_held", s.pad_held);
    int_field(out, "pad_pressed", s.pad_pressed);
    int_field(out, "room", s.room);
    int_field(out, "room_frames", s.room_frames);
    int_field(out, "position_set", s.position_set);
    int_field(out, "vanish_timer", s.vanish_timer);
    int_field(out, "timer_a_on", s.timer_a_on);
    int_field(out, "timer_a_frames", s.timer_a_frames);
    int_field(out, "timer_b_on", s.timer_b_on);
    int_field(out, "timer_b_frames", s.timer_b_frames);
    int_field(out, "room10_timer", s.room10_timer);
    int_field(out, "switch_on", s.switch_on);
    int_field(out, "play_frames", s.play_frames);
    int_field(out, "continues", s.continues);
    int_field(out, "goal_id", s.goal_id);
    int_field(out, "goal_score", s.goal_score);
    int_field(out, "total_score", s.total_score);

    const Checkpoint& c = s.checkpoint;
    key(out, "checkpoint");
    out += '{';
    int_field(out, "entry", c.entry);
    int_field(out, "room", c.room);
    float_field(out, "x", c.x);
    float_field(out, "y", c.y);
    int_field(out, "ability", c.ability);
    int_field(out, "offered_ability", c.offered_ability);
    int_field(out, "switch_on", c.switch_on);
    // Replaces the comma left by the last int_field, so a field added to the checkpoint has to go
    // above this line.
    out.back() = '}';
    out += ',';

    key(out, "tiles");
    out += '[';
    for (int row = 0; row < GRID_ROWS; ++row) {
        out += '"';
        for (int col = 0; col < GRID_COLS; ++col) out += char_from_tile(s.tiles[col + row * GRID_COLS]);
        // Rows are strings separated by commas, with none after the last. The array therefore ends
        // without a trailing comma, and whatever follows it brings its own.
        out += row + 1 < GRID_ROWS ? "\"," : "\"";
    }
    out += ']';

    // A null pointer leaves the key out, while an empty list still writes "draw":[].
    if (draws != nullptr) {
        out += ",\"draw\":[";
        for (const DrawCall& call : *draws) {
            append_draw(out, call);
            out += ',';
        }
        // The last character is a comma only if a call was written; after an empty list it is the
        // opening bracket, which must stay.
        if (out.back() == ',') out.pop_back();
        out += ']';
    }
    out += '}';
}
