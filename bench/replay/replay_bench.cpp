// Speed of the replay tool: a recorded route played over and over (each goal sends the
// game back to the title and the next Enter starts it again) for at least a million
// passes, run as tegularis-replay --quiet runs it; then the full trace, for comparison.
//
// Usage: replay_bench [ROUTE [PASSES]]   (default: routes/goal-08.txt, 1200000)
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "replay/replay_run.h"
#include "session/script.h"
#include "state/game_state.h"

namespace {

constexpr std::uint64_t DEFAULT_PASSES = 1200000;
constexpr std::uint64_t TRACE_PASSES = 100000;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts the passes spent in each scene, outside the timed runs.
class SceneCounter : public ReplayDriver {
public:
    using ReplayDriver::ReplayDriver;
    std::uint64_t in_scene[6] = {};
    void on_present() override { ++in_scene[game.scene]; }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string route = argc > 1 ? argv[1] : ROUTES_DIR "/goal-08.txt";
    const std::uint64_t wanted = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : DEFAULT_PASSES;

    std::string text;
    ScriptError error;
    if (!read_script_file(route, text, error)) {
        std::fprintf(stderr, "replay_bench: %s: %s\n", route.c_str(), error.message.c_str());
        return 1;
    }
    // After the goal, Enter on the result screen returns to the title; the key is let go
    // so that the route's own Enter starts the next game.
    const std::string lap = text + "\nenter\n.\n";
    Script one;
    if (!parse_script(lap, one, error)) {
        std::fprintf(stderr, "replay_bench: %s:%" PRIu64 ": %s\n", route.c_str(), error.line, error.message.c_str());
        return 1;
    }
    std::string long_text;
    std::uint64_t laps = 0;
    while (laps * one.passes() < wanted) {
        long_text += lap;
        ++laps;
    }

    const auto parse_start = std::chrono::steady_clock::now();
    Script script;
    parse_script(long_text, script, error);
    const double parse_seconds = seconds_since(parse_start);
    const std::uint64_t passes = script.passes();

    std::string last;
    ReplayOptions quiet;
    quiet.quiet = true;
    game = initial_game_state();
    ReplayDriver driver(script, quiet, [&](std::string_view line) { last = line; });
    const auto run_start = std::chrono::steady_clock::now();
    run_replay(driver, quiet);
    const double run_seconds = seconds_since(run_start);

    game = initial_game_state();
    SceneCounter counter(script, quiet, [](std::string_view) {});
    run_replay(counter, quiet);

    Script short_script;
    for (const ScriptLine& line : script.lines) {
        if (short_script.passes() >= TRACE_PASSES) break;
        short_script.lines.push_back(line);
    }
    std::uint64_t bytes = 0;
    ReplayOptions full;
    game = initial_game_state();
    ReplayDriver tracer(short_script, full, [&](std::string_view line) { bytes += line.size() + 1; });
    const auto trace_start = std::chrono::steady_clock::now();
    run_replay(tracer, full);
    const double trace_seconds = seconds_since(trace_start);

    std::printf("replay_bench: %s, %" PRIu64 " laps, %" PRIu64 " passes (%.1f%% in play)\n", route.c_str(), laps,
                passes, 100.0 * static_cast<double>(counter.in_scene[Play]) / static_cast<double>(passes));
    std::printf("  --quiet run:  %.3f s, %.0f passes per second\n", run_seconds,
                static_cast<double>(passes) / run_seconds);
    std::printf("  script parse: %.3f s for %zu lines\n", parse_seconds, script.lines.size());
    std::printf("  full trace:   %" PRIu64 " passes in %.3f s, %.0f lines per second, %.1f MB\n",
                short_script.passes(), trace_seconds, static_cast<double>(short_script.passes()) / trace_seconds,
                static_cast<double>(bytes) / 1e6);
    std::printf("  last line: %.120s...\n", last.c_str());
    return 0;
}
