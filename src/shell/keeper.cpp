// Keeping the player's runs: every pass noted, and a run that reaches a goal kept from the
// title menu where the player started it when replaying that part alone reaches the same
// result; otherwise from the program's start.
#include "shell/keeper.h"

#include <memory>

#include "files/record_files.h"
#include "platform/platform.h"
#include "shell/check_run.h"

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
    // The player's last pass.
    GameState before_last_pass{};
    ScriptKeys last_pass_keys = 0;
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

// The player's run reached a goal this pass: keep it from pass `start` when that part alone
// replays to the same result.
bool keep_run_from(std::uint64_t start) {
    Keeper& k = keeper();
    const Script run = script_from_pass(k.played, start);
    const RunFigures live = run_figures(k.passes - start);
    RunFigures replayed;
    if (!check_run(run, replayed) || !(replayed == live)) return false;
    k.records->keep(run, live, today_date());
    k.last_run = run;
    return true;
}

// From the latest title menu, else from the program's start; never with a script's passes
// in it.
void keep_run() {
    Keeper& k = keeper();
    k.last_run = Script{};
    if (k.last_watched > k.title_start) return;  // a script played part of this game
    if (keep_run_from(k.title_start)) return;
    if (k.title_start != 0 && k.last_watched == 0) keep_run_from(0);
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

void keeper_refresh_records() {
    if (Records* records = keeper().records.get()) records->refresh();
}

void keeper_mark_watched() { keeper().watched_now = true; }

void keeper_before_pass() {
    Keeper& k = keeper();
    if (k.records != nullptr) k.before_last_pass = game;
}

void keeper_after_pass() {
    Keeper& k = keeper();
    if (k.records == nullptr) return;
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

bool keeper_last_pass(GameState& before, ScriptKeys& keys) {
    const Keeper& k = keeper();
    if (k.passes == 0) return false;
    before = k.before_last_pass;
    keys = k.last_pass_keys;
    return true;
}

bool keeper_own_result() { return keeper().own_result; }

const Script* keeper_result_run() {
    const Keeper& k = keeper();
    return k.own_result && !k.last_run.lines.empty() ? &k.last_run : nullptr;
}
