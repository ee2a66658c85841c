// The platform without a window: input comes from the caller, the clock is virtual (one
// sixtieth of a second per present, waits complete at once), drawing is recorded on request.
// The keys a pass reads are worked out once, whenever the input changes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/headless.h"
#include "platform/platform.h"
#include "texts/texts.h"

namespace {

constexpr std::int64_t TICKS_PER_MS = 60;      // the clock counts 1/60000 s
constexpr std::int64_t TICKS_PER_PASS = 1000;  // one present = 1/60 s
constexpr int CLOCK_MASK = 0x7FFFFFFF;         // now_ms is 31 bits wide
constexpr int DEFAULT_FONT_SIZE = 16;

struct Headless {
    HeadlessDriver* driver = nullptr;
    HeadlessInput input;
    bool started = false;
    bool first_present_done = false;
    std::int64_t ticks = 0;
    int font_size = DEFAULT_FONT_SIZE;
    bool recording = false;
    std::vector<DrawCall> draws;
    std::array<std::uint8_t, KEY_COUNT> released{};  // 1: down when release_held_keys was called
    // Passes played from a script: their input, and what a hidden run sets aside.
    bool scripted = false;
    bool hidden = false;
    HeadlessInput script_input;
    bool saved_recording = false;
    std::int64_t saved_ticks = 0;
    // What the game reads until the input changes again: the script's keys, or the
    // driver's less those released; and the pad bits of each selector.
    std::array<std::uint8_t, KEY_COUNT> seen{};
    int keyboard_pad = 0;
    int own_pad = 0;
    std::string opened_url;  // the last address open_url was given
};

thread_local Headless headless_state;  // one per proving thread; constant-initialised

Headless& hl() { return headless_state; }

void record_text(int x, int y, Color color, const char* text) {
    Headless& h = hl();
    DrawCall call;
    call.kind = DrawCall::Text;
    call.x1 = x;
    call.y1 = y;
    call.r = color_red(color);
    call.g = color_green(color);
    call.b = color_blue(color);
    call.size = h.font_size;
    call.text = text;
    h.draws.push_back(std::move(call));
}

// Works out what the game reads from the input in force. A released key is seen again only
// once it has been let go, whether or not the game looked at it in between.
// Each loop is without branches, so that the compiler takes many keys at once.
void take_input() {
    Headless& h = hl();
    for (int k = 0; k < KEY_COUNT; ++k) {
        const std::uint8_t down = h.input.keys[k] != 0 ? 1 : 0;
        h.released[k] &= down;
        h.seen[k] = down & (h.released[k] ^ 1);
    }
    if (h.scripted) {
        for (int k = 0; k < KEY_COUNT; ++k) h.seen[k] = h.script_input.keys[k] != 0 ? 1 : 0;
    }
    h.keyboard_pad = pad_bits_of_keys(h.seen.data());
    h.own_pad = h.scripted ? h.script_input.pad : h.input.pad;
}

}  // namespace

void headless_reset() {
    Headless& h = hl();
    h = Headless{};
}

void headless_set_driver(HeadlessDriver* driver) { hl().driver = driver; }
void headless_set_input(const HeadlessInput& input) {
    hl().input = input;
    take_input();
}
void headless_record_draws(bool on) { hl().recording = on; }
const std::vector<DrawCall>& headless_draws() { return hl().draws; }
void headless_clear_draws() { hl().draws.clear(); }
bool headless_started() { return hl().started; }
const std::string& headless_opened_url() { return hl().opened_url; }

int set_windowed(int) { return 0; }

int platform_start() {
    Headless& h = hl();
    h.started = true;
    h.first_present_done = false;
    h.font_size = DEFAULT_FONT_SIZE;
    return 0;
}

int draw_to_back_buffer(int) { return hl().started ? 0 : -1; }
int set_window_title(const char*) { return hl().started ? 0 : -1; }

int pump_messages() {
    Headless& h = hl();
    if (!h.started) return -1;
    if (h.driver != nullptr) {
        if (!h.driver->next_pass(h.input)) return -1;
        take_input();
    }
    return 0;
}

