// The platform boundary: the only operations the game uses to reach the window, the
// keyboard, the pad and the clock. The game links against exactly one implementation:
// sdl_platform.cpp for the real window, headless_platform.cpp for tests and the replay tool.
#pragma once

#include <cstdint>

// An opaque colour from make_color, only ever handed back to the drawing operations.
using Color = std::uint32_t;

// Scan codes of the keys the game reads, in the numbering of the key table (extended
// keys have 0x80 added).
constexpr int KEY_ESC = 0x01;
constexpr int KEY_TAB = 0x0F;  // opens and closes the goals screen (the pad's Y too)
constexpr int KEY_ENTER = 0x1C;
constexpr int KEY_G = 0x22;
constexpr int KEY_Z = 0x2C;
constexpr int KEY_X = 0x2D;
constexpr int KEY_C = 0x2E;  // the goals screen: copies a run's code
constexpr int KEY_B = 0x30;  // the goals screen: opens the board's page (the pad's X too)
constexpr int KEY_NUMPAD8 = 0x48;
constexpr int KEY_NUMPAD4 = 0x4B;
constexpr int KEY_NUMPAD6 = 0x4D;
constexpr int KEY_NUMPAD2 = 0x50;
constexpr int KEY_UP = 0xC8;
constexpr int KEY_LEFT = 0xCB;
constexpr int KEY_RIGHT = 0xCD;
constexpr int KEY_DOWN = 0xD0;
constexpr int KEY_COUNT = 256;

// Bits of read_pad.
constexpr int PAD_DOWN = 0x1;
constexpr int PAD_LEFT = 0x2;
constexpr int PAD_RIGHT = 0x4;
constexpr int PAD_UP = 0x8;
constexpr int PAD_BUTTON1 = 0x10;  // Z, or the pad's first button: jump
constexpr int PAD_BUTTON2 = 0x20;  // X, or the pad's second button

// The selectors read_pad is given: their bits choose the keyboard and the first pad.
constexpr int PAD_KEYBOARD = 0x1000;
constexpr int PAD_1 = 0x1;
constexpr int PAD_KEYBOARD_AND_PAD1 = PAD_KEYBOARD | PAD_1;
constexpr int BACK_BUFFER = -2;                // the selector draw_to_back_buffer is given

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// Before platform_start: 1 asks for a normal desktop window.
int set_windowed(int windowed);
// Opens the 640 x 480 window and readies drawing, input and the clock. 0 on success;
// -1 on failure, after one line on standard error naming the cause.
int platform_start();
int draw_to_back_buffer(int selector);
int set_window_title(const char* text);
// Handles pending window events: 0, or -1 once the window has been closed. While the
// window is not focused it blocks (without spinning) until it is focused or closed.
int pump_messages();
// Fills the back buffer with black: 0, or nonzero when the platform is not running.
int clear_frame();
// Shows the back buffer, paced to the display: 0, or nonzero on failure or when stopped.
int present_frame();
// Fills keys[0..255] with 1 for each key down, 0 for each key up.
int read_all_keys(char keys[KEY_COUNT]);
int is_key_down(int code);
// The PAD_* bits of the keyboard (with PAD_KEYBOARD, by pad_bits_of_keys) and of the
// first game pad (with PAD_1).
int read_pad(int selector);
// The pad bits the keyboard gives read_pad, from a key table (nonzero = down): the arrows
// and the numeric pad's 8, 4, 6 and 2 as the D-pad, Z and X as the first two buttons.
// Every platform folds the keys in by this one rule.
inline int pad_bits_of_keys(const std::uint8_t keys[KEY_COUNT]) {
    int bits = 0;
    if (keys[KEY_DOWN] != 0 || keys[KEY_NUMPAD2] != 0) bits |= PAD_DOWN;
    if (keys[KEY_LEFT] != 0 || keys[KEY_NUMPAD4] != 0) bits |= PAD_LEFT;
    if (keys[KEY_RIGHT] != 0 || keys[KEY_NUMPAD6] != 0) bits |= PAD_RIGHT;
    if (keys[KEY_UP] != 0 || keys[KEY_NUMPAD8] != 0) bits |= PAD_UP;
    if (keys[KEY_Z] != 0) bits |= PAD_BUTTON1;
    if (keys[KEY_X] != 0) bits |= PAD_BUTTON2;
    return bits;
}
// Milliseconds from a monotonic clock, 31 bits wide (wraps to 0 after 2^31 - 1).
int now_ms();
// Milliseconds from the now_ms reading `since` to the reading `now`, across a wrap of the
// 31-bit clock.
inline int elapsed_ms(int since, int now) {
    return static_cast<int>((static_cast<unsigned>(now) - static_cast<unsigned>(since)) & 0x7FFFFFFFu);
}
// Returns once at least min_ms milliseconds have passed since the now_ms reading `since`,
// sleeping rather than spinning while more than a couple of milliseconds remain.
void wait_since_ms(int since, int min_ms);

// Colours are packed 0xRRGGBB; only the platforms unpack them.
inline Color make_color(int r, int g, int b) {
    return (static_cast<Color>(r & 0xFF) << 16) | (static_cast<Color>(g & 0xFF) << 8) |
           static_cast<Color>(b & 0xFF);
}
inline int color_red(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int color_green(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int color_blue(Color c) { return static_cast<int>(c & 0xFF); }

// With filled = 1 fills x1 <= x < x2, y1 <= y < y2; an empty rectangle draws nothing.
int fill_box(int x1, int y1, int x2, int y2, Color color, int filled);
// UTF-8 text with its top-left corner at (x, y), in the default font at the current size.
// The game's texts are Japanese; the platform draws them in the chosen language (the text,
// or the format, is the key of the catalogues in po/).
int draw_text(int x, int y, const char* text, Color color, Color edge_color);
int draw_text_fmt(int x, int y, Color color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Marks a text kept in a table and drawn later, so that the catalogues list it too.
constexpr const char* N_(const char* text) { return text; }
int set_font_size(int size);
// 1 when this pass's drawing is seen (a window, or drawing calls being recorded); 0 when
// the drawing calls draw nothing, so that the game may leave them out.
int drawing_seen();
// Keeps every key that is down now from the game until it is released (a key that closed
// the goals screen must not also act in the scene under it).
void release_held_keys();

// Opens a web address (http or https) in the system's browser, or in the page a new tab
// of the browser's: 0 once asked for, -1 when there is no way to (nothing opens). The game
// itself never fetches it.
int open_url(const char* url);

// Passes the game plays from a script, not the player's keys (watching a kept run, finding
// what a run reaches): from script_input_begin to script_input_end the game reads the keys
// given to script_input_keys, and the player's keys wait untouched. With `hidden`, drawing
// draws nothing and the clock is virtual (waits end at once).
void script_input_begin(bool hidden);
void script_input_keys(const std::uint8_t keys[KEY_COUNT], int pad);
void script_input_end();

// Closes the window and stops the platform; a second call does nothing. Afterwards
// drawing does nothing and present_frame reports failure.
int platform_end();
