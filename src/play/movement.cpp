// move_player and its corner probe: collision against the cells, the contact effects of
// the blocks, the support tests that decide when the player may jump, and taking an
// ability with X. Single-precision arithmetic in the order written: where the player
// comes to rest depends on it.
#include "play/movement.h"

#include "platform/platform.h"
#include "state/tile_codes.h"
#include "state/arith.h"
#include "state/game_state.h"

namespace {

constexpr float HEAD_REACH = 5.0f;  // pixels above the head that count as a ceiling to jump from
constexpr float FOOT_REACH = 1.0f;  // pixels below the feet that count as ground

enum class Contact { Down, Up, Side };

bool in_grid(int col, int row) { return col >= 0 && col < GRID_COLS && row >= 0 && row < GRID_ROWS; }

int cell(int col, int row) { return tile_code(game.tiles[col + row * GRID_COLS]); }

// The support tests: a cell that exists and holds a nonzero code.
bool supports(int col, int row) { return in_grid(col, row) && support(cell(col, row)); }

void die() { game.scene = GameOver; }

// Which goal a GoalBlock is, by room and the player's position at the probe.
void choose_goal() {
    const int left = player_left();
    const int top = player_top();
    // The three-goal rooms split at left 340 and top 240, strictly; on the lines
    // themselves the goal stays as it was.
    auto three_way = [&](int right_goal, int lower_goal, int upper_goal) {
        if (left > 340) {
            game.goal_id = right_goal;
        } else if (left < 340) {
            if (top > 240) game.goal_id = lower_goal;
            if (top < 240) game.goal_id = upper_goal;
        }
    };
    switch (game.room) {
        case 0: game.goal_id = 0; break;
        case 1: game.goal_id = 1; break;
        case 4: game.goal_id = 2; break;
        case 5: game.goal_id = 3; break;
        case 6: three_way(10, 8, 9); break;
        case 7: game.goal_id = left >= 416 ? 4 : 5; break;
        case 9: game.goal_id = 6; break;
        case 10: game.goal_id = 7; break;
        case 11: game.goal_id = 11; break;
        case 12:
            if (top > 240) game.goal_id = 12;
            if (top < 240) game.goal_id = 13;
            break;
        case 13: game.goal_id = 14; break;
        case 14: three_way(15, 16, 17); break;
        case 15: game.goal_id = game.ability == Bolt ? 19 : 18; break;
        default: break;  // rooms 2, 3 and 8 hold no goal
    }
}

// What touching a solid cell does. moving_left only matters at the side.
void contact(int code, Contact how, bool moving_left) {
    const bool down = how == Contact::Down;
    switch (code) {
        case VanillaBlock:
            if (how != Contact::Side) game.offered_ability = 1;
            break;
        case DumbbellBlock:
        case DoubleJumpBlock:
        case EasyModeBlock:
        case BoltBlock:
        case SixthSenseBlock:
        case ChickenBlock:
        case SoleKingBlock:
        case RockbillBlock:
            if (down) game.offered_ability = code;
            break;
        case HiddenVanillaBlock:
            if (down) game.offered_ability = 1;
            break;
        case HeavyBlock:
            game.offered_ability = Dumbbell;
            game.ability = Dumbbell;
            break;
        case FireBlock:
            if (game.ability != SoleKing && game.room_frames > 10) die();
            break;
        case TriggerBlockA:
            if (down) {
                game.offered_ability = 1;
                game.timer_a_on = 1;
            }
            break;
        case SwitchBlock:
            if (down) game.offered_ability = SWITCH_OFFER;
            break;
        case DeathBlock:
            game.timer_a_frames = 0;
            if (game.room_frames > 5) die();
            break;
        case GoalBlock:
            game.scene = Result;
            choose_goal();
            break;
        case TriggerBlockB:
            if (down) game.timer_b_on = 1;
            break;
        case DisguisedVanillaBlock:
        case DisguisedDumbbellBlock:
        case DisguisedDoubleJumpBlock:
        case DisguisedEasyModeBlock:
        case DisguisedBoltBlock:
        case DisguisedSixthSenseBlock:
            if (down) game.offered_ability = code - DisguisedVanillaBlock + 1;
            break;
        case DisguisedRockbillBlock:
            if (down) game.offered_ability = Rockbill;
            break;
        case DisguisedDeathBlock:
            // Met moving left it waits out the longer grace, as fire does.
            if (game.room_frames > (moving_left ? 10 : 5)) die();
            break;
        default: break;  // VanishingBlock does nothing
    }
}

}  // namespace

int tile_at(float x, float y) {
    const int col = trunc_int(x) / CELL_SIZE;
    const int row = trunc_int(y) / CELL_SIZE;
    return in_grid(col, row) ? cell(col, row) : 0;
}

