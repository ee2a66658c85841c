// The platform of the real game over SDL2: the window and its off-screen back buffer,
// paced presenting, the keyboard in the game's key codes, the first game controller (which
// also works the menus), the millisecond clock, and the full-screen toggle (F11, Alt+Enter).
#include "sdl/sdl_platform.h"

#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "sdl/sdl_draw.h"
#include "sdl/sdl_keys.h"
#include "sdl/sdl_target.h"
#include "sdl/window_scale.h"
#include "texts/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DEFAULT_REFRESH_HZ = 60;  // when the display does not say (Xvfb says 0)
constexpr int DEFAULT_FONT_SIZE = 16;
constexpr int CLOCK_MASK = 0x7FFFFFFF;  // now_ms is 31 bits wide
constexpr int WAIT_SLEEP_MARGIN_MS = 2;  // a wait sleeps while more than this remains
constexpr auto WAIT_POLL_STEP = std::chrono::microseconds(250);
// While the window is in the background the loop is held; the hold wakes now and then so
// that a signal's close is never missed, at no cost worth counting.
constexpr int PAUSED_WAKE_MS = 250;
// The stick counts beyond 35 % of its travel.
constexpr int STICK_PERCENT = 35;

struct Sdl {
    bool windowed = true;
    bool started = false;
    bool closed = false;
    bool focused = true;
    bool fullscreen = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // none where the host shows the picture itself
    Canvas canvas;                     // the off-screen back buffer, 640 x 480, in memory
    SDL_Texture* screen = nullptr;     // where the back buffer goes on its way to the window
    int font_size = DEFAULT_FONT_SIZE;
    // Key state by SDL scan code, from the key events (so an Enter taken by Alt+Enter can
    // be kept from the game until it is released).
    std::array<bool, SDL_NUM_SCANCODES> down{};
    std::array<bool, SDL_NUM_SCANCODES> swallowed{};
    SDL_GameController* pad = nullptr;
    SDL_JoystickID pad_id = -1;
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> pad_swallowed{};  // held when keys were released
    PassInput input;  // what the game reads in this pass
    // Passes played from a script (script_input_begin): their keys, and for a run not
    // shown, the virtual clock.
    bool scripted = false;
    bool hidden = false;
    PassInput script_input;
    int hidden_ms = 0;
    PassInputFilter* filter = nullptr;
    Clock::duration period{};
    Clock::time_point next_present{};
    bool pacing_started = false;
};

Sdl& sdl() {
    static Sdl state;
    return state;
}

const Clock::time_point& clock_origin() {
    static const Clock::time_point origin = Clock::now();
    return origin;
}

// --- presenting -------------------------------------------------------------------------

void read_refresh_period() {
    Sdl& s = sdl();
    int hz = DEFAULT_REFRESH_HZ;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(s.window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    s.period = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000LL / hz));
}

bool make_screen_texture() {
    Sdl& s = sdl();
    if (s.screen != nullptr) SDL_DestroyTexture(s.screen);
    s.screen = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                 SCREEN_HEIGHT);
    if (s.screen == nullptr) return false;
    SDL_SetTextureScaleMode(s.screen, SDL_ScaleModeNearest);
    return true;
}

// Shows a 640 x 480 picture (rows of `pitch` bytes) in the window, scaled by whole
// multiples and centred on black (or hands it to the host, which shows it itself).
bool show_picture(const void* picture, int pitch) {
    Sdl& s = sdl();
    if (target_shows_picture()) return target_show_picture(picture, pitch);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(s.renderer, &w, &h) != 0) return false;
    if (SDL_UpdateTexture(s.screen, nullptr, picture, pitch) != 0) return false;
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    const PictureRect r = picture_rect(w, h);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    if (SDL_RenderCopy(s.renderer, s.screen, nullptr, &dst) != 0) return false;
    SDL_RenderPresent(s.renderer);
    return true;
}

