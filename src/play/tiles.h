// Drawing the room: every cell by its tile code, then the player square.
#pragma once

#include "state/tile_codes.h"

// Paints every cell of all 16 rows, then the player square, by the current ability.
// Called by play_frame after the movement step.
void draw_room();
