// The game in a browser: the same start, passes and end as the native loop, but the
// browser's animation frames drive the passes (one pass per frame, never blocking). In play
// a frame that comes less than 16 ms after the last play frame's clock runs no pass, so play
// is never faster than on the desktop, on any display rate; the wait costs nothing. The
// game runs in a worker of the page's or on the page itself: either way the page hands it
// the keys, the focus, whether the page is hidden and (in a worker, which cannot see pads)
// the pad, through the calls below.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string_view>

#include "platform/platform.h"
#include "play/play_frame.h"
#include "sdl/sdl_platform.h"
#include "sdl/sdl_target_web.h"
#include "session/run_code.h"
#include "shell/board_link.h"
#include "shell/keeper.h"
#include "shell/main_loop.h"
#include "shell/overlay.h"
#include "shell/window_game.h"
#include "state/game_state.h"
#include "texts/texts.h"

namespace {

// Where the page puts the player's records (from its store) before the game starts.
constexpr const char* RECORDS_FOLDER = "/records";

unsigned passes = 0;
bool started = false;
WindowGame window_game;  // a link's run, watched before the player takes over

// The goals screen asks to share a kept run: the page makes its link (true once handed over).
bool share_run(const Script& run, int goal_id) {
    const std::string code = run_code(run);
    if (code.empty()) return false;
    return EM_ASM_INT({
        if (!Module.shareRun) return 0;
        Module.shareRun(UTF8ToString($0), $1);
        return 1;
    }, code.c_str(), goal_id) != 0;
}

// What the page's Share button offers, told when it changes: the code of the player's run
// whose result screen is on show ("" on any other screen), and whether the goals screen is
// open (where the button shares the run under the cursor).
bool told_goals_open = false;
const Script* told_result_run = nullptr;
void tell_shareable() {
    const bool goals_open = overlay_goals_open();
    if (goals_open != told_goals_open) {
        told_goals_open = goals_open;
        EM_ASM({ if (Module.onGoalsOpen) Module.onGoalsOpen($0 !== 0); }, goals_open ? 1 : 0);
    }
    const Script* run = keeper_result_run();
    if (run != told_result_run) {
        told_result_run = run;
        const std::string code = run != nullptr ? run_code(*run) : "";
        EM_ASM({ if (Module.onResultCode) Module.onResultCode(UTF8ToString($0)); }, code.c_str());
    }
}

// Whether the page's font is in the file system: 1 yes, 0 not yet, -1 it failed to load
// (the page says so). A host without the question has it there before the game runs.
int font_state() {
    return EM_ASM_INT({ return Module.fontState === undefined ? 1 : Module.fontState(); });
}

// A frame before the game runs: the game starts in the first that finds its font there
// (its first pass runs in the next). False ends the frames: the game cannot start.
bool wait_for_font() {
    const int font = font_state();
    if (font == 0) return true;
    if (font > 0 && game_start()) {
        started = true;
        EM_ASM({ if (Module.onStarted) Module.onStarted(); });
        return true;
    }
    // A font that did not load: the page has said so already.
    if (font > 0) EM_ASM({ if (Module.onStartFailed) Module.onStartFailed(); });
    return false;
}

void end_game() {
    game_end();
    EM_ASM({ if (Module.onGameEnd) Module.onGameEnd(); });
}

// One animation frame; `time` is the frame's own time. False ends the frames.
EM_BOOL animation_frame(double time, void*) {
    web_begin_frame(time);
    if (EM_ASM_INT({ return Module.pageHidden ? 1 : 0; }) != 0) return EM_TRUE;
    if (!started) return wait_for_font() ? EM_TRUE : EM_FALSE;
    if (game.scene == Play && elapsed_ms(game.frame_clock, now_ms()) < MIN_FRAME_MS) return EM_TRUE;
    // The page may look at each pass before it runs (its checks feed keys here, through
    // the page's own key path, and may hold the game) and after (how long it took).
    if (EM_ASM_INT({ return Module.beforePass ? (Module.beforePass($0) ? 1 : 0) : 1; }, passes + 1) == 0) return EM_TRUE;
    ++passes;
    const double start = emscripten_get_now();
    const bool going_on = game_pass();
    const double took = emscripten_get_now() - start;
    EM_ASM({ if (Module.afterPass) Module.afterPass($0, $1); }, passes, took);
    tell_shareable();
    // The second pass presents the first picture: the page's loading bar gives way to it.
    if (passes == 2) EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    if (going_on) return EM_TRUE;
    end_game();
    return EM_FALSE;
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
extern "C" EMSCRIPTEN_KEEPALIVE float tegularis_player_y() { return game.player_y; }
extern "C" EMSCRIPTEN_KEEPALIVE int tegularis_goals_open() { return overlay_goals_open() ? 1 : 0; }
// The device the texts name: 0 the keys, 1 a pad, 2 the touch buttons.
extern "C" EMSCRIPTEN_KEEPALIVE int tegularis_prompt_device() { return static_cast<int>(prompt_device()); }

// The page's goals button: how many goals are found, and the screen opened as Tab opens it;
// `touch` 1 when a finger tapped the button, so the screen's hints name the touch buttons.
extern "C" EMSCRIPTEN_KEEPALIVE int tegularis_goals_found() {
    const Records* records = keeper_records();
    return records != nullptr ? records->found() : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE void tegularis_open_goals(int touch) {
    if (touch != 0) set_prompt_device(PromptDevice::Touch);
    overlay_open_goals();
}

// The page's language button: the texts of the next frame on are drawn in `code` ("ja",
// "en"); an unknown code changes nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void tegularis_set_language(const char* code) {
    if (code != nullptr) set_text_language(code);
}
// The label the player's keyboard layout prints on the key at `code`'s place ("KeyZ",
// "KeyX", "KeyG"), as the browser reports it, for the translations that name those keys.
extern "C" EMSCRIPTEN_KEEPALIVE void tegularis_set_key_label(const char* code, const char* label) {
    if (code == nullptr || label == nullptr) return;
    const std::string_view place = code;
    if (place == "KeyZ" || place == "KeyX" || place == "KeyG") set_key_label(place[3], label);
}

// A key of the player's going down or up, by its place on the keyboard (SDL's scan code,
// which the page gives for KeyboardEvent.code); `touch` 1 when a touch button sent it.
extern "C" EMSCRIPTEN_KEEPALIVE void tegularis_key(int scancode, int down, int touch) {
    web_key(scancode, down != 0, touch != 0);
}
// The page gaining or losing the player's focus (a lost focus lets go of every key).
extern "C" EMSCRIPTEN_KEEPALIVE void tegularis_focus(int focused) { web_focus(focused != 0); }
// The first pad as the page sees it, for a game in a worker: `buttons` has bit i set while
// button i of the standard layout is pressed, `x` and `y` are its left stick (-1 to 1);
// plugged 0 when no pad is there.
extern "C" EMSCRIPTEN_KEEPALIVE void tegularis_pad(int plugged, unsigned buttons, double x, double y) {
    web_set_pad(plugged != 0, buttons, x, y);
}

// The page passes the language it chose as `--lang CODE`, and a link's run as `--watch CODE`:
// a code that cannot be read is said in one sentence beside the picture, and the game plays.
// `--board URL` names a board: the goals screen's B then asks the page (Module.openUrl) to
// open the board's page for the run under its cursor; an address that will not do is said
// on the console, and the game names no board.
// `--controls touch`: the page's only pointer is a finger, so the texts name the touch
// buttons until the player uses something else.
int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--lang") set_text_language(argv[i + 1]);
        if (option == "--controls" && std::string_view(argv[i + 1]) == "touch") set_prompt_device(PromptDevice::Touch);
        if (option == "--board") {
            if (const std::string problem = board_url_problem(argv[i + 1]); problem.empty()) {
                overlay_set_board(argv[i + 1], [](const Script& run) { return run_code(run); });
            } else {
                EM_ASM({ console.error('tegularis: --board: ' + UTF8ToString($0)); }, problem.c_str());
            }
        }
        if (option == "--watch") {
            // Always a code (or a whole link): the page has no files to name.
            Script run;
            std::string text, error;
            if (decode_run_code(argv[i + 1], text, error, &run)) {
                window_game.watch(std::move(run));
            } else {
                EM_ASM({ if (Module.onBadRun) Module.onBadRun(UTF8ToString($0)); }, error.c_str());
            }
        }
    }
    if (std::string error; !keeper_open(RECORDS_FOLDER, error)) {
        EM_ASM({ console.error('tegularis: cannot keep records (' + UTF8ToString($0) + ')'); }, error.c_str());
    }
    overlay_set_share(share_run);
    sdl_set_pass_filter(&window_game);
    // The canvas is there at once: the window opens (and the drawing path warms up) while
    // the font is still on its way; the game starts in the first frame that finds the font.
    if (sdl_open_window_ahead() != 0) {
        EM_ASM({ if (Module.onStartFailed) Module.onStartFailed(); });
        return 1;
    }
    // The browser's animation frames run the game from here on; the runtime stays alive.
    emscripten_request_animation_frame_loop(animation_frame, nullptr);
    return 0;
}