bool show_back_buffer() {
    const SDL_Surface* picture = sdl().canvas.picture();
    return show_picture(picture->pixels, picture->pitch);
}

// Vertical sync is often not honoured (some drivers present at thousands of frames per
// second, Xvfb has no retrace at all): no present comes sooner than one refresh period
// after the one before, and the time in between is slept, not spun.
void pace_present() {
    Sdl& s = sdl();
    const Clock::time_point now = Clock::now();
    if (!s.pacing_started || now - s.next_present > s.period) {
        // The first present, or far behind (a slow frame, a pause): start again from here.
        s.next_present = now;
        s.pacing_started = true;
    } else if (now < s.next_present) {
        std::this_thread::sleep_until(s.next_present);
    }
    s.next_present += s.period;
}

// --- full screen ------------------------------------------------------------------------

void set_fullscreen(bool on) {
    Sdl& s = sdl();
    if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    s.fullscreen = on;
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}

// --- the game controller ----------------------------------------------------------------

void open_first_pad() {
    Sdl& s = sdl();
    if (s.pad != nullptr) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i); pad != nullptr) {
            s.pad = pad;
            s.pad_id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            return;
        }
    }
}

void close_pad() {
    Sdl& s = sdl();
    if (s.pad != nullptr) SDL_GameControllerClose(s.pad);
    s.pad = nullptr;
    s.pad_id = -1;
}

// A button of the first pad as the game sees it: down, and not held since release_held_keys.
bool pad_button(SDL_GameControllerButton b) {
    Sdl& s = sdl();
    if (s.pad == nullptr) return false;
    const bool down = SDL_GameControllerGetButton(s.pad, b) != 0;
    if (!down) s.pad_swallowed[b] = false;
    return down && !s.pad_swallowed[b];
}

// Beyond 35 % of the stick's travel each way: the axis runs from -32768 to 32767.
bool beyond_minus(int v) { return v * 100 < -STICK_PERCENT * 32768; }
bool beyond_plus(int v) { return v * 100 > STICK_PERCENT * 32767; }

int pad_bits() {
    const Sdl& s = sdl();
    if (s.pad == nullptr) return 0;
    const auto button = [](SDL_GameControllerButton b) { return pad_button(b); };
    const auto axis = [&](SDL_GameControllerAxis a) { return static_cast<int>(SDL_GameControllerGetAxis(s.pad, a)); };
    const int x = axis(SDL_CONTROLLER_AXIS_LEFTX);
    const int y = axis(SDL_CONTROLLER_AXIS_LEFTY);  // positive is down
    int bits = 0;
    if (beyond_plus(y) || button(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) bits |= PAD_DOWN;
    if (beyond_minus(x) || button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) bits |= PAD_LEFT;
    if (beyond_plus(x) || button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) bits |= PAD_RIGHT;
    if (beyond_minus(y) || button(SDL_CONTROLLER_BUTTON_DPAD_UP)) bits |= PAD_UP;
    if (button(SDL_CONTROLLER_BUTTON_A)) bits |= PAD_BUTTON1;
    if (button(SDL_CONTROLLER_BUTTON_B)) bits |= PAD_BUTTON2;
    return bits;
}

// The pad's buttons that also count as keys, so that a pad alone plays the whole game:
// Start, Back and the D-pad's Up and Down work the menus; A and B are Z and X, which the
// game reads as keys for the second jump and for taking an ability (never Enter: mashing
// jump must not confirm a menu line); X (the west button) is G, giving up, which no other
// action in play shares.
struct PadKey {
    SDL_GameControllerButton button;
    int code;
};
constexpr PadKey PAD_KEYS[] = {
    {SDL_CONTROLLER_BUTTON_START, KEY_ENTER},
    {SDL_CONTROLLER_BUTTON_BACK, KEY_ESC},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DOWN},
    {SDL_CONTROLLER_BUTTON_A, KEY_Z},
    {SDL_CONTROLLER_BUTTON_B, KEY_X},
    {SDL_CONTROLLER_BUTTON_Y, KEY_TAB},
    {SDL_CONTROLLER_BUTTON_X, KEY_G},
};

