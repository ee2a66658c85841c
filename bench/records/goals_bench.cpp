// What opening the goals screen costs with all twenty goals kept: reading the folder and
// checking every kept run by replaying it (the game's start), then opening the screen (the
// folder read again, nothing new to check) and drawing it. Prints milliseconds.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "goals/goals_screen.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "session/run_code.h"
#include "shell/check_run.h"
#include "shell/keeper.h"
#include "shell/overlay.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    std::string folder = std::filesystem::temp_directory_path().string() + "/tegularis_goals_bench_XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) return 1;
    platform_start();
    std::string error;
    {
        Records records(check_run);
        if (!keeper_open(folder, error)) return 1;
        records.refresh();
        for (int goal = 0; goal < GOAL_COUNT; ++goal) {
            char route[512];
            std::snprintf(route, sizeof route, "%s/goal-%02d.txt", ROUTES_DIR, goal);
            Script run;
            RunFigures figures;
            if (!read_run_argument(route, run, error) || !check_run(run, figures) ||
                !records.keep(run, figures, "2026-12-17")) {
                std::fprintf(stderr, "goals_bench: %s: %s\n", route, error.c_str());
                return 1;
            }
        }
    }
    const auto start = std::chrono::steady_clock::now();
    keeper_open(folder, error);  // reads and checks every kept run, as the game's start does
    const double load = ms_since(start);
    const auto open = std::chrono::steady_clock::now();
    overlay_open_goals();
    GoalsScreen screen;
    goals_screen_draw(screen, *keeper_records());
    const double opening = ms_since(open);
    std::printf("records of %d goals: read and checked in %.1f ms; goals screen opened in %.2f ms\n",
                keeper_records()->found(), load, opening);
    std::filesystem::remove_all(folder);
    return 0;
}
