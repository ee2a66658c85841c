// One frame of play, its eighteen steps in order. The order is part of the feel: a frame
// moves against and draws the grid built at the end of the previous frame, and the
// physics parameters follow the ability one frame late.
#include "play/play_frame.h"

#include "platform/platform.h"
#include "play/movement.h"
#include "play/tiles.h"
#include "screens/result.h"
#include "state/arith.h"
#include "state/game_state.h"
#include "world/exits.h"
#include "world/rooms.h"
#include "world/signs.h"

namespace {

constexpr float PLAYER_SIZE = 15.0f;  // side of the collision square, pixels
constexpr float GRAVITY = 0.3f;       // pixels per frame per frame
constexpr float GRAVITY_DUMBBELL = 1.0f;
constexpr float UPDRAFT = 0.8f;  // taken off gravity inside the updraft zones
constexpr float RUN_SPEED = 5.0f;  // pixels per frame
constexpr float RUN_SPEED_BOLT = 20.0f;
constexpr float JUMP_SPEED = 8.0f;  // pixels per frame
constexpr float JUMP_SPEED_CHICKEN = 6.0f;
constexpr int FALL_OUT_BELOW = 720;  // top edge, pixels
constexpr int FALL_OUT_ABOVE = -240;
constexpr int VANISH_PERIOD = 780;   // frames, room 4
constexpr int ROOM10_PERIOD = 360;   // frames, room 10

bool within(int value, int low, int high) { return value >= low && value <= high; }

// The updrafts of rooms 1, 3 and 5 and the two Vanilla zones of room 4.
void apply_zones(int left, int top, float base) {
    switch (game.room) {
        case 1:
            if (within(left, 32, 608) && within(top, 160, 480)) game.gravity = base - UPDRAFT;
            break;
        case 3:
            if (within(left, 288, 320) && within(top, 0, 480)) game.gravity = base - UPDRAFT;
            break;
        case 5:
            if (within(left, 288, 320) && within(top, 0, 32)) game.gravity = base - UPDRAFT;
            break;
        case 4:
            if (within(left, 96, 128) && within(top, 312, 448)) game.ability = Vanilla;
            if (within(left, 32, 64) && within(top, 32, 96)) game.ability = Vanilla;
            break;
        default: break;
    }
}

void advance_counters() {
    count_up(game.room_frames);
    if (game.room == 4) ++game.vanish_timer;
    if (game.vanish_timer == VANISH_PERIOD || game.room != 4) game.vanish_timer = 0;
    if (game.timer_a_on == 1) count_up(game.timer_a_frames);
    if (game.timer_b_on == 1) count_up(game.timer_b_frames);
    if (game.room == 10) ++game.room10_timer;
    if (game.room10_timer == ROOM10_PERIOD || game.room != 10) game.room10_timer = 0;
}

}  // namespace

void play_frame() {
    // 1. Pacing: at least 16 ms since the last play frame, waited without burning a core.
    wait_since_ms(game.frame_clock, MIN_FRAME_MS);
    game.frame_clock = now_ms();

    // 2. Input: the bits held now, and those newly pressed since the last play frame.
    const int pad = read_pad(PAD_KEYBOARD_AND_PAD1);
    game.pad_pressed = pad & ~game.pad_held;
    game.pad_held = pad;

    // 3. Horizontal step; left and right together cancel exactly.
    float hx = 0.0f;
    if (pad & PAD_LEFT) hx = 0.0f - game.run_speed;
    if (pad & PAD_RIGHT) hx = game.run_speed + hx;

    // 4. A fresh jump press replaces the vertical speed; gravity acts on the same frame.
    float v;
    if (game.airborne == 0 && (game.pad_pressed & PAD_BUTTON1)) {
        v = game.ability == Rockbill ? game.jump_speed : -game.jump_speed;
        game.airborne = 1;
    } else {
        v = game.vertical_speed;
    }
    game.vertical_speed = game.ability == Rockbill ? v - game.gravity : v + game.gravity;

    // 5-6. Move against last frame's grid, then draw that grid and the player.
    move_player(game.vertical_speed, PLAYER_SIZE, hx);
    draw_room();

    // 7. The very first play frame of a run places the player at the start (after drawing).
    if (game.player_x == 0.0f && game.position_set == 0) {
        game.player_x = START_X;
        game.player_y = START_Y;
        game.position_set = 1;
    }

    // 8. Physics parameters from the ability the movement left.
    game.gravity = game.ability == Dumbbell ? GRAVITY_DUMBBELL : GRAVITY;
    game.run_speed = game.ability == Bolt ? RUN_SPEED_BOLT : RUN_SPEED;
    game.jump_speed = game.ability == Chicken ? JUMP_SPEED_CHICKEN : JUMP_SPEED;
    const float base = game.gravity;

    // 9. Giving up, or leaving the room's vertical range, ends the run (even on a goal).
    const int left = player_left();
    const int top = player_top();
    if (game.key_frames[KEY_G] != 0 || top >= FALL_OUT_BELOW || top <= FALL_OUT_ABOVE) {
        game.scene = GameOver;
    }

    // 10. Room zones.
    apply_zones(left, top, base);

    // 11-15. The clock of play, then the world: grid, signs, exits, goal score.
    count_up(game.play_frames);
    load_room_tiles();
    draw_signs();
    check_exits();
    update_goal_score();

    // 16. Whole seconds of play frames.
    draw_text_fmt(320, 0, make_color(125, 125, 125), "Time:%d", game.play_frames / 60);

    // 17. Counters, in the room the exits left.
    advance_counters();

    // 18. The score, final already when a goal ended this frame.
    game.total_score = final_score(game.goal_score, game.play_frames, game.continues);
}
