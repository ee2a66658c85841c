// draw_room: every cell of the grid by its look (and its look under SixthSense), then the
// player square in the colour of its ability.
#include "play/tiles.h"

#include "platform/platform.h"
#include "state/arith.h"
#include "state/game_state.h"

namespace {

// Paints one frame of the room: draw_room walks the grid row by row and then draws the player over
// it. Each cell takes two steps: cell_look turns its tile code and the SixthSense flag into a
// look, and draw_cell turns that look into zero to three filled boxes. Later boxes cover earlier
// ones, so the order of calls is part of the picture, within a cell as well as between cells. The
// functions here read the shared game state and assign nothing to it.
struct Rgb {
    int r, g, b;
};

constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb RED{255, 0, 0};
constexpr Rgb YELLOW{255, 255, 0};
constexpr Rgb DUMBBELL_BLUE{51, 102, 255};
constexpr Rgb DOUBLE_JUMP_GREEN{51, 204, 51};
constexpr Rgb EASY_MODE_PINK{255, 0, 153};
constexpr Rgb SIXTH_SENSE_ORANGE{204, 102, 0};
constexpr Rgb ROCKBILL_BROWN{153, 102, 51};
constexpr Rgb FIRE_RED{153, 0, 0};
constexpr Rgb PALE_GREY{230, 230, 230};
constexpr Rgb BACKDROP_GREY{200, 200, 200};

// All drawing here ends in this call, so colours stay plain Rgb values until the moment a box is
// filled.
void box(int x1, int y1, int x2, int y2, Rgb c) {
    fill_box(x1, y1, x2, y2, make_color(c.r, c.g, c.b), 1);
}

// The cell itself, and the same box inset by `inset` pixels on every side.
void plain(int x, int y, Rgb c) { box(x, y, x + CELL_SIZE, y + CELL_SIZE, c); }
// The inset must stay below half of CELL_SIZE, or the two corners would cross.
void inset_box(int x, int y, int inset, Rgb c) {
    box(x + inset, y + inset, x + CELL_SIZE - inset, y + CELL_SIZE - inset, c);
}
// One pixel larger than the cell on every side; drawn first, it frames the cell.
void rim(int x, int y, Rgb c) { box(x - 1, y - 1, x + CELL_SIZE + 1, y + CELL_SIZE + 1, c); }

// draw_cell has one case for each of these and no default, so a new look draws nothing until it
// gets a case there.
enum class Look { None, Plain, Chicken, Heavy, Switch, Death, Goal, Fire };

struct CellLook {
    Look look;
    Rgb colour;  // Plain only
};

constexpr CellLook NONE{Look::None, BLACK};
constexpr CellLook plain_look(Rgb c) { return {Look::Plain, c}; }
constexpr CellLook FIRE{Look::Fire, BLACK};
constexpr CellLook DEATH{Look::Death, BLACK};
constexpr CellLook HEAVY{Look::Heavy, BLACK};

// How a cell looks, normally or under SixthSense.
CellLook cell_look(int code, bool sixth_sense) {
    switch (code) {
        case VanillaBlock: return plain_look(WHITE);
        case DumbbellBlock: return plain_look(DUMBBELL_BLUE);
        case DoubleJumpBlock: return plain_look(DOUBLE_JUMP_GREEN);
        case EasyModeBlock: return plain_look(EASY_MODE_PINK);
        case BoltBlock: return plain_look(YELLOW);
        case SixthSenseBlock: return plain_look(SIXTH_SENSE_ORANGE);
        case ChickenBlock: return {Look::Chicken, BLACK};
        case SoleKingBlock: return plain_look(RED);
        case RockbillBlock: return plain_look(ROCKBILL_BROWN);
        // Black is still a painted box, unlike NONE: it covers whatever a neighbour's rim left
        // inside this cell. The same holds for the fakes that turn black under SixthSense.
        case HiddenVanillaBlock: return plain_look(sixth_sense ? WHITE : BLACK);
        case FakeVanillaBlock: return plain_look(sixth_sense ? BLACK : WHITE);
        case BackdropBlock: return plain_look(BACKDROP_GREY);
        case FakeHeavyBlock: return sixth_sense ? plain_look(BLACK) : HEAVY;
        case HeavyBlock: return HEAVY;
        case FireBlock: return FIRE;
        case TriggerBlockA: return plain_look(PALE_GREY);
        case VanishingBlock: return plain_look(PALE_GREY);
        case SwitchBlock: return {Look::Switch, BLACK};
        case DeathBlock: return DEATH;
        case GoalBlock: return {Look::Goal, BLACK};
        case TriggerBlockB: return plain_look(WHITE);
        case FakeDeathBlock: return sixth_sense ? plain_look(BLACK) : DEATH;
        case FakeFireBlock: return sixth_sense ? plain_look(BLACK) : FIRE;
        // The disguised blocks share the look of FireBlock, and only SixthSense shows what they
        // are. The flag changes the picture alone; the code in the grid stays the same.
        case DisguisedVanillaBlock: return sixth_sense ? plain_look(WHITE) : FIRE;
        case DisguisedDumbbellBlock: return sixth_sense ? plain_look(DUMBBELL_BLUE) : FIRE;
        case DisguisedDoubleJumpBlock: return sixth_sense ? plain_look(DOUBLE_JUMP_GREEN) : FIRE;
        case DisguisedEasyModeBlock: return sixth_sense ? plain_look(EASY_MODE_PINK) : FIRE;
        case DisguisedBoltBlock: return sixth_sense ? plain_look(YELLOW) : FIRE;
        case DisguisedSixthSenseBlock: return sixth_sense ? plain_look(SIXTH_SENSE_ORANGE) : FIRE;
        case DisguisedRockbillBlock: return sixth_sense ? plain_look(ROCKBILL_BROWN) : FIRE;
        case DisguisedDeathBlock: return sixth_sense ? DEATH : FIRE;
        default: return NONE;  // Empty, the blanks and unknown codes draw nothing
    }
}

void draw_cell(int code, bool sixth_sense, int x, int y) {
    const CellLook look = cell_look(code, sixth_sense);
    switch (look.look) {
        case Look::None: break;
        case Look::Plain: plain(x, y, look.colour); break;
        case Look::Chicken:
            plain(x, y, WHITE);
            inset_box(x, y, 10, RED);
            break;
        case Look::Heavy:
            plain(x, y, YELLOW);
            // Leaves a yellow line one pixel wide around the blue.
            inset_box(x, y, 1, DUMBBELL_BLUE);
            break;
        case Look::Switch:
            // The rim reaches one pixel into the neighbours. Cells are painted left to right and
            // top to bottom, so it stays visible over the cells to the left and above, while a
            // painted cell to the right or below covers its side of it.
            rim(x, y, RED);
            plain(x, y, {0, 0, 51});
            inset_box(x, y, 10, SIXTH_SENSE_ORANGE);
            break;
        case Look::Death:
            rim(x, y, {204, 0, 102});
            plain(x, y, {51, 0, 51});
            inset_box(x, y, 10, BLACK);
            break;
        case Look::Goal:
            rim(x, y, YELLOW);
            plain(x, y, {0, 255, 255});
            inset_box(x, y, 7, YELLOW);
            break;
        case Look::Fire: plain(x, y, FIRE_RED); break;
    }
}

// The player square: L, T, R, B from the centre, truncated toward zero.
void draw_player() {
    const int left = player_left();
    const int top = player_top();
    // The added 1 puts the edge past the last pixel the player touches: a sum of 107.5 truncates
    // to 107 and gives 108.
    const int right = trunc_int(game.player_x + PLAYER_HALF_SIZE) + 1;
    const int bottom = trunc_int(game.player_y + PLAYER_HALF_SIZE) + 1;
    switch (game.ability) {
        case Vanilla: box(left, top, right, bottom, WHITE); break;
        case Dumbbell: box(left, top, right, bottom, DUMBBELL_BLUE); break;
        case DoubleJump: box(left, top, right, bottom, DOUBLE_JUMP_GREEN); break;
        case EasyMode: box(left, top, right, bottom, EASY_MODE_PINK); break;
        case Bolt: box(left, top, right, bottom, YELLOW); break;
        case SixthSense: box(left, top, right, bottom, SIXTH_SENSE_ORANGE); break;
        case Chicken:
            // Drawn first and three pixels higher; the white box then covers all but those top
            // three rows.
            box(left, top - 3, right, bottom, RED);  // the red comb on top
            box(left, top, right, bottom, WHITE);
            break;
        case SoleKing: box(left, top, right, bottom, RED); break;
        // One pixel larger to the left and above only; right and bottom stay as for the other
        // abilities.
        case Rockbill: box(left - 1, top - 1, right, bottom, ROCKBILL_BROWN); break;
        default: break;  // no ability, no player
    }
}

}  // namespace

// The early return skips the player as well as the cells.
void draw_room() {
    // Without a window nor a record of the drawing, the grid's hundreds of boxes are left out.
    if (drawing_seen() == 0) return;
    // Read once, so the whole grid is drawn under one ability. play_frame applies its room zones
    // after this call, so a Vanilla set there shows one frame later.
    const bool sixth_sense = game.ability == SixthSense;
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int col = 0; col < GRID_COLS; ++col) {
            // The grid is stored row after row: column 3 of row 2 is entry 3 + 2 * GRID_COLS,
            // drawn at 3 cells across and 2 down.
            draw_cell(tile_code(game.tiles[col + row * GRID_COLS]), sixth_sense, col * CELL_SIZE,
                      row * CELL_SIZE);
        }
    }
    draw_player();
}
