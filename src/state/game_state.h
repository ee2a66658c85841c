// Every variable of the game, with its initial value, in one trivially copyable record,
// and the two resets that start a new game. A copy of `game` is a complete snapshot.
#pragma once

#include <cstdint>
#include <type_traits>

#include "state/arith.h"

enum Scene : int { Title = 0, Play = 1, Controls = 2, GameOver = 4, Result = 5 };

enum Ability : int {
    Vanilla = 1,
    Dumbbell = 2,
    DoubleJump = 3,
    EasyMode = 4,
    Bolt = 5,
    SixthSense = 6,
    Chicken = 7,
    SoleKing = 8,
    Rockbill = 9,
};

constexpr int GRID_COLS = 20;
constexpr int GRID_ROWS = 16;     // row 15 lies below the window and always holds 0
constexpr int ROOM_ROWS = 15;     // the rows a room layout writes
constexpr int CELL_SIZE = 32;     // pixels
constexpr int ROOM_COUNT = 16;

constexpr float START_X = 50.0f;  // where every game starts, pixels
constexpr float START_Y = 50.0f;

// The autosave written by every room exit and read back by a continue.
struct Checkpoint {
    int entry = 0;  // code of the last exit taken; 0 = the start of the game
    int room = 0;
    float x = 0.0f;
    float y = 0.0f;
    int ability = 0;
    int offered_ability = 0;
    int switch_on = 0;
};

struct GameState {
    // Scene, menus and keys.
    int scene = Title;
    int title_cursor = 0;
    int gameover_cursor = 0;
    int result_cursor = 0;
    std::int32_t key_frames[256] = {};  // consecutive passes each key has been down

    // Player: centre of the 15 x 15 square, pixels; speed in pixels per frame, down > 0.
    float player_x = 0.0f;
    float player_y = 0.0f;
    float vertical_speed = 0.0f;
    std::uint8_t airborne = 0;  // 1 blocks the start of a jump
    int jump_count = 0;
    int ability = Vanilla;
    int offered_ability = 1;  // what the block last stood on offers; 109 = the switch

    // Movement parameters, set from the ability every play frame.
    float jump_speed = 9.0f;
    float gravity = 0.3f;
    float run_speed = 5.0f;

    // Input and pacing of the play frame.
    int pad_held = 0;
    int pad_pressed = 0;
    int frame_clock = 0;  // now_ms at the start of the last play frame

    // Room.
    int room = 0;
    std::uint8_t tiles[GRID_ROWS * GRID_COLS] = {};  // cell index = column + row * 20
    int room_frames = 0;  // grace counter of the killing blocks
    int position_set = 0;

    // Room mechanisms.
    int vanish_timer = 0;  // room 4, wraps at 780
    int timer_a_on = 0;
    int timer_a_frames = 0;
    int timer_b_on = 0;
    int timer_b_frames = 0;
    int room10_timer = 0;  // room 10, wraps at 360
    int switch_on = 0;

    // Score.
    int play_frames = 0;
    int continues = 0;
    int goal_id = 0;
    int goal_score = 0;
    int total_score = 0;

    Checkpoint checkpoint;
};

static_assert(std::is_trivially_copyable_v<GameState>, "a snapshot of the game is one copy");

// The one game of this thread (the board proves runs on several threads at once).
extern thread_local constinit GameState game;

// The player's left and top edges in whole pixels (truncated toward zero): what the exits,
// the zones, the fall-out test and the goals compare against.
constexpr float PLAYER_HALF_SIZE = 7.5f;
inline int player_left() { return trunc_int(game.player_x - PLAYER_HALF_SIZE); }
inline int player_top() { return trunc_int(game.player_y - PLAYER_HALF_SIZE); }

// The grid in force during the very first play frame of a program run: not a room.
extern const char* const INITIAL_GRID[GRID_ROWS];

// A fresh game state: every variable at its initial value.
GameState initial_game_state();

// "ギブアップ": back to the title with the room, the player and the counters set for a
// new game. The checkpoint, the cursors and the grid are kept.
void give_up_reset();
// "メニューに戻る": the give-up reset, and the grace counter starts again.
void menu_reset();
