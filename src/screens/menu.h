// What the three two-line menus share: the cursor step, the Enter test and the mark.
#pragma once

// Down, then Up, each when pressed this pass, move the cursor to the other line.
void step_menu_cursor(int& cursor);
// Enter pressed this pass (its counter is exactly 1).
bool enter_pressed();
// The cursor mark "■" at x = 250 on the line's y.
void draw_menu_mark(int y);
