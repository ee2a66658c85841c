// The SDL platform in a web browser: the font is the one file the page brings along
// (written into the game's file system before the game starts), the picture goes onto the
// page's canvas (or the worker's copy of it), and a failed start reaches the page as one
// line (the page shows it). SDL itself sees no page (its window is its dummy driver's):
// the page hands the game its keys, focus and pad, so that the game runs the same on the
// page or in a worker, where there is no page to see. The browser's animation frames pace
// the game and a hidden page gets none, so nothing here waits.
#include <emscripten/emscripten.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "sdl/sdl_platform.h"
#include "sdl/sdl_target.h"
#include "sdl/sdl_target_web.h"

namespace {

const char* const FONT_FILE = "/game-font.ttf";  // as game.js writes it
double frame_time_ms = -1.0;      // none yet: the page's own clock
std::vector<std::uint8_t> shown;  // the picture on the canvas, as the game drew it
std::vector<std::uint8_t> rgba;   // the same in the canvas's byte order
SDL_Joystick* page_pad = nullptr;  // the pad the page sees, as SDL's virtual joystick
int page_pad_index = -1;
// Whether each key last went down from the page's touch buttons, by scan code.
bool touch_keys[SDL_NUM_SCANCODES] = {};
// The browser's standard layout of a pad, as a game controller mapping.
constexpr int STANDARD_BUTTONS = 17;
constexpr int STANDARD_AXES = 4;
const char* const STANDARD_LAYOUT =
    "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,righttrigger:b7,back:b8,start:b9,"
    "leftstick:b10,rightstick:b11,dpup:b12,dpdown:b13,dpleft:b14,dpright:b15,guide:b16,leftx:a0,lefty:a1,"
    "rightx:a2,righty:a3,";

// Whether the two pictures are the same, 8 bytes at a time: byte by byte (memcmp here) the
// comparison was most of a pass's time until the browser had optimised the game's code.
bool same_picture(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes) {
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= bytes; i += sizeof(std::uint64_t)) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y) return false;
    }
    for (; i < bytes; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

std::vector<FontFace> target_japanese_faces() {
    std::vector<FontFace> faces;
    if (std::FILE* f = std::fopen(FONT_FILE, "rb"); f != nullptr) {
        std::fclose(f);
        FontFace face;
        face.file = FONT_FILE;
        face.family = "Tegularis Gothic";
        face.weight = 400;
        face.preferred = true;
        faces.push_back(face);
    }
    return faces;
}

bool target_reads_font_whole() { return true; }

const char* target_missing_font_hint() { return "the page's font did not load"; }

// The picture goes onto the canvas as it is, 640 x 480 pixels: the page scales the canvas
// on the screen (nearest pixel), so the game never fills more than its own pixels. 0 when
// the canvas gives no drawing context. While the context is lost (the browser short of
// memory) nothing is drawn, and the canvas comes back blank: the next picture then goes
// on even when the same.
EM_JS(int, put_picture, (const void* rgba, int width, int height), {
    const canvas = Module.canvas;
    if (!canvas) return 0;
    if (!Module.tegularisContext) {
        const context = canvas.getContext('2d', { alpha: false });
        if (!context) return 0;
        Module.tegularisContext = context;
        canvas.addEventListener('contextrestored', () => { Module.tegularisPictureLost = true; });
    }
    const context = Module.tegularisContext;
    if (context.isContextLost && context.isContextLost()) {
        Module.tegularisPictureLost = true;
        return 1;
    }
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    context.putImageData(new ImageData(bytes, width, height), 0, 0);
    return 1;
});

EM_JS(int, take_picture_lost, (), {
    const lost = Module.tegularisPictureLost === true;
    Module.tegularisPictureLost = false;
    return lost ? 1 : 0;
});

void target_prepare_sdl() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // The dummy driver's window never has the keyboard focus, without which SDL would
    // drop the pad's input; the page says when the player is away instead.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

const char* target_no_display_hint() { return "this browser gave the game no canvas to draw on"; }

void target_report(const std::string& line) { std::fprintf(stderr, "tegularis: %s\n", line.c_str()); }

// The game may run in a worker, which has no window to open a tab from: the page opens it.
bool target_open_url(const char* url) {
    return EM_ASM_INT({
        if (!Module.openUrl) return 0;
        Module.openUrl(UTF8ToString($0));
        return 1;
    }, url) != 0;
}

bool target_paces_present() { return false; }

bool target_holds_in_background() { return false; }

bool target_shows_picture() { return true; }

// A picture the canvas already shows is not put again (the title, a held game).
bool target_show_picture(const void* picture, int pitch) {
    const auto* pixels = static_cast<const std::uint8_t*>(picture);
    const std::size_t bytes = static_cast<std::size_t>(pitch) * SCREEN_HEIGHT;
    if (take_picture_lost() != 0) shown.clear();
    if (shown.size() == bytes && same_picture(shown.data(), pixels, bytes)) return true;
    rgba.resize(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4);
    if (SDL_ConvertPixels(SCREEN_WIDTH, SCREEN_HEIGHT, SDL_PIXELFORMAT_RGB888, picture, pitch, SDL_PIXELFORMAT_RGBA32,
                          rgba.data(), SCREEN_WIDTH * 4) != 0 ||
        put_picture(rgba.data(), SCREEN_WIDTH, SCREEN_HEIGHT) == 0) {
        shown.clear();
        return false;
    }
    shown.assign(pixels, pixels + bytes);
    return true;
}

void web_begin_frame(double time_ms) { frame_time_ms = time_ms; }

bool target_frame_time_ms(double& ms) {
    ms = frame_time_ms >= 0.0 ? frame_time_ms : emscripten_get_now();
    return true;
}

std::vector<std::string> target_preferred_languages() { return {}; }

bool target_knows_key_labels() { return false; }

bool target_key_from_touch(int scancode) {
    return scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES && touch_keys[scancode];
}

void web_key(int scancode, bool down, bool touch) {
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES || SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    if (down) touch_keys[scancode] = touch;
    SDL_Window* window = sdl_window();
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    SDL_PushEvent(&event);
}

void web_focus(bool focused) {
    SDL_Window* window = sdl_window();
    if (window == nullptr) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&event);
}

