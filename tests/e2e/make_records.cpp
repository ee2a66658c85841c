// Makes a records folder for the window's checks and the pictures: keeps each route given as
// the player's own run, as the game does when a run reaches a goal; with --shot, also draws
// the goals screen over the title as the window shows it, in the language --lang names (with
// --board, as a game that names a board shows it).
//
//   tegularis_make_records [--lang ja|en] [--shot FILE.png [--board]] DIR ROUTE...
#include <cstdio>
#include <string>
#include <string_view>

#include "goals/goals_screen.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "records/records.h"
#include "screens/title.h"
#include "sdl/sdl_draw_shot.h"
#include "session/run_code.h"
#include "shell/check_run.h"
#include "shell/keeper.h"
#include "shell/overlay.h"
#include "texts/texts.h"

int main(int argc, char** argv) {
    std::string shot;
    bool board = false;
    int i = 1;
    while (i + 1 < argc && std::string_view(argv[i]).starts_with("--")) {
        const std::string_view option = argv[i];
        if (option == "--board") {
            board = true;
            ++i;
        } else if (option == "--lang" && set_text_language(argv[i + 1])) {
            i += 2;
        } else if (option == "--shot") {
            shot = argv[i + 1];
            i += 2;
        } else {
            break;
        }
    }
    if (argc - i < 2 || std::string_view(argv[i]).starts_with("--")) {
        std::fprintf(stderr, "usage: tegularis_make_records [--lang ja|en] [--shot FILE.png [--board]] DIR ROUTE...\n");
        return 2;
    }
    platform_start();
    std::string error;
    if (!keeper_open(argv[i], error)) {
        std::fprintf(stderr, "tegularis_make_records: %s\n", error.c_str());
        return 1;
    }
    Records records(check_run);
    records.refresh();
    for (int r = i + 1; r < argc; ++r) {
        Script run;
        RunFigures figures;
        if (!read_run_argument(argv[r], run, error) || !check_run(run, figures) ||
            !records.keep(run, figures, "2026-12-17")) {
            std::fprintf(stderr, "tegularis_make_records: %s: %s\n", argv[r], error.empty() ? "reaches no goal" : error.c_str());
            return 1;
        }
    }
    if (shot.empty()) return 0;
    headless_record_draws(true);
    title_draw();
    overlay_open_goals();
    GoalsScreen screen;
    screen.board = board;
    goals_screen_draw(screen, *keeper_records());
    if (!write_frame_png(headless_draws(), shot, error)) {
        std::fprintf(stderr, "tegularis_make_records: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
