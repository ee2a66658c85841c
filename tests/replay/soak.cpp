// Soak test of the game through the replay driver: random game-like scripts from random
// starts (any room, ability, position, timers, checkpoint), run under the sanitizers. After
// every pass every variable must still hold a value the game can give it.
//
// Usage: replay_soak [SEED [RUNS]]. A finding prints the start and saves the script.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "json_reader.h"
#include "replay/replay_run.h"
#include "session/script.h"
#include "replay/settings.h"
#include "state/game_state.h"

namespace {

constexpr std::uint64_t DEFAULT_SEED = 20261215;
constexpr int DEFAULT_RUNS = 500;
constexpr int PASSES_PER_RUN = 1000;  // about

const int ENTRY_CODES[] = {0,    1,    10,   12,   13,   15,    21,    23,    31,    32,    35,
                           38,   46,   53,   57,   59,   64,    68,    83,    86,    95,    106,
                           109,  116,  140,  150,  241,  242,   421,   422,   610,   611,   910,
                           1112, 1211, 12131, 12132, 13121, 13122, 13141, 13142, 14131, 14132};

// splitmix64: small, seedable, the same on every machine.
struct Rng {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // A float on a quarter-pixel grid, as positions often are, or with any fraction.
    std::string position(int lo, int hi) {
        if (chance(50)) return std::to_string(between(lo * 4, hi * 4) / 4.0);
        return std::to_string(between(lo, hi)) + "." + std::to_string(below(1000000));
    }
};

std::vector<std::string> random_start(Rng& rng) {
    std::vector<std::string> s;
    static const int SCENES[] = {Title, Controls, GameOver, Result};
    s.push_back("scene=" + std::to_string(rng.chance(75) ? Play : SCENES[rng.below(4)]));
    s.push_back("room=" + std::to_string(rng.between(0, 15)));
    s.push_back("ability=" + std::to_string(rng.between(1, 9)));
    s.push_back("player_x=" + rng.position(-40, 680));
    s.push_back("player_y=" + rng.position(-40, 520));
    auto maybe = [&](const std::string& setting) {
        if (rng.chance(40)) s.push_back(setting);
    };
    const int offers[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 109};
    maybe("offered_ability=" + std::to_string(offers[rng.below(11)]));
    maybe("vertical_speed=" + rng.position(-12, 12));
    maybe("airborne=" + std::to_string(rng.below(2)));
    maybe("jump_count=" + std::to_string(rng.below(3)));
    maybe("jump_speed=" + rng.position(-20, 20));
    maybe("gravity=" + rng.position(-2, 2));
    maybe("run_speed=" + rng.position(0, 30));
    maybe("position_set=" + std::to_string(rng.below(2)));
    maybe("room_frames=" + std::to_string(rng.between(0, 2000)));
    maybe("vanish_timer=" + std::to_string(rng.between(0, 779)));
    maybe("room10_timer=" + std::to_string(rng.between(0, 359)));
    maybe("timer_a_on=" + std::to_string(rng.below(2)));
    maybe("timer_a_frames=" + std::to_string(rng.between(0, 5000)));
    maybe("timer_b_on=" + std::to_string(rng.below(2)));
    maybe("timer_b_frames=" + std::to_string(rng.between(0, 5000)));
    maybe("switch_on=" + std::to_string(rng.below(2)));
    maybe("play_frames=" + std::to_string(rng.between(0, 200000)));
    maybe("continues=" + std::to_string(rng.between(0, 100)));
    // Now and then an id outside the goal table, which leaves the goal score alone.
    const int odd_goals[] = {-1, 20, INT32_MIN, INT32_MAX};
    maybe("goal_id=" + std::to_string(rng.chance(80) ? rng.between(0, 19) : odd_goals[rng.below(4)]));
    maybe("title_cursor=" + std::to_string(rng.below(2)));
    maybe("gameover_cursor=" + std::to_string(rng.below(2)));
    maybe("result_cursor=" + std::to_string(rng.below(2)));
    // A checkpoint as an exit writes it: every field at once, with the ability of a player.
    // A start away from room 0 needs one even when it holds the start of the game: the
    // exit into room 7 writes only the entry and keeps the ability the last exit wrote,
    // and in a real game some exit has always led into room 5 before it.
    s.push_back("checkpoint.entry=" + std::to_string(rng.chance(20) ? 0 : ENTRY_CODES[rng.below(sizeof ENTRY_CODES / sizeof ENTRY_CODES[0])]));
    s.push_back("checkpoint.room=" + std::to_string(rng.between(0, 15)));
    s.push_back("checkpoint.x=" + rng.position(-10, 650));
    s.push_back("checkpoint.y=" + rng.position(-10, 490));
    s.push_back("checkpoint.ability=" + std::to_string(rng.between(1, 9)));
    s.push_back("checkpoint.offered_ability=" + std::to_string(offers[rng.below(11)]));
    s.push_back("checkpoint.switch_on=" + std::to_string(rng.below(2)));
    return s;
}

// Mostly running and jumping; now and then taking abilities, menus, giving up.
std::string random_script(Rng& rng) {
    static const char* const PLAY[] = {"right", "left", "right z", "left z", "z", ".",
                                       "right x", "left x", "x", "left right", "z x", "right up"};
    static const char* const RARE[] = {"g", "enter", "down", "up", "esc", "down enter", "up enter",
                                       "g enter", "left right up down z x g enter esc"};
    std::string text;
    int passes = 0;
    while (passes < PASSES_PER_RUN) {
        int count = 1;
        if (rng.chance(12)) {
            // Esc and Enter most of all: they leave the controls screen, continue after a
            // game over and start a new game.
            text += rng.chance(50) ? "esc enter" : RARE[rng.below(9)];
        } else {
            count = rng.between(1, 40);
            text += std::to_string(count) + " " + PLAY[rng.below(12)];
        }
        if (rng.chance(5)) text += "  # note";
        text += '\n';
        passes += count;
    }
    return text;
}

class SoakDriver : public ReplayDriver {
public:
    using ReplayDriver::ReplayDriver;
    std::string finding;
    std::uint64_t* scene_passes = nullptr;  // [6], by scene

