// The texts written over the rooms: instructions, the ability list and hints.
#pragma once

// Draws the current room's signs whose condition on the ability holds.
void draw_signs();
