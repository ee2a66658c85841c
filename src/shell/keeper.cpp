// The player's runs noted pass by pass and kept when they reach a goal, the goals screen and
// watching a kept run. A run is kept from the title menu where the player started it when
// replaying that part alone reaches the same result; otherwise from the program's start.
#include "shell/keeper.h"

#include <memory>

#include "goals/goals_screen.h"
#include "platform/platform.h"
#include "platform/record_files.h"
#include "screens/result.h"
#include "shell/main_loop.h"
#include "state/game_state.h"

namespace {

struct Keeper {
    std::unique_ptr<Records> records;
    // Every pass played since the program started, and where the latest visit to the title
    // menu began.
    Script played;
    std::uint64_t passes = 0;
    std::uint64_t title_start = 0;
    bool in_title = false;
    std::uint64_t last_watched = 0;  // passes up to the last one a script played (0: none)
    bool watched_now = false;        // the coming pass is a script's
    int last_scene = Title;
    bool own_result = false;  // the result screen on show is of the player's own run
    Script last_run;          // the player's latest run to a goal that replays alone

    // The goals screen, and a kept run being watched from it.
    bool goals_open = false;
    GoalsScreen goals;
    bool watching = false;
    GameState paused{};  // the game as the player left it
    // The player's last pass, to draw its picture again under the goals screen after watching.
    GameState before_last_pass{};
    ScriptKeys last_pass_keys = 0;
    bool passed = false;
    Script watched;
    ScriptCursor watched_at;
    int esc_held = 0;
    ShareRun share = nullptr;
};

Keeper& keeper() {
    static Keeper state;
    return state;
}

// The keys the game read this pass, as a script line holds them.
ScriptKeys pass_keys() {
    char keys[KEY_COUNT] = {};
    read_all_keys(keys);
    std::uint8_t table[KEY_COUNT] = {};
    for (int k = 0; k < KEY_COUNT; ++k) table[k] = keys[k] != 0 ? 1 : 0;
    return script_keys_of(table, read_pad(PAD_KEYBOARD_AND_PAD1));
}

RunFigures figures_now(std::uint64_t passes) {
    RunFigures f;
    f.goal_id = game.goal_id;
    f.goal_score = game.goal_score;
    f.continues = game.continues;
    f.play_frames = game.play_frames;
    f.total_score = game.total_score;
    f.passes = passes;
    return f;
}

// The player's run reached a goal this pass: keep it, from the latest title menu when that
// part alone gives the same result, else from the program's start (never with a script's
// passes in it).
bool keep_run_from(std::uint64_t start) {
    Keeper& k = keeper();
    const Script run = script_from_pass(k.played, start);
    const RunFigures live = figures_now(k.passes - start);
    RunFigures replayed;
    if (!check_run(run, replayed) || !(replayed == live)) return false;
    k.records->keep(run, live, today_date());
    k.last_run = run;
    return true;
}

void keep_run() {
    Keeper& k = keeper();
    k.last_run = Script{};
    if (k.last_watched > k.title_start) return;  // a script played part of this game
    if (keep_run_from(k.title_start)) return;
    if (k.title_start != 0 && k.last_watched == 0) keep_run_from(0);
}

// After the game's pass: note its keys, and keep the run when it reached a goal.
void note_pass() {
    Keeper& k = keeper();
    const int before = k.last_scene;  // the scene this pass began in
    k.last_scene = game.scene;
    if (before == Title && !k.in_title) k.title_start = k.passes;
    k.in_title = before == Title;
    k.last_pass_keys = pass_keys();
    append_passes(k.played, ScriptLine{1, k.last_pass_keys});
    ++k.passes;
    if (k.watched_now) k.last_watched = k.passes;
    k.watched_now = false;
    // The hint to the goals screen shows on the result screen of the player's own run.
    k.own_result = game.scene == Result && (before == Result ? k.own_result : k.last_watched <= k.title_start);
    if (before == Play && game.scene == Result) keep_run();
}

void start_watching(const KeptRun& run) {
    Keeper& k = keeper();
    k.paused = game;
    game = initial_game_state();
    k.watched = run.script;
    k.watched_at = ScriptCursor(k.watched);
    k.watching = true;
    k.goals_open = false;
    k.esc_held = is_key_down(KEY_ESC) != 0 ? 2 : 0;
    release_held_keys();
}

// One pass of the watched game with `keys` held, drawn.
void watched_game_pass(ScriptKeys keys) {
    std::uint8_t table[KEY_COUNT] = {};
    const int pad = set_key_table(keys, table);
    if (clear_frame() != 0) return;
    script_input_begin(false);
    script_input_keys(table, pad);
    run_pass();
    script_input_end();
}

// Back to the goals screen, over the picture of the player's last pass drawn again from the
// game as it stood before that pass (nothing at all before the first).
void stop_watching() {
    Keeper& k = keeper();
    if (k.passed) {
        game = k.before_last_pass;
        watched_game_pass(k.last_pass_keys);
    } else {
        clear_frame();
    }
    game = k.paused;
    k.watching = false;
    k.goals_open = true;
    goals_screen_open(k.goals);
    goals_screen_draw(k.goals, *k.records);
    release_held_keys();
}

// A pass of a watched run: the run's keys while it lasts; once it ends on its result
// screen, that screen as the game draws it from the next pass on, with no key held, until
// the player is done with it. Esc ends it at any time.
void watching_pass() {
    Keeper& k = keeper();
    const bool esc = is_key_down(KEY_ESC) != 0;
    k.esc_held = esc ? (k.esc_held < 2 ? k.esc_held + 1 : 2) : 0;
    if (k.esc_held == 1) {
        stop_watching();
        return;
    }
    ScriptKeys keys = 0;
    if (game.scene != Result && k.watched_at.next(keys)) {
        watched_game_pass(keys);
        return;
    }
    // It stays until Enter, Esc or Tab.
    if (is_key_down(KEY_ENTER) != 0 || is_key_down(KEY_TAB) != 0) {
        stop_watching();
    } else if (game.scene == Result) {
        watched_game_pass(0);
    }
}

void goals_pass() {
    Keeper& k = keeper();
    switch (goals_screen_input(k.goals, *k.records)) {
        case GoalsAction::Close:
            k.goals_open = false;
            release_held_keys();
            return;
        case GoalsAction::Watch:
            if (const KeptRun* run = goals_screen_run(k.goals, *k.records)) {
                start_watching(*run);
                return;
            }
            break;
        case GoalsAction::Copy:
            if (const KeptRun* run = goals_screen_run(k.goals, *k.records); run != nullptr && k.share != nullptr &&
                                                                            k.share(run->script, run->figures.goal_id))
                k.goals.copied = COPIED_NOTE_PASSES;
            break;
        case GoalsAction::Stay: break;
    }
    goals_screen_draw(k.goals, *k.records);
}

}  // namespace