    void on_present() override {
        ReplayDriver::on_present();
        if (game.scene >= 0 && game.scene < 6) ++scene_passes[game.scene];
        if (finding.empty()) check();
    }

private:
    void check() {
        for (int i = 0; i < SETTING_COUNT; ++i) {
            if (!setting_in_range(SETTINGS[i], game)) {
                finding = "pass " + std::to_string(pass()) + ": " + SETTINGS[i].name +
                          " left the values the game gives it";
                return;
            }
        }
        for (int col = 0; col < GRID_COLS; ++col) {
            if (game.tiles[col + (GRID_ROWS - 1) * GRID_COLS] != 0) {
                finding = "pass " + std::to_string(pass()) + ": row 15 of the tiles was written";
                return;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : DEFAULT_SEED;
    const int runs = argc > 2 ? std::atoi(argv[2]) : DEFAULT_RUNS;
    Rng rng{seed};
    std::uint64_t total = 0;
    std::uint64_t trace_bytes = 0;
    std::uint64_t scene_passes[6] = {};

    for (int run = 0; run < runs; ++run) {
        game = initial_game_state();
        const std::vector<std::string> start = random_start(rng);
        std::string command = "tegularis-replay";
        for (const std::string& setting : start) {
            std::string name, message;
            if (!apply_setting(setting, game, name, message)) {
                std::fprintf(stderr, "replay_soak: run %d: --set %s refused: %s\n", run, setting.c_str(), message.c_str());
                return 1;
            }
            command += " --set " + setting;
        }
        const std::string text = random_script(rng);
        Script script;
        ScriptError error;
        if (!parse_script(text, script, error)) {
            std::fprintf(stderr, "replay_soak: run %d: script line %" PRIu64 ": %s\n", run, error.line, error.message.c_str());
            return 1;
        }

        // One run in eight prints its whole trace with the drawing calls, which exercises
        // the trace writer on every screen.
        ReplayOptions options;
        options.draw = run % 8 == 0;
        options.quiet = !options.draw;
        std::string last_line;
        SoakDriver driver(script, options, [&](std::string_view line) {
            trace_bytes += line.size();
            last_line = line;
        });
        driver.scene_passes = scene_passes;
        const int status = run_replay(driver, options);
        total += driver.pass();
        JsonValue last;
        if (driver.finding.empty() && driver.pass() > 0 &&
            (!JsonReader::parse(last_line, last) || last.get("pass") == nullptr ||
             last.get("pass")->text != std::to_string(driver.pass()))) {
            driver.finding = "the last trace line is not the last pass in JSON: " + last_line.substr(0, 200);
        }
        if (status != 0 || !driver.finding.empty()) {
            const std::string path = "soak_failure_" + std::to_string(seed) + "_" + std::to_string(run) + ".txt";
            if (std::FILE* f = std::fopen(path.c_str(), "w")) {
                std::fputs(text.c_str(), f);
                std::fclose(f);
            }
            std::fprintf(stderr, "replay_soak: seed %" PRIu64 " run %d: %s\n  repeat with: %s %s\n", seed, run,
                         driver.finding.empty() ? "run_game failed" : driver.finding.c_str(), command.c_str(),
                         path.c_str());
            return 1;
        }
    }
    std::printf("replay_soak: seed %" PRIu64 ": %d runs, %" PRIu64 " passes (title %" PRIu64 ", play %" PRIu64
                ", controls %" PRIu64 ", game over %" PRIu64 ", result %" PRIu64 "), %" PRIu64 " bytes of trace\n",
                seed, runs, total, scene_passes[Title], scene_passes[Play], scene_passes[Controls],
                scene_passes[GameOver], scene_passes[Result], trace_bytes);
    return 0;
}
