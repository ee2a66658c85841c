// Runs the game's real main loop over the headless platform, one script line per pass,
// and hands the trace lines to a sink. Used by the replay tool, its tests and benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/headless.h"
#include "session/script.h"

struct ReplayOptions {
    bool draw = false;   // lines carry the pass's drawing calls
    bool quiet = false;  // only the line of the last pass
};

// Receives each trace line, without its line end.
using TraceSink = std::function<void(std::string_view line)>;

// Feeds the script to pump_messages pass by pass and prints at each present.
class ReplayDriver : public HeadlessDriver {
public:
    // `first_pass` numbers the first pass of the script (a run resumed from a snapshot
    // goes on counting where the first run stood).
    ReplayDriver(const Script& script, ReplayOptions options, TraceSink sink,
                 std::uint64_t first_pass = 1);

    bool next_pass(HeadlessInput& input) override;
    void on_present() override;
    // After the main loop: prints what the loop did not present (the last pass with
    // --quiet; the pass in which the result screen quit the game).
    void finish();

    // Passes begun so far, counted from first_pass - 1.
    std::uint64_t pass() const { return pass_; }

private:
    void print();

    ScriptCursor cursor_;
    ReplayOptions options_;
    TraceSink sink_;
    std::uint64_t pass_;
    std::uint64_t printed_;  // the pass whose line was printed last
    std::string buffer_;
};

// The input of a pass holding `keys` (ScriptKey bits): key table entries and pad bits.
void set_script_keys(HeadlessInput& input, ScriptKeys keys);

// Runs the game from the current `game` (set it up first) through the whole script with
// `driver`, over a fresh headless platform. Returns run_game's exit status.
int run_replay(ReplayDriver& driver, ReplayOptions options);
