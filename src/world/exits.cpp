// The exits between the sixteen rooms, taken in table order once per play frame, the
// checkpoint that every exit writes (the game's autosave), and the continue that reads it.
#include "world/exits.h"

#include <cstdint>
#include <iterator>

#include "state/game_state.h"

namespace {

// Where an exit puts the player. Worked out on whole pixels, so a carried-over coordinate
// is the truncated edge, not the centre; the wider count only matters for edges at the
// limit, where a 32-bit sum would overflow.
struct Spot {
    std::int64_t x;
    std::int64_t y;
};

using Condition = bool (*)(std::int64_t L, std::int64_t T);
using Placement = Spot (*)(std::int64_t L, std::int64_t T);

enum GraceReset { KEEP_FRAMES, RESET_FRAMES };

struct Exit {
    int room;
    Condition when;  // on L (left edge) and T (top edge), recomputed for every row
    int new_room;
    Placement at;
    int code;  // the entry code the checkpoint records
    GraceReset frames;  // whether the killing blocks' grace counter starts again
};

#define WHEN(cond) [](std::int64_t L, std::int64_t T) { (void)L; (void)T; return cond; }
#define AT(x, y) [](std::int64_t L, std::int64_t T) { (void)L; (void)T; return Spot{x, y}; }

// In the order they are tested, which is not by room: an exit can lead into a room whose
// row comes later, and then that row is taken in the same frame (room 14 -> 0 -> 15,
// 9 -> 10 -> 6, 6 -> 11 -> 12). The right edges of rooms 0 and 1 and the left edge of
// room 1 lie 10 pixels inside the window; the other side exits wait for left < 0 or > 640.
constexpr Exit EXITS[] = {
    // room condition                       new room  new position    code   grace     // row
    { 0, WHEN(L > 630),                        1, AT(32, T + 160),       1, RESET_FRAMES},  // 1
    { 1, WHEN(L < 10),                         0, AT(608, T - 160),     10, RESET_FRAMES},  // 2
    { 1, WHEN(L > 630 && T <= 240),            2, AT(32, T + 272),      12, KEEP_FRAMES },  // 3
    { 1, WHEN(L > 630 && T > 240),             3, AT(30, T - 384),      13, KEEP_FRAMES },  // 4
    { 3, WHEN(L < 0),                          1, AT(608, T + 384),     31, KEEP_FRAMES },  // 5
    { 3, WHEN(T > 480),                        5, AT(304, 32),          35, RESET_FRAMES},  // 6
    { 5, WHEN(T < 0),                          3, AT(304, 448),         53, RESET_FRAMES},  // 7
    { 5, WHEN(T > 480),                        7, AT(464, 32),          57, RESET_FRAMES},  // 8
    { 5, WHEN(L > 640),                        9, AT(32, T - 32),       59, RESET_FRAMES},  // 9
    { 2, WHEN(L < 0),                          1, AT(608, T - 272),     21, KEEP_FRAMES },  // 10
    { 2, WHEN(L > 640 && T > 240),             4, AT(32, T),           241, KEEP_FRAMES },  // 11
    { 2, WHEN(L > 640 && T < 240),             4, AT(64, T),           242, KEEP_FRAMES },  // 12
    { 2, WHEN(448 < L && L < 512 && T > 480),  3, AT(496, 32),          23, KEEP_FRAMES },  // 13
    { 3, WHEN(448 < L && L < 512 && T < 0),    2, AT(496, 480),         32, KEEP_FRAMES },  // 14
    { 3, WHEN(L > 640),                        8, AT(32, T + 64),       38, KEEP_FRAMES },  // 15
    { 4, WHEN(L < 0 && T > 240),               2, AT(608, T),          421, KEEP_FRAMES },  // 16
    { 4, WHEN(L < 0 && T < 240),               2, AT(544, T + 32),     422, KEEP_FRAMES },  // 17
    { 4, WHEN(L > 640),                        6, AT(32, 256),          46, RESET_FRAMES},  // 18
    { 8, WHEN(L < 0),                          3, AT(608, T),           83, KEEP_FRAMES },  // 19
    { 8, WHEN(L > 640 && T > 320),             6, AT(32, 448),          86, RESET_FRAMES},  // 20
    { 9, WHEN(L < 0),                          5, AT(608, T),           95, RESET_FRAMES},  // 21
    { 9, WHEN(L > 640),                       10, AT(32, T - 32),      910, RESET_FRAMES},  // 22
    { 6, WHEN(L < 0 && T < 320),               4, AT(608, 256),         64, RESET_FRAMES},  // 23
    { 6, WHEN(L < 0 && T >= 320),              8, AT(608, 16),          68, RESET_FRAMES},  // 24
    {10, WHEN(L < 0),                          9, AT(592, T - 32),     109, RESET_FRAMES},  // 25
    {10, WHEN(T < 0),                          6, AT(L, 448),          106, RESET_FRAMES},  // 26
    { 6, WHEN(T > 480),                       10, AT(L, 32),           610, RESET_FRAMES},  // 27
    { 6, WHEN(T < 0),                         11, AT(L, 464),          611, RESET_FRAMES},  // 28
    {11, WHEN(480 < T && T <= 640),            6, AT(L, 16),           116, RESET_FRAMES},  // 29
    {11, WHEN(L < 0),                         12, AT(608, 176),       1112, RESET_FRAMES},  // 30
    {12, WHEN(L > 640),                       11, AT(32, T),          1211, RESET_FRAMES},  // 31
    {12, WHEN(L < 0 && T < 240),              13, AT(608, 224),      12131, RESET_FRAMES},  // 32
    {12, WHEN(L < 0 && T >= 240),             13, AT(608, 332),      12132, RESET_FRAMES},  // 33
    {13, WHEN(L > 640 && T < 272),            12, AT(32, 192),       13121, RESET_FRAMES},  // 34
    {13, WHEN(L > 640 && T >= 272),           12, AT(32, 332),       13122, RESET_FRAMES},  // 35
    {13, WHEN(L < 0 && T < 240),              14, AT(608, 144),      13141, RESET_FRAMES},  // 36
    {13, WHEN(L < 0 && T >= 240),             14, AT(608, 424),      13142, RESET_FRAMES},  // 37
    {14, WHEN(L > 640 && T < 240),            13, AT(32, 144),       14131, RESET_FRAMES},  // 38
    {14, WHEN(L > 640 && T >= 240),           13, AT(32, 432),       14132, RESET_FRAMES},  // 39
    {14, WHEN(T > 480),                        0, AT(L, 32),           140, RESET_FRAMES},  // 40
    { 0, WHEN(L < 0),                         15, AT(608, 256),         15, RESET_FRAMES},  // 41
    {15, WHEN(L > 640),                        0, AT(32, 128),         150, RESET_FRAMES},  // 42
};

#undef WHEN
#undef AT

static_assert(std::size(EXITS) == 42);

// Codes with something more to do than the plain record.
constexpr int ENTRY_START = 0;  // no exit taken since the program started
constexpr int ENTRY_3_TO_5 = 35;
constexpr int ENTRY_5_TO_3 = 53;
constexpr int ENTRY_5_TO_7 = 57;
constexpr int ENTRY_3_TO_1 = 31;
constexpr int ENTRY_2_TO_4_LOW = 241;
constexpr int ENTRY_2_TO_4_HIGH = 242;

// The shaft between rooms 3 and 5 and the fall into room 7 cancel a jump already under way.
bool stops_jump(int code) {
    return code == ENTRY_3_TO_5 || code == ENTRY_5_TO_3 || code == ENTRY_5_TO_7;
}

}  // namespace

