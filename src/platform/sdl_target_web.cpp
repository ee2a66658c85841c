// The SDL platform in a web browser: the font is the one file the page brings along
// (written into the page's file system before the game starts), SDL's only video driver
// is the page's canvas, and a failed start reaches the page as one line (the page shows
// it). The page's animation frames pace the game and a hidden page gets none, so nothing
// here waits.
#include <emscripten/emscripten.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl_target.h"
#include "platform/sdl_target_web.h"

namespace {

const char* const FONT_FILE = "/ipag.ttf";
double frame_time_ms = -1.0;      // none yet: the page's own clock
std::vector<std::uint8_t> shown;  // the picture on the canvas, as the game drew it
std::vector<std::uint8_t> rgba;   // the same in the canvas's byte order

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
        face.family = "IPAGothic";
        face.weight = 400;
        face.preferred = true;
        faces.push_back(face);
    }
    return faces;
}

bool target_reads_font_whole() { return true; }

const char* target_missing_font_hint() { return "the page's font (ipag.ttf) did not load"; }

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

void target_prepare_sdl() {}

const char* target_no_display_hint() { return "this browser gave the game no canvas to draw on"; }

void target_report(const std::string& line) { std::fprintf(stderr, "tegularis: %s\n", line.c_str()); }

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
