// The replay driver: script lines become the keys of main-loop passes, and each present
// becomes a trace line. Nothing is formatted unless a line is printed.
#include "replay/replay_run.h"

#include "replay/trace.h"
#include "state/game_state.h"
#include "shell/main_loop.h"

ReplayDriver::ReplayDriver(const Script& script, ReplayOptions options, TraceSink sink,
                           std::uint64_t first_pass)
    : cursor_(script),
      options_(options),
      sink_(std::move(sink)),
      pass_(first_pass - 1),
      printed_(first_pass - 1) {}

bool ReplayDriver::next_pass(HeadlessInput& input) {
    ScriptKeys keys = 0;
    if (!cursor_.next(keys)) return false;  // the window closes
    // The input stays as it was while the line lasts.
    if (cursor_.line_began()) set_script_keys(input, keys);
    ++pass_;
    return true;
}

void ReplayDriver::on_present() {
    if (!options_.quiet) print();
}

void ReplayDriver::finish() {
    if (pass_ != printed_) print();
}

void ReplayDriver::print() {
    buffer_.clear();
    append_trace_line(buffer_, pass_, game, options_.draw ? &headless_draws() : nullptr);
    printed_ = pass_;
    sink_(buffer_);
}

void set_script_keys(HeadlessInput& input, ScriptKeys keys) { input.pad = set_key_table(keys, input.keys.data()); }

int run_replay(ReplayDriver& driver, ReplayOptions options) {
    headless_reset();
    headless_set_driver(&driver);
    headless_record_draws(options.draw);
    const int status = run_game();
    driver.finish();
    headless_set_driver(nullptr);
    return status;
}
