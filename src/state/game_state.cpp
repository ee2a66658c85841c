// The game's one state record, its initial grid and the two resets.
#include "state/game_state.h"

#include "state/tile_codes.h"

constexpr const char* INITIAL_GRID[GRID_ROWS] = {
    "1...................",  //
    "1.................1#",  //
    "1.................11",  //
    "1................111",  //
    "1................111",  //
    "1................111",  //
    "1................111",  //
    "1................111",  //
    "1................111",  //
    "1................111",  //
    "1..............11111",  //
    "1..............11111",  //
    "1.............111111",  //
    "1............1111111",  //
    "11411112131111111111",  //
    "....................",  //
};

namespace {

// Computed while compiling, so that `game` needs no start-up code: then every thread's copy
// is reached directly, with no check on each use.
constexpr GameState fresh_game_state() {
    GameState state;
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int col = 0; col < GRID_COLS; ++col) {
            state.tiles[col + row * GRID_COLS] =
                static_cast<std::uint8_t>(tile_from_char(INITIAL_GRID[row][col]));
        }
    }
    return state;
}

}  // namespace

GameState initial_game_state() { return fresh_game_state(); }

thread_local constinit GameState game = fresh_game_state();

void give_up_reset() {
    game.scene = Title;
    game.room = 0;
    game.offered_ability = 0;
    game.ability = Vanilla;
    game.player_x = START_X;
    game.player_y = START_Y;
    game.vertical_speed = 0.0f;
    game.continues = 0;
    game.timer_a_frames = 0;
    game.timer_b_frames = 0;
    game.timer_a_on = 0;
    game.timer_b_on = 0;
    game.play_frames = 0;
    game.switch_on = 0;
}

void menu_reset() {
    give_up_reset();
    game.room_frames = 0;
}