int clear_frame() {
    Headless& h = hl();
    if (!h.started) return -1;
    h.draws.clear();
    return 0;
}

int present_frame() {
    Headless& h = hl();
    if (!h.started) return -1;
    h.ticks += TICKS_PER_PASS;
    if (h.first_present_done) {
        if (h.driver != nullptr) h.driver->on_present();
    }
    h.first_present_done = true;
    return 0;
}

int read_all_keys(char keys[KEY_COUNT]) {
    std::memcpy(keys, hl().seen.data(), KEY_COUNT);
    return 0;
}

int is_key_down(int code) {
    if (code < 0 || code >= KEY_COUNT) return 0;
    return hl().seen[static_cast<std::size_t>(code)];
}

int read_pad(int selector) {
    const Headless& h = hl();
    int bits = 0;
    if ((selector & PAD_KEYBOARD) != 0) bits |= h.keyboard_pad;
    if ((selector & PAD_1) != 0) bits |= h.own_pad;
    return bits;
}

void release_held_keys() {
    Headless& h = hl();
    for (int k = 0; k < KEY_COUNT; ++k) h.released[k] = h.input.keys[k] != 0 ? 1 : 0;
    take_input();
}

void script_input_begin(bool hidden) {
    Headless& h = hl();
    if (h.scripted) return;
    h.scripted = true;
    h.hidden = hidden;
    h.script_input = HeadlessInput{};
    take_input();
    if (!hidden) return;
    h.saved_recording = h.recording;
    h.saved_ticks = h.ticks;
    h.recording = false;
}

void script_input_keys(const std::uint8_t keys[KEY_COUNT], int pad) {
    Headless& h = hl();
    for (int k = 0; k < KEY_COUNT; ++k) h.script_input.keys[k] = keys[k];
    h.script_input.pad = pad;
    take_input();
}

void script_input_end() {
    Headless& h = hl();
    if (!h.scripted) return;
    h.scripted = false;
    take_input();
    if (!h.hidden) return;
    h.hidden = false;
    h.recording = h.saved_recording;
    h.ticks = h.saved_ticks;
}

int now_ms() { return static_cast<int>((hl().ticks / TICKS_PER_MS) & CLOCK_MASK); }

void wait_since_ms(int since, int min_ms) {
    Headless& h = hl();
    const int elapsed = elapsed_ms(since, now_ms());
    if (elapsed >= min_ms) return;
    // Jump to the start of the millisecond in which the wait is over.
    h.ticks = (h.ticks / TICKS_PER_MS + (min_ms - elapsed)) * TICKS_PER_MS;
}

int fill_box(int x1, int y1, int x2, int y2, Color color, int filled) {
    Headless& h = hl();
    if (!h.started || filled != 1 || x2 <= x1 || y2 <= y1) return 0;
    if (h.recording) {
        DrawCall call;
        call.x1 = x1;
        call.y1 = y1;
        call.x2 = x2;
        call.y2 = y2;
        call.r = color_red(color);
        call.g = color_green(color);
        call.b = color_blue(color);
        h.draws.push_back(call);
    }
    return 0;
}

int draw_text(int x, int y, const char* text, Color color, Color) {
    if (hl().started && hl().recording) record_text(x, y, color, localised_text(text).c_str());
    return 0;
}

int draw_text_fmt(int x, int y, Color color, const char* format, ...) {
    if (!hl().started || !hl().recording) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = localised_format(format, args);
    va_end(args);
    record_text(x, y, color, text.c_str());
    return 0;
}

int set_font_size(int size) {
    hl().font_size = size;
    return 0;
}

int open_url(const char* url) {
    hl().opened_url = url != nullptr ? url : "";
    return 0;
}

int drawing_seen() {
    const Headless& h = hl();
    return h.started && h.recording ? 1 : 0;
}

int platform_end() {
    Headless& h = hl();
    h.started = false;
    return 0;
}
