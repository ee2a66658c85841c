// The game-over menu: "コンティニュー" puts the player back at the last room change for
// the price of one more continue; "ギブアップ" starts a new game from the title menu.
#include "screens/gameover.h"

#include "platform/platform.h"
#include "screens/menu.h"
#include "state/arith.h"
#include "state/game_state.h"
#include "world/exits.h"

namespace {

void continue_game() {
    // The fall that ended the run must not carry over, and the trap timers start again;
    // timer_a_on stays, so a flood already started keeps running from zero.
    game.vertical_speed = 0.0f;
    game.timer_a_frames = 0;
    game.timer_b_frames = 0;
    game.timer_b_on = 0;
    restore_checkpoint();
    // A player holding G through the menu can continue without end: the count stops at
    // its limit rather than wrapping to a negative penalty.
    count_up(game.continues);
    game.scene = Play;
}

}  // namespace

void gameover_input() {
    step_menu_cursor(game.gameover_cursor);
    if (!enter_pressed()) return;
    if (game.gameover_cursor == 0) {
        continue_game();
    } else {
        give_up_reset();
    }
}

void gameover_draw() {
    const Color white = make_color(255, 255, 255);
    draw_text(200, 150, "Game Over", white, 0);
    draw_text(280, 240, "コンティニュー", white, 0);
    draw_text(280, 270, "ギブアップ", white, 0);
    draw_text_fmt(320, 340, white, "コンティニュー回数：%d回", game.continues);
    draw_menu_mark(game.gameover_cursor == 0 ? 240 : 270);
}
