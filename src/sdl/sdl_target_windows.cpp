// The SDL platform on Windows: the game's font ships beside the program, the window keeps
// every monitor's own pixels, Wine gets SDL's software renderer, and a failed start is
// shown in a message box (a program without a console has no standard error to read).
#include <windows.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdl/sdl_target.h"

namespace {

// The game's own font, cut from IPAGothic to the glyphs it draws; IPAGothic's own file put
// beside it (as the zip's README.txt tells) is taken first.
constexpr const char* FONT_FILE = "tegularis-gothic.ttf";
constexpr const char* ORIGINAL_FONT_FILE = "ipag.ttf";

// Wine's ntdll exports wine_get_version; Windows' own does not.
bool under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (n <= 0) return L"";
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), n);
    text.resize(static_cast<std::size_t>(n - 1));
    return text;
}

// The game is a program without a console, so Windows gives it no standard output or error.
// Started from a command prompt, it writes there (--version, --help, a bad argument's one
// line); streams already redirected to a file or a pipe stay as they are.
bool has_stream(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

struct ParentConsole {
    ParentConsole() {
        const bool out = has_stream(STD_OUTPUT_HANDLE), err = has_stream(STD_ERROR_HANDLE);
        if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
        if (!out) static_cast<void>(std::freopen("CONOUT$", "w", stdout));
        if (!err) static_cast<void>(std::freopen("CONOUT$", "w", stderr));
    }
};
const ParentConsole parent_console;

}  // namespace

std::vector<FontFace> target_japanese_faces() {
    // Windows has no fontconfig, and the Japanese fonts it has differ from one release to
    // the next: the game ships its font and opens it from the program's own folder.
    std::string folder;
    if (char* base = SDL_GetBasePath(); base != nullptr) {
        folder = base;  // UTF-8, ending in a backslash
        SDL_free(base);
    }
    std::vector<FontFace> faces;
    for (const auto& [file, family] : {std::pair{ORIGINAL_FONT_FILE, "IPAGothic"}, std::pair{FONT_FILE, "Tegularis Gothic"}}) {
        FontFace face;
        face.file = folder + file;
        face.family = family;
        face.preferred = true;
        faces.push_back(std::move(face));
    }
    // The search takes the first usable face of equal standing by its file's name.
    static_assert(std::string_view(ORIGINAL_FONT_FILE) < std::string_view(FONT_FILE));
    return faces;
}

bool target_reads_font_whole() { return false; }

const char* target_missing_font_hint() {
    return "tegularis-gothic.ttf (the game's font) must lie in the program's folder: unzip the whole zip again";
}

void target_prepare_sdl() {
    // Per-monitor DPI awareness (the manifest declares it too): Windows would otherwise
    // scale the window's picture up, blurred, on a monitor at 150 %.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Wine turns Direct3D into OpenGL, which without a graphics card (Xvfb, a virtual
    // machine) is drawn by the CPU and burns a whole core at 60 frames a second; the game's
    // one upload per frame costs little in SDL's software renderer. Windows itself keeps
    // SDL's choice. SDL_RENDER_DRIVER in the environment overrides either.
    if (under_wine()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
}

const char* target_no_display_hint() { return "the desktop could not be reached"; }

void target_report(const std::string& line) {
    std::fprintf(stderr, "tegularis: %s\n", line.c_str());
    std::fflush(stderr);
    MessageBoxW(nullptr, wide(line).c_str(), L"TEGULARIS", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// The shell's own way to open an address: the player's default browser.
bool target_open_url(const char* url) { return SDL_OpenURL(url) == 0; }

bool target_paces_present() { return true; }

bool target_holds_in_background() { return true; }

bool target_shows_picture() { return false; }

bool target_show_picture(const void*, int) { return false; }

bool target_frame_time_ms(double&) { return false; }

// The user's display languages, most preferred first ("ja-JP", "en-US").
std::vector<std::string> target_preferred_languages() {
    std::vector<std::string> languages;
    ULONG count = 0, size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return languages;
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return languages;
    for (const wchar_t* name = names.c_str(); *name != L'\0'; name += std::wcslen(name) + 1) {
        char utf8[LOCALE_NAME_MAX_LENGTH * 4] = {};
        if (WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr) > 0) languages.emplace_back(utf8);
    }
    return languages;
}

bool target_knows_key_labels() { return true; }

bool target_key_from_touch(int) { return false; }
