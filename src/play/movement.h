// Moving the player against the cells: the corner probe with its contact effects, the
// support tests that allow jumps, and taking an ability with X.
#pragma once

// Results of probe.
constexpr int PROBE_NONE = 0;
constexpr int PROBE_RIGHT = 1;
constexpr int PROBE_LEFT = 2;
constexpr int PROBE_DOWN = 3;  // for Rockbill: stopped while moving up
constexpr int PROBE_UP = 4;    // for Rockbill: stopped while moving down; also both steps 0

// The code of the cell holding (x, y), read signed; 0 outside the grid.
int tile_at(float x, float y);
// Where the corner (x, y) would end up after the steps; in a solid cell, shortens the
// moving step to stop one pixel short, applies the cell's contact effect, and says how.
int probe(float x, float y, float& dx, float& dy);
// Moves the player by the steps against the cells; always returns 0.
int move_player(float dy, float size, float dx);
