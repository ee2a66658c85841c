// The SDL platform in a web browser: the font is the one file the page brings along
// (written into the page's file system before the game starts), SDL's only video driver
// is the page's canvas, and a failed start reaches the page as one line (the page shows
// it). The page's animation frames pace the game and a hidden page gets none, so nothing
// here waits.
#include <emscripten/emscripten.h>

#include <cstdio>

#include "platform/sdl_target.h"
#include "platform/sdl_target_web.h"

namespace {

const char* const FONT_FILE = "/ipag.ttf";
double frame_time_ms = -1.0;  // none yet: the page's own clock
bool fit_picture = false;     // set by the page (a phone held upright)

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

const char* target_missing_font_hint() { return "the page's font (ipag.ttf) did not load"; }

// Setting the canvas's size clears its picture, even to the size it has (SDL sets it on
// every resize event of the page); so does losing the drawing context. Either is noted
// here, so that the next present is made even when its picture has not changed.
EM_JS(void, watch_canvas, (), {
    Module.tegularisCanvasCleared = true;
    const canvas = Module.canvas;
    if (!canvas || canvas.tegularisWatched) return;
    canvas.tegularisWatched = true;
    const cleared = () => { Module.tegularisCanvasCleared = true; };
    for (const side of ['width', 'height']) {
        const own = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, side);
        Object.defineProperty(canvas, side, {
            configurable: true,
            get() { return own.get.call(this); },
            set(value) { own.set.call(this, value); cleared(); },
        });
    }
    canvas.addEventListener('webglcontextlost', cleared);
    canvas.addEventListener('webglcontextrestored', cleared);
});

EM_JS(int, take_canvas_kept, (), {
    const kept = !Module.tegularisCanvasCleared;
    Module.tegularisCanvasCleared = false;
    return kept ? 1 : 0;
});

void target_prepare_sdl() { watch_canvas(); }

const char* target_no_display_hint() { return "this browser gave the game no canvas to draw on"; }

void target_report(const std::string& line) { std::fprintf(stderr, "tegularis: %s\n", line.c_str()); }

bool target_paces_present() { return false; }

bool target_holds_in_background() { return false; }

bool target_fits_picture() { return fit_picture; }

KeptPicture target_kept_picture() { return take_canvas_kept() != 0 ? KeptPicture::Kept : KeptPicture::Cleared; }

// Called by the page when its layout changes: whether the picture fills the canvas's
// width (a phone held upright, where whole multiples would leave most of it unused).
extern "C" EMSCRIPTEN_KEEPALIVE void tegularis_fit_picture(int on) { fit_picture = on != 0; }

void web_begin_frame(double time_ms) { frame_time_ms = time_ms; }

bool target_frame_time_ms(double& ms) {
    ms = frame_time_ms >= 0.0 ? frame_time_ms : emscripten_get_now();
    return true;
}

std::vector<std::string> target_preferred_languages() { return {}; }

bool target_knows_key_labels() { return false; }