// --- the device the texts name ----------------------------------------------------------
// The texts name the controls of the device that last gave input the game reads: a key
// (from the keyboard, or in the page from its touch buttons), or the pad's buttons and
// stick. A mouse, a pad SDL cannot map (never opened) and the keys below change nothing.

// Keys that are no choice of device: the modifiers, held for the window's own shortcuts
// (Alt+Tab, Alt+Enter); F11, the window's full screen; Print Screen; and the keys of the
// system (volume, media, power), which a player with a pad may well reach for.
bool names_no_device(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_F11: case SDL_SCANCODE_PRINTSCREEN: case SDL_SCANCODE_POWER:
        case SDL_SCANCODE_MUTE: case SDL_SCANCODE_VOLUMEUP: case SDL_SCANCODE_VOLUMEDOWN: return true;
        default: return sc >= SDL_SCANCODE_MODE || game_key_code(sc) == 0;
    }
}

void key_went_down(SDL_Scancode sc) {
    if (names_no_device(sc)) return;
    set_prompt_device(target_key_from_touch(sc) ? PromptDevice::Touch : PromptDevice::Keyboard);
}

// A button the game reads: one that counts as a key, or a way of the D-pad.
bool game_reads_button(Uint8 button) {
    if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) return true;
    for (const PadKey& k : PAD_KEYS) {
        if (k.button == button) return true;
    }
    return false;
}

void pad_button_went_down(const SDL_ControllerButtonEvent& e) {
    if (e.which == sdl().pad_id && game_reads_button(e.button)) set_prompt_device(PromptDevice::Pad);
}

// The left stick, once beyond the travel where the game reads it.
void pad_stick_moved(const SDL_ControllerAxisEvent& e) {
    if (e.which != sdl().pad_id) return;
    if (e.axis != SDL_CONTROLLER_AXIS_LEFTX && e.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    if (beyond_minus(e.value) || beyond_plus(e.value)) set_prompt_device(PromptDevice::Pad);
}

// A pad that arrives with a button the game reads already down, or its stick beyond the
// travel: SDL sends no press for what was held when it opened the pad, yet the player used
// it (a browser shows a pad only once a button is pressed, and the page may hand the game
// that press before the pad is open).
void pad_arrived() {
    Sdl& s = sdl();
    open_first_pad();
    if (s.pad == nullptr) return;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        if (game_reads_button(static_cast<Uint8>(b)) &&
            SDL_GameControllerGetButton(s.pad, static_cast<SDL_GameControllerButton>(b)) != 0) {
            set_prompt_device(PromptDevice::Pad);
            return;
        }
    }
    for (const SDL_GameControllerAxis a : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY}) {
        const int v = SDL_GameControllerGetAxis(s.pad, a);
        if (beyond_minus(v) || beyond_plus(v)) set_prompt_device(PromptDevice::Pad);
    }
}

// Takes the pass's input from the keyboard and the pad, once the events are in, and lets the
// filter see or replace it.
void take_pass_input() {
    Sdl& s = sdl();
    PassInput& in = s.input;
    in.keys.fill(0);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        if (!s.down[sc]) continue;
        if (const int code = game_key_code(static_cast<SDL_Scancode>(sc)); code != 0) in.keys[code] = 1;
    }
    in.pad = pad_bits();
    if (s.pad != nullptr) {
        for (const PadKey& k : PAD_KEYS) {
            if (pad_button(k.button)) in.keys[k.code] = 1;
        }
    }
    if (s.filter != nullptr) s.filter->on_pass(in);
}

// --- events -----------------------------------------------------------------------------

void forget_keys() {
    Sdl& s = sdl();
    s.down.fill(false);
    s.swallowed.fill(false);
}