void check_exits() {
    // What every exit of this call records; exits never change the abilities.
    const int ability = game.ability;
    const int offered_ability = game.offered_ability;
    for (const Exit& exit : EXITS) {
        if (game.room != exit.room) continue;
        const std::int64_t left = player_left();
        const std::int64_t top = player_top();
        if (!exit.when(left, top)) continue;

        const Spot spot = exit.at(left, top);
        game.room = exit.new_room;
        game.player_x = static_cast<float>(spot.x);
        game.player_y = static_cast<float>(spot.y);
        if (exit.frames == RESET_FRAMES) game.room_frames = 0;
        if (stops_jump(exit.code)) game.jump_speed = 0.0f;

        game.checkpoint.entry = exit.code;
        // The fall into room 7 keeps the rest of the record: a continue from the trap
        // room goes back to where the exit before it led.
        if (exit.code != ENTRY_5_TO_7) {
            game.checkpoint.x = game.player_x;
            game.checkpoint.y = game.player_y;
            game.checkpoint.ability = ability;
            game.checkpoint.offered_ability = offered_ability;
        }
        if (exit.code == ENTRY_3_TO_1) game.checkpoint.room = 1;
        if (exit.code == ENTRY_3_TO_5) game.checkpoint.room = 5;
        if (exit.code == ENTRY_2_TO_4_LOW || exit.code == ENTRY_2_TO_4_HIGH)
            game.checkpoint.switch_on = game.switch_on;
    }
}

void restore_checkpoint() {
    const Checkpoint& saved = game.checkpoint;
    game.player_x = saved.x;
    game.player_y = saved.y;
    game.offered_ability = saved.offered_ability;
    game.ability = saved.ability;
    switch (saved.entry) {
        case ENTRY_START:
            game.player_x = START_X;
            game.player_y = START_Y;
            game.offered_ability = 0;
            game.ability = Vanilla;
            break;
        case ENTRY_3_TO_5:
            // Back at the top of the shaft, with the flood of room 5 drained.
            game.jump_speed = 0.0f;
            game.player_y = 50.0f;
            game.timer_a_frames = 0;
            game.timer_a_on = 0;
            break;
        case ENTRY_5_TO_3:
            game.jump_speed = 0.0f;
            break;
        case ENTRY_5_TO_7:
            // Out of the trap room: back into the room recorded before, both traps reset.
            game.room = saved.room;
            game.jump_speed = 0.0f;
            game.player_y = 50.0f;
            game.timer_a_frames = 0;
            game.timer_a_on = 0;
            game.timer_b_frames = 0;
            game.timer_b_on = 0;
            break;
        case ENTRY_2_TO_4_LOW:
        case ENTRY_2_TO_4_HIGH:
            // Room 4 as it was entered: the switch as it stood then, the vanishing cycle
            // from its start.
            game.switch_on = saved.switch_on;
            game.vanish_timer = 0;
            break;
        default:
            break;
    }
}