void web_set_pad(bool plugged, unsigned buttons, double x, double y) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    if (!plugged) {
        if (page_pad != nullptr) SDL_JoystickClose(page_pad);
        if (page_pad_index >= 0) SDL_JoystickDetachVirtual(page_pad_index);
        page_pad = nullptr;
        page_pad_index = -1;
        return;
    }
    if (page_pad == nullptr) {
        // A joystick with the browser's standard layout of buttons and axes, and the game
        // controller mapping that says so.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = STANDARD_AXES;
        desc.nbuttons = STANDARD_BUTTONS;
        desc.name = "pad";
        page_pad_index = SDL_JoystickAttachVirtualEx(&desc);
        if (page_pad_index < 0) return;
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(page_pad_index), guid, sizeof guid);
        SDL_GameControllerAddMapping((std::string(guid) + ",pad," + STANDARD_LAYOUT).c_str());
        page_pad = SDL_JoystickOpen(page_pad_index);
        if (page_pad == nullptr) {
            SDL_JoystickDetachVirtual(page_pad_index);
            page_pad_index = -1;
            return;
        }
    }
    for (int i = 0; i < STANDARD_BUTTONS; ++i) SDL_JoystickSetVirtualButton(page_pad, i, ((buttons >> i) & 1u) != 0 ? 1 : 0);
    const auto axis = [](double v) {
        if (std::isnan(v)) return Sint16{0};
        const double clamped = v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
        return static_cast<Sint16>(clamped < 0 ? clamped * 32768.0 : clamped * 32767.0);
    };
    SDL_JoystickSetVirtualAxis(page_pad, 0, axis(x));
    SDL_JoystickSetVirtualAxis(page_pad, 1, axis(y));
}
