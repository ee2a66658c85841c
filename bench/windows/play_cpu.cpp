// The game's window held at one scene for some seconds, for measuring the CPU share of the
// whole process from outside (run.sh), the same program built for Linux and for Windows:
//
//   bench_play_cpu title|room5 SECONDS
//
// title: the title menu; room5: room 5 with EasyMode (the room and its 25 lines of sign
// text every frame), started again from the same state whenever the player leaves it.
// Prints the renderer SDL chose and the passes per second it kept.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../room5.h"
#include "sdl/sdl_platform.h"
#include "shell/main_loop.h"
#include "state/game_state.h"

int main(int argc, char** argv) {
    const bool room5 = argc == 3 && std::strcmp(argv[1], "room5") == 0;
    if (argc != 3 || (!room5 && std::strcmp(argv[1], "title") != 0) || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: bench_play_cpu title|room5 SECONDS\n");
        return 2;
    }
    if (!game_start()) return 1;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl_renderer(), &info);
    std::printf("renderer: %s\n", info.name);
    std::fflush(stdout);
    const GameState start = room5 ? room5_state() : game;
    game = start;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    const auto begin = std::chrono::steady_clock::now();
    long passes = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (room5 && (game.scene != Play || game.room != 5)) game = start;
        if (!game_pass()) break;
        ++passes;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("passes per second: %.1f\n", static_cast<double>(passes) / seconds);
    return game_end();
}
