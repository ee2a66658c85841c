// The main loop: one pass read top to bottom, from the present of the last frame to the
// keeping of the player's run; the game's pass within it.
#include "shell/main_loop.h"

#include "platform/platform.h"
#include "play/play_frame.h"
#include "screens/gameover.h"
#include "screens/result.h"
#include "screens/title.h"
#include "goals/goals_screen.h"
#include "shell/keeper.h"
#include "shell/overlay.h"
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

// A pass of the game with a script's keys in place of the player's, drawn (the player's
// keys wait untouched).
void scripted_pass(ScriptKeys keys) {
    std::uint8_t table[KEY_COUNT] = {};
    const int pad = set_key_table(keys, table);
    if (clear_frame() != 0) return;
    script_input_begin(false);
    script_input_keys(table, pad);
    run_pass();
    script_input_end();
}

// The picture of the player's last pass drawn again, from the game as it stood before that
// pass and the keys it read (nothing at all before the first); the game stays as it is.
void draw_players_last_pass() {
    GameState before{};
    ScriptKeys keys = 0;
    if (!keeper_last_pass(before, keys)) {
        clear_frame();
        return;
    }
    const GameState now = game;
    game = before;
    scripted_pass(keys);
    game = now;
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
    // 1. Present the last pass's picture (the first present comes before anything is
    //    drawn), then take in the window's events.
    if (present_frame() != 0 || pump_messages() != 0) return false;

    // 2. The goals screen or a watched run, over the paused game: the player's pass runs
    //    only while neither is open.
    const OverlayPass over = overlay_pass();
    switch (over.under) {
        case Under::Nothing: return true;
        case Under::WatchedRun: scripted_pass(over.keys); return true;
        case Under::PlayersScene:
            draw_players_last_pass();
            overlay_draw();
            return true;
        case Under::Game: break;
    }

    // 3. The player's pass, on a cleared frame.
    keeper_before_pass();
    if (clear_frame() != 0) return false;
    run_pass();

    // 4. Its keys noted and the run kept when it reached a goal; the key of the goals screen
    //    under the result screen of the player's own run.
    keeper_after_pass();
    if (keeper_own_result()) goals_hint_draw();
    return true;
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