int probe(float x, float y, float& dx, float& dy) {
    const float nx = dx + x;
    const float ny = dy + y;
    const int col = trunc_int(nx) / CELL_SIZE;
    const int row = trunc_int(ny) / CELL_SIZE;
    const int t = in_grid(col, row) ? cell(col, row) : 0;
    if (!solid(t)) return PROBE_NONE;

    if (dy > 0.0f) {
        if (game.ability == Rockbill) game.jump_count = 0;
        dy = (static_cast<float>(CELL_SIZE * row) - y) - 1.0f;  // one pixel above the cell
        contact(t, Contact::Down, false);
        return game.ability == Rockbill ? PROBE_UP : PROBE_DOWN;
    }
    if (dy < 0.0f) {
        dy = (static_cast<float>(CELL_SIZE * (row + 1)) - y) + 1.0f;  // one pixel below it
        contact(t, Contact::Up, false);
        return game.ability == Rockbill ? PROBE_DOWN : PROBE_UP;
    }
    if (dx > 0.0f) {
        dx = (static_cast<float>(CELL_SIZE * col) - x) - 1.0f;
        contact(t, Contact::Side, false);
        return PROBE_RIGHT;
    }
    if (dx < 0.0f) {
        dx = (static_cast<float>(CELL_SIZE * (col + 1)) - x) + 1.0f;
        contact(t, Contact::Side, true);
        return PROBE_LEFT;
    }
    return PROBE_UP;  // motionless inside a solid cell: nothing happens
}

int move_player(float dy, float size, float dx) {
    const float h = size * 0.5f;
    const float x = game.player_x;
    const float y = game.player_y;
    float v = game.vertical_speed;
    auto set_speed = [&](float speed) {
        v = speed;
        game.vertical_speed = speed;
    };

    // Vertical phase: the corners share dy, so a stop at one shortens the rest.
    float no_dx = 0.0f;
    if (game.ability == Rockbill && probe(x - h, y + h, no_dx, dy) == PROBE_DOWN) set_speed(-1.0f);
    if (probe(x - h, y + h, no_dx, dy) == PROBE_DOWN) set_speed(0.0f);  // landing
    if (game.ability == Rockbill && probe(x + h, y + h, no_dx, dy) == PROBE_DOWN) set_speed(-1.0f);
    if (probe(x + h, y + h, no_dx, dy) == PROBE_DOWN) set_speed(0.0f);
    if (game.ability == Rockbill && probe(x - h, y - h, no_dx, dy) == PROBE_UP) set_speed(0.0f);
    if (probe(x - h, y - h, no_dx, dy) == PROBE_UP) set_speed(-v);  // a head bump bounces back
    if (game.ability == Rockbill && probe(x + h, y - h, no_dx, dy) == PROBE_UP) set_speed(0.0f);
    if (probe(x + h, y - h, no_dx, dy) == PROBE_UP) game.vertical_speed = -v;

    game.player_y = game.player_y + dy;

    // Horizontal phase, from the new height and the old x; only dx and contacts matter.
    float no_dy = 0.0f;
    probe(x - h, game.player_y + h, dx, no_dy);
    probe(x + h, game.player_y + h, dx, no_dy);
    probe(x - h, game.player_y - h, dx, no_dy);
    probe(x + h, game.player_y - h, dx, no_dy);

    game.player_x = game.player_x + dx;

    // Support above the head: only Rockbill, who falls upward, jumps from a ceiling.
    const int col_left = trunc_int(game.player_x - h) / CELL_SIZE;
    const int col_right = trunc_int(h + game.player_x) / CELL_SIZE;
    const int row_above = trunc_int((game.player_y - h) - HEAD_REACH) / CELL_SIZE;
    if (game.ability == Rockbill) {
        const bool ceiling = supports(col_left, row_above) || supports(col_right, row_above);
        game.airborne = ceiling ? 0 : 1;
    }

    // Support below the feet and the jumps left.
    const int row_below = trunc_int((h + game.player_y) + FOOT_REACH) / CELL_SIZE;
    const bool ground = supports(col_left, row_below) || supports(col_right, row_below);
    const int jumps = game.jump_count;
    const int a = game.ability;
    const bool two_jumps = a == DoubleJump || a == Chicken;
    if (!ground && jumps == 0 && two_jumps) {
        game.jump_count = 1;  // one more jump in the air
        game.airborne = 0;
    } else if (!ground && jumps == 0 && a != Rockbill) {
        game.jump_count = 2;  // off the ground: no jump left
        game.airborne = 1;
    } else if (!ground && jumps == 1 && two_jumps) {
        if (game.key_frames[KEY_Z] == 1) {
            game.jump_count = 2;  // the second jump, made this frame
            game.airborne = 0;
        }
    } else if (!ground && jumps == 2 && a != Chicken && a != Rockbill) {
        game.airborne = 1;
    } else if (a != Rockbill) {
        game.jump_count = 0;  // on the ground, or a Chicken's endless jumps
        game.airborne = 0;
    }

    // Taking an ability: white drops any ability; a colour needs a plain player.
    const bool x_held = game.key_frames[KEY_X] != 0;
    if (game.offered_ability == 1 && x_held) {
        game.ability = Vanilla;
    } else if (game.offered_ability >= 2 && game.offered_ability <= 9 && a == Vanilla && x_held) {
        game.ability = game.offered_ability;
    }
    return 0;
}
