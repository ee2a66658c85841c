// The goals screen and watching a kept run from it: the game as the player left it is kept
// aside while the watched run plays in its place, and put back when watching ends.
#include "shell/overlay.h"

#include "goals/goals_screen.h"
#include "platform/platform.h"
#include "shell/board_link.h"
#include "shell/keeper.h"
#include "state/game_state.h"

namespace {

struct Overlay {
    bool goals_open = false;
    GoalsScreen goals;
    bool watching = false;
    GameState paused{};  // the game as the player left it
    Script watched;
    ScriptCursor watched_at;
    int esc_held = 0;
    ShareRun share = nullptr;
    std::string board;  // empty: none named
    RunCodeOf code_of = nullptr;
};

Overlay& overlay() {
    static Overlay state;
    return state;
}

void open_goals() {
    Overlay& o = overlay();
    keeper_refresh_records();
    o.goals_open = true;
    o.goals.board = !o.board.empty();
    goals_screen_open(o.goals);
}

// The board's page for the run, in the browser: whether it was asked for.
bool open_board_page(const KeptRun& run) {
    const Overlay& o = overlay();
    const std::string code = o.code_of != nullptr ? o.code_of(run.script) : "";
    if (code.empty()) return false;
    return open_url(board_page_address(o.board, code, run.figures.goal_id).c_str()) == 0;
}

void start_watching(const KeptRun& run) {
    Overlay& o = overlay();
    o.paused = game;
    game = initial_game_state();
    o.watched = run.script;
    o.watched_at = ScriptCursor(o.watched);
    o.watching = true;
    o.goals_open = false;
    o.esc_held = is_key_down(KEY_ESC) != 0 ? 2 : 0;
    release_held_keys();
}

// Back to the goals screen, with the game as the player left it.
OverlayPass stop_watching() {
    Overlay& o = overlay();
    game = o.paused;
    o.watching = false;
    open_goals();
    release_held_keys();
    return {Under::PlayersScene};
}

// A pass of a watched run: the run's keys while it lasts; once it ends on its result
// screen, that screen as the game draws it from the next pass on, with no key held, until
// the player is done with it. Esc ends it at any time.
OverlayPass watching_pass() {
    Overlay& o = overlay();
    const bool esc = is_key_down(KEY_ESC) != 0;
    o.esc_held = esc ? (o.esc_held < 2 ? o.esc_held + 1 : 2) : 0;
    if (o.esc_held == 1) return stop_watching();
    ScriptKeys keys = 0;
    if (game.scene != Result && o.watched_at.next(keys)) return {Under::WatchedRun, keys};
    // It stays until Enter, Esc or Tab.
    if (is_key_down(KEY_ENTER) != 0 || is_key_down(KEY_TAB) != 0) return stop_watching();
    return {game.scene == Result ? Under::WatchedRun : Under::Nothing};
}

OverlayPass goals_pass() {
    Overlay& o = overlay();
    const Records& records = *keeper_records();
    switch (goals_screen_input(o.goals, records)) {
        case GoalsAction::Close:
            o.goals_open = false;
            release_held_keys();
            return {Under::Nothing};
        case GoalsAction::Watch:
            if (const KeptRun* run = goals_screen_run(o.goals, records)) {
                start_watching(*run);
                return {Under::Nothing};
            }
            break;
        case GoalsAction::Copy:
            if (const KeptRun* run = goals_screen_run(o.goals, records);
                run != nullptr && o.share != nullptr && o.share(run->script, run->figures.goal_id))
                o.goals.copied = COPIED_NOTE_PASSES;
            break;
        case GoalsAction::Board:
            if (const KeptRun* run = goals_screen_run(o.goals, records); run != nullptr && !o.board.empty()) {
                o.goals.open_failed = !open_board_page(*run);
                o.goals.opened = COPIED_NOTE_PASSES;
            }
            break;
        case GoalsAction::Stay: break;
    }
    overlay_draw();
    return {Under::Nothing};
}

}  // namespace

OverlayPass overlay_pass() {
    Overlay& o = overlay();
    if (keeper_records() == nullptr) return {Under::Game};
    if (o.watching) return watching_pass();
    if (!o.goals_open && is_key_down(KEY_TAB) != 0) {
        open_goals();
        overlay_draw();
        return {Under::Nothing};
    }
    if (o.goals_open) return goals_pass();
    return {Under::Game};
}

void overlay_draw() {
    if (const Records* records = keeper_records()) goals_screen_draw(overlay().goals, *records);
}

void overlay_set_share(ShareRun share) { overlay().share = share; }
void overlay_set_board(const std::string& board, RunCodeOf code_of) {
    Overlay& o = overlay();
    o.board = board;
    o.code_of = code_of;
}
bool overlay_goals_open() { return overlay().goals_open; }
void overlay_close() { overlay() = Overlay{}; }

void overlay_open_goals() {
    const Overlay& o = overlay();
    if (keeper_records() == nullptr || o.goals_open || o.watching) return;
    open_goals();
}
