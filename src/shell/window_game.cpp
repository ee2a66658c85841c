// The window's record-and-watch glue: a script line becomes a pass's key table and pad bits, a pass's key
// table and pad bits become a recorded line, and the recording is written out whenever
// the scene changes.
#include "shell/window_game.h"

#include <chrono>
#include <cstdio>

#include "sdl/sdl_target.h"
#include "session/run_code.h"
#include "shell/keeper.h"
#include "shell/main_loop.h"
#include "shell/overlay.h"
#include "state/game_state.h"
#include "texts/texts.h"

namespace {

constexpr int EXIT_BAD_USAGE = 2;
constexpr int EXIT_RECORDING_FAILED = 1;

std::int64_t monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int refuse(const std::string& message) {
    std::fprintf(stderr, "tegularis: %s\n", message.c_str());
    return EXIT_BAD_USAGE;
}

// The goals screen's C: the run's code on the clipboard, to paste anywhere.
bool copy_run_code(const Script& run, int) {
    const std::string code = run_code(run);
    return !code.empty() && sdl_copy_text(code);
}

}  // namespace

int WindowGame::prepare(const GameCommand& command) {
    const std::string language =
        command.language.empty() ? choose_language(target_preferred_languages()) : command.language;
    if (!set_text_language(language)) {
        return refuse(concat("--lang ", printable(language), ": no such language (the languages are ",
                             language_names(), ")"));
    }
    if (!command.watch_path.empty()) {
        std::string error;
        Script run;
        if (!read_run_argument(command.watch_path, run, error)) return refuse(error);
        watch(std::move(run));
    }
    if (!command.record_path.empty()) {
        std::string error;
        if (!recorder_.open(command.record_path, command.force, error))
            return refuse(concat("--record ", printable(command.record_path), ": ", error));
    }
    keep_records(command.records_path);
    // The goals screen opens a run's page on the board, the run in its address as its code.
    if (!command.board_url.empty()) overlay_set_board(command.board_url, [](const Script& run) { return run_code(run); });
    return 0;
}

void WindowGame::keep_records(const std::string& records_path) {
    std::string error;
    std::string folder = records_path.empty() ? sdl_data_folder(error) : records_path;
    if (!folder.empty() && keeper_open(folder, error)) {
        overlay_set_share(copy_run_code);
        return;
    }
    std::fprintf(stderr, "tegularis: cannot keep records (%s); the game goes on without them\n", error.c_str());
}

void WindowGame::on_pass(PassInput& input) {
    if (ScriptKeys keys = 0; watched_at_.next(keys)) {
        // The script's keys in place of the player's: only closing the window still counts.
        keeper_mark_watched();
        input.keys.fill(0);
        input.pad = set_key_table(keys, input.keys.data());
    }
    if (recorder_.is_open()) record(input);
}

void WindowGame::record(const PassInput& input) {
    const std::int64_t now = monotonic_ms();
    // The scene the last pass left: a new one is a moment worth keeping at once.
    if (game.scene != last_scene_) {
        recorder_.flush(now);
        last_scene_ = game.scene;
    }
    recorder_.add_pass(script_keys_of(input.keys.data(), input.pad), now);
    if (!recorder_.failure().empty() && !failure_reported_) {
        failure_reported_ = true;
        std::fprintf(stderr, "tegularis: %s; the game goes on without recording\n", recorder_.failure().c_str());
    }
}

int WindowGame::finish() {
    recorder_.close();
    if (recorder_.failure().empty()) return 0;
    if (!failure_reported_) {
        failure_reported_ = true;
        std::fprintf(stderr, "tegularis: %s\n", recorder_.failure().c_str());
    }
    return EXIT_RECORDING_FAILED;
}

int play_game(const GameCommand& command) {
    WindowGame window_game;
    if (const int status = window_game.prepare(command); status != 0) return status;
    sdl_set_pass_filter(&window_game);
    const int status = run_game();
    sdl_set_pass_filter(nullptr);
    const int recording = window_game.finish();
    return status != 0 ? status : recording;
}
