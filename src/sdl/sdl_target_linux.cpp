// The SDL platform on Linux: the fonts come from fontconfig, SDL is kept to real video
// drivers, and a failed start is one line on standard error.
#include <SDL2/SDL.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>

#include "sdl/sdl_target.h"
#include "texts/texts.h"

namespace {

const char* const PREFERRED_FAMILY = "IPAGothic";

bool has_family(FcPattern* p, const char* family) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (std::string(reinterpret_cast<const char*>(value)) == family) return true;
    }
    return false;
}

}  // namespace

std::vector<FontFace> target_japanese_faces() {
    std::vector<FontFace> faces;
    // A configuration of our own, freed after the one search the game makes.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return faces;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
            FontFace face;
            face.file = reinterpret_cast<const char*>(file);
            if (FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch)
                face.family = reinterpret_cast<const char*>(family);
            FcPatternGetInteger(p, FC_INDEX, 0, &face.index);
            int fc_weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &fc_weight);
            face.weight = FcWeightToOpenType(fc_weight);
            face.preferred = has_family(p, PREFERRED_FAMILY);
            faces.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return faces;
}

bool target_reads_font_whole() { return false; }

const char* target_missing_font_hint() { return "install fonts-ipafont-gothic"; }

void target_prepare_sdl() {
    // SDL would otherwise fall back to its invisible offscreen driver when no display is
    // reachable, and a game nobody can see must not run. Asked for by name, any driver goes.
    // Wayland is left out where it cannot be (its library would print a line of its own).
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        const bool wayland_possible = std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland_possible ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
    }
}

const char* target_no_display_hint() {
    return "run it in a desktop session (X11 or Wayland) with DISPLAY or WAYLAND_DISPLAY set";
}

void target_report(const std::string& line) { std::fprintf(stderr, "tegularis: %s\n", line.c_str()); }

// The desktop's own way to open an address: xdg-open, and through it the player's browser.
bool target_open_url(const char* url) { return SDL_OpenURL(url) == 0; }

bool target_paces_present() { return true; }

bool target_holds_in_background() { return true; }

bool target_shows_picture() { return false; }

bool target_show_picture(const void*, int) { return false; }

bool target_frame_time_ms(double&) { return false; }

std::vector<std::string> target_preferred_languages() {
    return environment_languages([](const char* name) -> const char* { return std::getenv(name); });
}

bool target_knows_key_labels() { return true; }

bool target_key_from_touch(int) { return false; }
