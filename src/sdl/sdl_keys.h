// The keyboard's SDL scan codes in the key numbering the game counts keys by (the
// DirectInput numbering: extended keys have 0x80 added, so Up is 0xC8).
#pragma once

#include <SDL2/SDL_scancode.h>

// The game's code of a key, or 0 for a key that numbering does not have.
int game_key_code(SDL_Scancode scancode);
