// The sixteen room layouts and the step that writes the current room into the grid,
// with the timed, switched and moving cells of rooms 4, 5, 7 and 10.
#pragma once

// Rewrites rows 0-14 of the grid for the current room; a room outside 0-15 writes nothing.
void load_room_tiles();
