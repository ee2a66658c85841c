// Proving a run: its script's passes played hidden from a fresh game until play ends on a
// goal's result screen.
#include "shell/check_run.h"

#include "platform/platform.h"
#include "shell/main_loop.h"
#include "state/game_state.h"

// Reads the figures straight from the global game, so it must be called while the result still
// stands there; check_run does so before it puts the saved state back.
RunFigures run_figures(std::uint64_t passes) {
    RunFigures f;
    f.goal_id = game.goal_id;
    f.goal_score = game.goal_score;
    f.continues = game.continues;
    f.play_frames = game.play_frames;
    f.total_score = game.total_score;
    f.passes = passes;
    return f;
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
        // Keys are handed over only when a line begins, since all passes of one line hold the same
        // keys.
        if (at.line_began()) script_input_keys(table, set_key_table(keys, table));
        const int before = game.scene;
        run_pass();
        ++passes;
        // Only a pass that goes from Play to Result counts; if the script ends before that,
        // figures stays untouched.
        reached = before == Play && game.scene == Result;
    }
    script_input_end();
    if (reached) figures = run_figures(passes);
    game = saved;
    return reached;
}
