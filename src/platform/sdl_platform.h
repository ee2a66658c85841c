// What the SDL platform offers beyond the game's platform operations: a look at its
// window, for its own tests and benchmarks. The game itself never includes this.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>

// The game's window while the platform runs, else null.
SDL_Window* sdl_window();
SDL_Renderer* sdl_renderer();
// The back buffer: 640 x 480 pixels of 0x00RRGGBB, in memory.
SDL_Surface* sdl_back_buffer();
bool sdl_fullscreen();
// The number of rendered texts the platform keeps for redrawing at no cost.
std::size_t sdl_cached_texts();