bool keeper_open(const std::string& folder, std::string& error) {
    Keeper& k = keeper();
    k = Keeper{};
    if (!record_files_open(folder, error)) return false;
    k.records = std::make_unique<Records>(check_run);
    k.records->refresh();
    return true;
}

void keeper_close() { keeper() = Keeper{}; }

const Records* keeper_records() { return keeper().records.get(); }

void keeper_mark_watched() { keeper().watched_now = true; }
void keeper_set_share(ShareRun share) { keeper().share = share; }
bool keeper_goals_open() { return keeper().goals_open; }

const Script* keeper_result_run() {
    const Keeper& k = keeper();
    return k.own_result && !k.last_run.lines.empty() ? &k.last_run : nullptr;
}

void keeper_open_goals() {
    Keeper& k = keeper();
    if (k.records == nullptr || k.goals_open || k.watching) return;
    k.records->refresh();
    k.goals_open = true;
    goals_screen_open(k.goals);
}

bool check_run(const Script& script, RunFigures& figures) {
    const GameState saved = game;
    game = initial_game_state();
    script_input_begin(true);
    std::uint8_t table[KEY_COUNT] = {};
    ScriptCursor at(script);
    ScriptKeys keys = 0;
    std::uint64_t passes = 0;
    bool reached = false;
    while (!reached && at.next(keys)) {
        if (at.line_began()) script_input_keys(table, set_key_table(keys, table));
        const int before = game.scene;
        run_pass();
        ++passes;
        reached = before == Play && game.scene == Result;
    }
    script_input_end();
    if (reached) figures = figures_now(passes);
    game = saved;
    return reached;
}

bool keeper_pass() {
    Keeper& k = keeper();
    if (k.records != nullptr) {
        if (k.watching) {
            watching_pass();
            return true;
        }
        if (!k.goals_open && is_key_down(KEY_TAB) != 0) {
            keeper_open_goals();
            goals_screen_draw(k.goals, *k.records);
            return true;
        }
        if (k.goals_open) {
            goals_pass();
            return true;
        }
    }
    if (k.records != nullptr) k.before_last_pass = game;
    if (clear_frame() != 0) return false;
    run_pass();
    if (k.records == nullptr) return true;
    k.passed = true;
    note_pass();
    if (k.own_result) goals_hint_draw();
    return true;
}