void on_key_down(const SDL_KeyboardEvent& key) {
    Sdl& s = sdl();
    const SDL_Scancode sc = key.keysym.scancode;
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    if (key.repeat != 0) return;  // held keys are counted by the game, not by repeats
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    if (enter && (key.keysym.mod & KMOD_ALT) != 0) {
        // Alt+Enter belongs to the window: its Enter must not confirm a menu line.
        s.swallowed[sc] = true;
        set_fullscreen(!s.fullscreen);
        return;
    }
    if (sc == SDL_SCANCODE_F11) set_fullscreen(!s.fullscreen);
    s.down[sc] = !s.swallowed[sc];
    if (s.down[sc]) key_went_down(sc);
}

void on_key_up(const SDL_KeyboardEvent& key) {
    Sdl& s = sdl();
    const SDL_Scancode sc = key.keysym.scancode;
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    s.down[sc] = false;
    s.swallowed[sc] = false;
}

void on_window_event(const SDL_WindowEvent& w) {
    Sdl& s = sdl();
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            s.focused = false;
            forget_keys();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: s.focused = true; break;
        case SDL_WINDOWEVENT_CLOSE: s.closed = true; break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: read_refresh_period(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // While the game is held the last picture is still in the back buffer: show it
            // again so an uncovered or resized window is not left empty.
            if (!s.focused) show_back_buffer();
            break;
        default: break;
    }
}

// The labels the player's keyboard layout prints on the keys in the places of Z, X and G,
// for the translations that name those keys.
void read_key_labels() {
    if (!target_knows_key_labels()) return;
    for (const auto& [place, scancode] : {std::pair{'Z', SDL_SCANCODE_Z}, std::pair{'X', SDL_SCANCODE_X},
                                          std::pair{'G', SDL_SCANCODE_G}}) {
        set_key_label(place, SDL_GetKeyName(SDL_GetKeyFromScancode(scancode)));
    }
}

void handle_event(const SDL_Event& e) {
    Sdl& s = sdl();
    switch (e.type) {
        case SDL_QUIT: s.closed = true; break;  // SDL turns SIGINT and SIGTERM into this too
        case SDL_WINDOWEVENT: on_window_event(e.window); break;
        case SDL_KEYDOWN: on_key_down(e.key); break;
        case SDL_KEYUP: on_key_up(e.key); break;
        case SDL_KEYMAPCHANGED: read_key_labels(); break;
        case SDL_CONTROLLERDEVICEADDED: pad_arrived(); break;
        case SDL_CONTROLLERBUTTONDOWN: pad_button_went_down(e.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: pad_stick_moved(e.caxis); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which == s.pad_id) {
                close_pad();
                open_first_pad();  // another controller, if one is left, takes its place
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
            // The renderer lost its textures; the back buffer itself lives in memory.
            if (!make_screen_texture()) s.closed = true;
            break;
        default: break;
    }
}

void stop() {
    Sdl& s = sdl();
    close_pad();
    s.canvas.close();
    if (s.screen != nullptr) SDL_DestroyTexture(s.screen);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (s.window != nullptr) SDL_DestroyWindow(s.window);
    s.screen = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.started = false;
    SDL_Quit();
}

// SDL, the window, its renderer and the texture the back buffer goes through (once: where
// they were opened ahead of the font, they are kept). Where the host shows the picture
// itself, the window alone, as opened: the host gives it its place. The reason is reported
// on failure.
bool open_window() {
    Sdl& s = sdl();
    if (s.window != nullptr) return true;
    target_prepare_sdl();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        target_report(std::string("no display to open the window on (") + SDL_GetError() + "): " + target_no_display_hint());
        return false;
    }
    // Without controller support the keyboard still plays the whole game.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    const bool host_shows = target_shows_picture();
    const Uint32 flags = host_shows ? 0u
                                    : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                          (s.windowed ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    s.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH,
                                SCREEN_HEIGHT, flags);
    if (s.window != nullptr && !host_shows) {
        SDL_SetWindowMinimumSize(s.window, SCREEN_WIDTH, SCREEN_HEIGHT);
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (s.renderer == nullptr) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    const bool opened = host_shows ? s.window != nullptr : s.renderer != nullptr && make_screen_texture();
    if (!opened) {
        target_report(std::string("cannot open the window (") + SDL_GetError() + ")");
        stop();
        return false;
    }
    return true;
}

}  // namespace

