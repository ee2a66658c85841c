// The title menu and the controls screen.
#include "screens/title.h"

#include "platform/platform.h"
#include "screens/menu.h"
#include "state/game_state.h"

namespace {
constexpr int TITLE_FONT_SIZE = 40;
constexpr int TEXT_FONT_SIZE = 16;
}  // namespace

void title_input() {
    step_menu_cursor(game.title_cursor);
    if (enter_pressed()) {
        if (game.title_cursor == 0) game.scene = Play;
        if (game.title_cursor == 1) game.scene = Controls;
    }
}

void title_draw() {
    const Color white = make_color(255, 255, 255);
    set_font_size(TITLE_FONT_SIZE);
    draw_text(200, 150, "TEGULARIS", white, 0);
    set_font_size(TEXT_FONT_SIZE);
    draw_text(280, 240, "ゲーム", white, 0);
    draw_text(280, 270, "操作説明", white, 0);
    draw_menu_mark(game.title_cursor == 0 ? 240 : 270);
}

void controls_input() {
    if (is_key_down(KEY_ESC)) game.scene = Title;
}

void controls_draw() {
    const Color white = make_color(255, 255, 255);
    draw_text_fmt(280, 40, white, "操作方法");
    // TRANSLATORS: {Z}, {X} and {G} show the label the player's keyboard prints on the
    // key in that letter's place (W on a French keyboard's Z, for one).
    draw_text_fmt(160, 120, white, "Zキー：ジャンプ");
    draw_text_fmt(160, 160, white, "Xキー：能力抽出");
    draw_text_fmt(160, 200, white, "Gキー：自害");
    draw_text_fmt(160, 240, white, "←・→キー：左右の移動");
    draw_text_fmt(160, 280, white, "↑・↓キー：選択肢の選択");
    draw_text_fmt(160, 320, white, "Enterキー：選択の決定");
    draw_text_fmt(160, 380, white, "Escキーを押すとメニュー画面に戻ります。");
}
