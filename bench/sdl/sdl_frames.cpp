// What a frame costs over the SDL platform, in CPU time of this process (the renderer's
// threads included): an empty frame (clear and present only), the title, and the heaviest
// scene, room 5 with EasyMode (its sign text and the room), without and with --record; the
// CPU share of one core while playing at the display's pace; and the time from process
// start to the first presented frame. Needs a display: run.sh gives it an Xvfb of its own.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "../room5.h"
#include "platform/platform.h"
#include "sdl/sdl_platform.h"
#include "screens/title.h"
#include "shell/window_game.h"
#include "state/game_state.h"
#include "shell/main_loop.h"

extern char** environ;

namespace {

constexpr int WARM_UP_FRAMES = 60;
constexpr int MEASURED_FRAMES = 600;  // ten seconds at 60 Hz
constexpr int START_RUNS = 5;

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Cost {
    double cpu_ms_per_frame;
    double wall_ms_per_frame;
    double draw_cpu_ms_per_frame;  // the frame's own steps, without presenting
};

// One main-loop pass per frame, as the game runs it: present, pump, clear, then the frame.
Cost measure(const std::function<void()>& frame) {
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        present_frame();
        pump_messages();
        clear_frame();
        frame();
    }
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = seconds(CLOCK_MONOTONIC);
    double draw_cpu = 0.0;
    for (int i = 0; i < MEASURED_FRAMES; ++i) {
        if (present_frame() != 0 || pump_messages() != 0 || clear_frame() != 0) {
            std::fprintf(stderr, "bench: the platform stopped\n");
            std::exit(1);
        }
        const double t0 = seconds(CLOCK_THREAD_CPUTIME_ID);
        frame();
        draw_cpu += seconds(CLOCK_THREAD_CPUTIME_ID) - t0;
    }
    return {(seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) * 1000.0 / MEASURED_FRAMES,
            (seconds(CLOCK_MONOTONIC) - wall0) * 1000.0 / MEASURED_FRAMES, draw_cpu * 1000.0 / MEASURED_FRAMES};
}

void print(const char* name, const Cost& c, const Cost& empty) {
    std::printf("%-30s %7.3f ms CPU/frame (steps %6.3f)  %6.2f ms/frame  ratio to empty %.2f\n", name,
                c.cpu_ms_per_frame, c.draw_cpu_ms_per_frame, c.wall_ms_per_frame,
                c.cpu_ms_per_frame / empty.cpu_ms_per_frame);
}

int frame_costs() {
    set_windowed(1);
    if (platform_start() != 0) return 1;
    draw_to_back_buffer(BACK_BUFFER);
    set_window_title("TEGULARIS");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl_renderer(), &info);
    std::printf("renderer: %s\n", info.name);

    const Cost empty = measure([] {});
    print("empty frame (clear + present)", empty, empty);

    game = initial_game_state();
    const Cost title = measure([] { run_pass(); });
    print("title frame", title, empty);

    // Room 5 with EasyMode; a run that leaves the room (the flood, a fall) starts again.
    const GameState start = room5_state();
    game = start;
    int restarts = 0;
    const Cost room = measure([&start, &restarts] {
        if (game.scene != Play || game.room != 5) {
            game = start;
            ++restarts;
        }
        run_pass();
    });
    print("room 5 with EasyMode", room, empty);
    std::printf("(room 5 started again %d times; %zu texts cached)\n", restarts, sdl_cached_texts());
    std::printf("CPU share of one core while playing: %.1f %%\n", 100.0 * room.cpu_ms_per_frame / room.wall_ms_per_frame);

    // The same frames with --record: the record-and-watch glue sees every pass's input and writes the file.
    char folder[] = "/tmp/tegularis-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string file = std::string(folder) + "/run.txt";
    GameCommand command;
    command.record_path = file;
    Cost recorded{};
    {
        WindowGame window_game;
        if (window_game.prepare(command) != 0) return 1;
        sdl_set_pass_filter(&window_game);
        game = start;
        recorded = measure([&start, &restarts] {
            if (game.scene != Play || game.room != 5) {
                game = start;
                ++restarts;
            }
            run_pass();
        });
        sdl_set_pass_filter(nullptr);
        if (window_game.finish() != 0) return 1;
        print("room 5 with EasyMode, --record", recorded, empty);
        std::printf("--record adds %+.3f ms CPU/frame (%+.1f %%)\n", recorded.cpu_ms_per_frame - room.cpu_ms_per_frame,
                    100.0 * (recorded.cpu_ms_per_frame - room.cpu_ms_per_frame) / room.cpu_ms_per_frame);
    }
    {
        // The recording's own work, alone: one pass's input turned into a line and counted.
        WindowGame window_game;
        std::remove(file.c_str());
        if (window_game.prepare(command) != 0) return 1;
        PassInput input;
        constexpr int PASSES = 1000000;
        const double t0 = seconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < PASSES; ++i) {
            input.keys[KEY_RIGHT] = static_cast<std::uint8_t>((i / 7) % 2);  // a new line every 7 passes
            input.pad = (i / 13) % 2 != 0 ? PAD_BUTTON1 : 0;
            window_game.on_pass(input);
        }
        const double per_pass_us = (seconds(CLOCK_THREAD_CPUTIME_ID) - t0) * 1e6 / PASSES;
        if (window_game.finish() != 0) return 1;
        std::printf("the recording's own work: %.3f us CPU per pass (a new line every few passes)\n", per_pass_us);
    }
    std::remove(file.c_str());
    rmdir(folder);
    platform_end();
    return 0;
}

// The child of a start-up run: starts as the game does and reports when its first frame
// has been presented, in CLOCK_MONOTONIC nanoseconds.
int first_frame_child() {
    set_windowed(1);
    if (platform_start() != 0) return 1;
    draw_to_back_buffer(BACK_BUFFER);
    set_window_title("TEGULARIS");
    present_frame();
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::printf("%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    std::fflush(stdout);
    platform_end();
    return 0;
}

// Process start (the spawn) to the first presented frame, the best and the median of a few.
int first_frame(const char* self) {
    double runs[START_RUNS];
    for (int i = 0; i < START_RUNS; ++i) {
        int out[2];
        if (pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char arg0[] = "bench_sdl_frames", arg1[] = "--first-frame-child";
        char* argv[] = {arg0, arg1, nullptr};
        timespec t0{};
        clock_gettime(CLOCK_MONOTONIC, &t0);
        pid_t pid = 0;
        if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0) return 1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char buffer[64] = {};
        const ssize_t n = read(out[0], buffer, sizeof buffer - 1);
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (n <= 0 || status != 0) return 1;
        const long long start = static_cast<long long>(t0.tv_sec) * 1000000000LL + t0.tv_nsec;
        runs[i] = static_cast<double>(std::atoll(buffer) - start) / 1e6;
    }
    std::sort(runs, runs + START_RUNS);
    std::printf("process start to first presented frame: best %.1f ms, median %.1f ms (%d runs)\n", runs[0],
                runs[START_RUNS / 2], START_RUNS);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--first-frame-child") == 0) return first_frame_child();
    if (frame_costs() != 0) return 1;
    return first_frame(argv[0]);
}