SDL_Window* sdl_window() { return sdl().window; }
SDL_Renderer* sdl_renderer() { return sdl().renderer; }
SDL_Surface* sdl_back_buffer() { return sdl().canvas.picture(); }
bool sdl_fullscreen() { return sdl().fullscreen; }
std::size_t sdl_cached_texts() { return sdl().canvas.cached_texts(); }
void sdl_set_pass_filter(PassInputFilter* filter) { sdl().filter = filter; }

std::string sdl_data_folder(std::string& error) {
    char* path = SDL_GetPrefPath("", "tegularis");
    if (path == nullptr) {
        error = SDL_GetError();
        return "";
    }
    std::string folder = path;
    SDL_free(path);
    return folder;
}

bool sdl_copy_text(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

int open_url(const char* url) { return url != nullptr && target_open_url(url) ? 0 : -1; }

int set_windowed(int windowed) {
    sdl().windowed = windowed != 0;
    return 0;
}

int sdl_open_window_ahead() {
    Sdl& s = sdl();
    if (s.started) return 0;
    clock_origin();
    if (!open_window()) return -1;
    // A black picture, drawn as every picture is, so that the game's first frame finds the
    // whole drawing path ready.
    const std::vector<std::uint8_t> black(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4, 0);
    return show_picture(black.data(), SCREEN_WIDTH * 4) ? 0 : -1;
}

int platform_start() {
    Sdl& s = sdl();
    if (s.started) return 0;
    clock_origin();
    // The font first: without it there is no game to show, and no window should flash.
    GameFont font;
    std::string error;
    if (!find_game_font(font, error)) {
        target_report(error);
        return -1;
    }
    if (!open_window()) return -1;
    if (!s.canvas.open(error)) {
        target_report(error);
        stop();
        return -1;
    }
    s.started = true;
    s.closed = false;
    s.focused = true;
    s.fullscreen = !s.windowed;
    if (s.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    s.font_size = DEFAULT_FONT_SIZE;
    s.pacing_started = false;
    forget_keys();
    s.input = PassInput{};
    read_refresh_period();
    read_key_labels();
    open_first_pad();
    return 0;
}

int draw_to_back_buffer(int selector) {
    const Sdl& s = sdl();
    // The back buffer is the only surface the game draws on.
    return s.started && selector == BACK_BUFFER ? 0 : -1;
}

int set_window_title(const char* text) {
    const Sdl& s = sdl();
    if (!s.started || text == nullptr) return -1;
    SDL_SetWindowTitle(s.window, text);
    return 0;
}

int pump_messages() {
    Sdl& s = sdl();
    if (!s.started) return -1;
    SDL_Event e;
    while (!s.closed && SDL_PollEvent(&e)) handle_event(e);
    // In the background the game is held here until it is focused again or closed.
    while (!s.closed && !s.focused && target_holds_in_background()) {
        if (SDL_WaitEventTimeout(&e, PAUSED_WAKE_MS)) handle_event(e);
    }
    if (s.closed) return -1;
    take_pass_input();
    return 0;
}

int clear_frame() {
    Sdl& s = sdl();
    if (!s.started) return -1;
    s.canvas.clear();
    return 0;
}

int present_frame() {
    Sdl& s = sdl();
    if (!s.started) return -1;
    if (!show_back_buffer()) return -1;
    if (target_paces_present()) pace_present();
    return 0;
}

namespace {

// What the game reads this pass: the player's input, or a script's.
const PassInput& game_input() {
    const Sdl& s = sdl();
    return s.scripted ? s.script_input : s.input;
}

}  // namespace

int read_all_keys(char keys[KEY_COUNT]) {
    const PassInput& in = game_input();
    for (int k = 0; k < KEY_COUNT; ++k) keys[k] = static_cast<char>(in.keys[k]);
    return 0;
}

int is_key_down(int code) {
    if (code <= 0 || code >= KEY_COUNT) return 0;
    return game_input().keys[code];
}

void release_held_keys() {
    Sdl& s = sdl();
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        if (!s.down[sc]) continue;
        s.down[sc] = false;
        s.swallowed[sc] = true;
    }
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const auto button = static_cast<SDL_GameControllerButton>(b);
        s.pad_swallowed[b] = s.pad != nullptr && SDL_GameControllerGetButton(s.pad, button) != 0;
    }
    s.input = PassInput{};
}

