// The game in a browser: the same start, passes and end as the native loop, but the page's
// animation frames drive the passes (one pass per frame, never blocking). In play a frame
// that comes less than 16 ms after the last play frame's clock runs no pass, so play is
// never faster than on the desktop, on any display rate; the wait costs nothing.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/platform.h"
#include "play/play_frame.h"
#include "shell/game_state.h"
#include "shell/main_loop.h"

namespace {

unsigned passes = 0;

void end_game() {
    emscripten_cancel_main_loop();
    game_end();
    EM_ASM({ if (Module.onGameEnd) Module.onGameEnd(); });
}

void animation_frame() {
    if (emscripten_get_visibility_status(nullptr) == EMSCRIPTEN_RESULT_SUCCESS) {
        EmscriptenVisibilityChangeEvent visibility;
        if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden) return;
    }
    if (game.scene == Play && elapsed_ms(game.frame_clock, now_ms()) < MIN_FRAME_MS) return;
    // The page may look at each pass before it runs (its checks feed keys here, through
    // the page's own key path, and may hold the game) and after (how long it took).
    if (EM_ASM_INT({ return Module.beforePass ? (Module.beforePass($0) ? 1 : 0) : 1; }, passes + 1) == 0) return;
    ++passes;
    const double start = emscripten_get_now();
    const bool going_on = game_pass();
    const double took = emscripten_get_now() - start;
    EM_ASM({ if (Module.afterPass) Module.afterPass($0, $1); }, passes, took);
    if (!going_on) end_game();
}

}  // namespace

// For the page's checks: where the game stands.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned tegularis_passes() { return passes; }
extern "C" EMSCRIPTEN_KEEPALIVE int tegularis_scene() { return game.scene; }
extern "C" EMSCRIPTEN_KEEPALIVE int tegularis_room() { return game.room; }
extern "C" EMSCRIPTEN_KEEPALIVE int tegularis_goal() { return game.goal_id; }
extern "C" EMSCRIPTEN_KEEPALIVE int tegularis_total_score() { return game.total_score; }
extern "C" EMSCRIPTEN_KEEPALIVE int tegularis_title_cursor() { return game.title_cursor; }
extern "C" EMSCRIPTEN_KEEPALIVE float tegularis_player_x() { return game.player_x; }

int main() {
    if (!game_start()) {
        EM_ASM({ if (Module.onStartFailed) Module.onStartFailed(); });
        return 1;
    }
    EM_ASM({ if (Module.onStarted) Module.onStarted(); });
    // 0 frames per second: the browser's animation frames; the runtime stays alive.
    emscripten_set_main_loop(animation_frame, 0, false);
    return 0;
}
