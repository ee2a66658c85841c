// The menu helpers shared by the title, game-over and result screens.
#include "screens/menu.h"

#include "platform/platform.h"
#include "state/game_state.h"

namespace {
bool pressed(int key) { return game.key_frames[key] == 1; }
}  // namespace

void step_menu_cursor(int& cursor) {
    if (pressed(KEY_DOWN)) cursor = (cursor + 1) % 2;
    if (pressed(KEY_UP)) cursor = (cursor + 1) % 2;
}

bool enter_pressed() { return pressed(KEY_ENTER); }

void draw_menu_mark(int y) { draw_text(250, y, "■", make_color(255, 255, 255), 0); }
