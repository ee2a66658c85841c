// The main loop: pump, clear, count keys, input step, drawing step, present.
#include "shell/main_loop.h"

#include "platform/platform.h"
#include "play/play_frame.h"
#include "screens/gameover.h"
#include "screens/result.h"
#include "screens/title.h"
#include "shell/keeper.h"
#include "state/game_state.h"

namespace {

void count_keys() {
    char keys[KEY_COUNT] = {};
    read_all_keys(keys);
    // Without branches, so that the compiler counts many keys at once. A key held for years
    // would overflow; it stops counting instead (it stays held).
    for (int k = 0; k < KEY_COUNT; ++k) {
        const std::int32_t frames = game.key_frames[k];
        const std::int32_t next = frames + (frames < INT32_MAX ? 1 : 0);
        game.key_frames[k] = keys[k] == 0 ? 0 : next;
    }
}

void input_step() {
    switch (game.scene) {
        case Title: title_input(); break;
        case Play: play_frame(); break;
        case Controls: controls_input(); break;
        case GameOver: gameover_input(); break;
        case Result: result_input(); break;
        default: break;  // a value without a scene runs nothing
    }
}

void drawing_step() {
    switch (game.scene) {
        case Title: title_draw(); break;
        case Controls: controls_draw(); break;
        case GameOver: gameover_draw(); break;
        case Result: result_draw(); break;
        default: break;  // Play draws inside play_frame
    }
}

}  // namespace

void run_pass() {
    count_keys();
    input_step();
    drawing_step();  // reads scene again: a scene entered this pass draws this pass
}

bool game_start() {
    set_windowed(1);
    if (platform_start() != 0) {
        platform_end();
        return false;
    }
    draw_to_back_buffer(BACK_BUFFER);
    set_window_title("TEGULARIS");
    return true;
}

bool game_pass() {
    // The first present comes before anything is drawn.
    if (present_frame() != 0 || pump_messages() != 0) return false;
    return keeper_pass();
}

int game_end() {
    platform_end();
    return 0;
}

int run_game() {
    if (!game_start()) return 1;
    while (game_pass()) {
    }
    return game_end();
}