void script_input_begin(bool hidden) {
    Sdl& s = sdl();
    s.scripted = true;
    s.hidden = hidden;
    s.script_input = PassInput{};
    s.hidden_ms = 0;
}

void script_input_keys(const std::uint8_t keys[KEY_COUNT], int pad) {
    Sdl& s = sdl();
    for (int k = 0; k < KEY_COUNT; ++k) s.script_input.keys[k] = keys[k];
    s.script_input.pad = pad;
}

void script_input_end() {
    Sdl& s = sdl();
    s.scripted = false;
    s.hidden = false;
}

int read_pad(int selector) {
    const PassInput& in = game_input();
    int bits = 0;
    if ((selector & PAD_KEYBOARD) != 0) bits |= pad_bits_of_keys(in.keys.data());
    if ((selector & PAD_1) != 0) bits |= in.pad;
    return bits;
}

int now_ms() {
    if (sdl().hidden) return sdl().hidden_ms;
    if (double frame_ms = 0; target_frame_time_ms(frame_ms)) return static_cast<int>(static_cast<long long>(frame_ms) & CLOCK_MASK);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clock_origin()).count();
    return static_cast<int>(ms & CLOCK_MASK);
}

void wait_since_ms(int since, int min_ms) {
    if (Sdl& s = sdl(); s.hidden) {
        // A run not shown takes no time: its clock jumps to the end of the wait.
        const int elapsed = elapsed_ms(since, now_ms());
        if (elapsed < min_ms) s.hidden_ms = (s.hidden_ms + (min_ms - elapsed)) & CLOCK_MASK;
        return;
    }
    for (;;) {
        const int elapsed = elapsed_ms(since, now_ms());
        if (elapsed >= min_ms) return;
        const int remaining = min_ms - elapsed;
        if (remaining > WAIT_SLEEP_MARGIN_MS) {
            std::this_thread::sleep_for(std::chrono::milliseconds(remaining - WAIT_SLEEP_MARGIN_MS));
        } else {
            std::this_thread::sleep_for(WAIT_POLL_STEP);
        }
    }
}

int fill_box(int x1, int y1, int x2, int y2, Color color, int filled) {
    Sdl& s = sdl();
    if (!s.started || s.hidden || filled != 1) return 0;
    s.canvas.fill_box(x1, y1, x2, y2, color);
    return 0;
}

int draw_text(int x, int y, const char* text, Color color, Color) {
    Sdl& s = sdl();
    if (!s.started || s.hidden || text == nullptr) return 0;
    s.canvas.draw_text(x, y, localised_text(text).c_str(), color, s.font_size);
    return 0;
}

int draw_text_fmt(int x, int y, Color color, const char* format, ...) {
    Sdl& s = sdl();
    if (!s.started || s.hidden || format == nullptr) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = localised_format(format, args);
    va_end(args);
    s.canvas.draw_text(x, y, text.c_str(), color, s.font_size);
    return 0;
}

int set_font_size(int size) {
    sdl().font_size = size;
    return 0;
}

int drawing_seen() {
    const Sdl& s = sdl();
    return s.started && !s.hidden ? 1 : 0;
}

int platform_end() {
    if (!sdl().started) return 0;
    stop();
    return 0;
}
