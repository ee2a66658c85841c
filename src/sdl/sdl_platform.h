// What the SDL platform offers beyond the game's platform operations: a look at its
// window, for its own tests and benchmarks, and each pass's input, for recording and
// watching scripts. The core never includes this.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// Opens SDL and the window (and shows black in it) ahead of platform_start, which then
// keeps them: where the window is there at once but the font comes later (the page's canvas
// while the font downloads), so that the two overlap. 0, or -1 with the reason reported.
int sdl_open_window_ahead();

// The game's window while the platform runs, else null.
SDL_Window* sdl_window();
SDL_Renderer* sdl_renderer();
// The back buffer: 640 x 480 pixels of 0x00RRGGBB, in memory.
SDL_Surface* sdl_back_buffer();
bool sdl_fullscreen();
// The number of rendered texts the platform keeps for redrawing at no cost.
std::size_t sdl_cached_texts();

// The player's own data folder for this game, as the system names it (Linux:
// $XDG_DATA_HOME/tegularis or ~/.local/share/tegularis; Windows: %APPDATA%\tegularis),
// made when missing. Empty, with the reason, when there is none.
std::string sdl_data_folder(std::string& error);
// Puts a text on the system's clipboard: true when it is there.
bool sdl_copy_text(const std::string& text);

// The input of one main-loop pass as the game reads it, taken once per pass at the end of
// pump_messages: the key table (the keyboard, and the pad's Start, Back, D-pad Up and Down,
// A and B as Enter, Esc, Up, Down, Z and X) and the bits the pad itself gives read_pad.
struct PassInput {
    std::array<std::uint8_t, KEY_COUNT> keys{};  // 1 = down, by key code
    int pad = 0;                                 // PAD_* bits of the first game pad
};

// Sees each pass's input before the game reads it, and may replace it (--record, --watch).
class PassInputFilter {
public:
    virtual ~PassInputFilter() = default;
    virtual void on_pass(PassInput& input) = 0;
};
// The filter of the following passes; null for none.
void sdl_set_pass_filter(PassInputFilter* filter);
