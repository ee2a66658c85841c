// The sixteen room layouts in the grid notation, and load_room_tiles, which writes the
// current room into the grid every play frame with its timed and switched cells: room 4's
// vanishing blocks and switch, room 5's flood, room 7's moving platform, room 10's blinkers.
#include "world/rooms.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "state/tile_codes.h"
#include "state/game_state.h"

namespace {

// Each room is 15 rows of 20 grid characters, row 0 at the top; '.' is Empty, digits are
// the ability blocks, 'B' and 'C' the two blanks, and the letters 'e'-'z' the codes 101-122.
// A cell that follows a timer or a switch is written with the code it has when it is idle.
constexpr std::string_view ROOMS[ROOM_COUNT][ROOM_ROWS] = {
    {   // room 0
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "1...................",
        /*  1 */ "1.................11",
        /*  2 */ "f.................11",
        /*  3 */ "f................111",
        /*  4 */ "f................111",
        /*  5 */ "1................111",
        /*  6 */ "1...............1111",
        /*  7 */ "1...............1111",
        /*  8 */ "1...............1111",
        /*  9 */ "1.............111111",
        /* 10 */ "1.........o...111111",
        /* 11 */ "1.............111111",
        /* 12 */ "1............1111111",
        /* 13 */ "1............1111111",
        /* 14 */ "11411112111111111111",
    },
    {   // room 1
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "11111111111111111111",
        /*  1 */ "1...................",
        /*  2 */ "1...................",
        /*  3 */ ".................1..",
        /*  4 */ "...11..1111...11.1..",
        /*  5 */ "11.........11......C",
        /*  6 */ "11.................1",
        /*  7 */ "11.................1",
        /*  8 */ "11.................1",
        /*  9 */ "11.................1",
        /* 10 */ "11.................1",
        /* 11 */ "11.................1",
        /* 12 */ "11.................1",
        /* 13 */ "11.................f",
        /* 14 */ "11........o.......e1",
    },
    {   // room 2
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "11111111111111111111",
        /*  1 */ "1...................",
        /*  2 */ "1..11112111.........",
        /*  3 */ "1..1........1..11111",
        /*  4 */ "1..1...............1",
        /*  5 */ "1611...............1",
        /*  6 */ "1..................1",
        /*  7 */ "1..................1",
        /*  8 */ "1.......1.1.1.1....1",
        /*  9 */ "......1.1.1.1.1....1",
        /* 10 */ "......1.1.1.1.1....1",
        /* 11 */ "......1.1.1.1.1.1...",
        /* 12 */ "....1.1.1.1.1.1.1...",
        /* 13 */ "....1.1.1.1.1.1.1...",
        /* 14 */ "111.1.1.1.1.1.1.1.11",
    },
    {   // room 3
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "11111111111...1.1...",
        /*  1 */ "..........1...1.1...",
        /*  2 */ "111111111.1...1.1...",
        /*  3 */ "........1.1...1.1...",
        /*  4 */ "........1.1...1.1...",
        /*  5 */ "........1.1...1.1...",
        /*  6 */ "........1.1...1.1...",
        /*  7 */ "........1.1...1.1...",
        /*  8 */ "........1.1...1.1...",
        /*  9 */ "........1.1...1.1111",
        /* 10 */ "........1.1...1.....",
        /* 11 */ "........1.1...111111",
        /* 12 */ "........1.1.........",
        /* 13 */ "........1.1.........",
        /* 14 */ "........1.1.........",
    },
    {   // room 4
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "iiiiiiiiiiiiiiiiiiii",
        /*  1 */ ".g...i...i.......ioi",
        /*  2 */ ".g.................i",
        /*  3 */ "2111...........i...i",
        /*  4 */ "jjjjjjjj...........i",
        /*  5 */ "j.......jjjjjj.....h",
        /*  6 */ "j...............i..h",
        /*  7 */ "jm6..i.............h",
        /*  8 */ "j..................i",
        /*  9 */ "j....j...j...j.....i",
        /* 10 */ "jjjjj.j.j.j.j.j..i.i",
        /* 11 */ "...g...j...j.......i",
        /* 12 */ "...g...............i",
        /* 13 */ "...g.....i...i.....i",
        /* 14 */ "11417..............i",
    },
    {   // room 5
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "111111111.1o11111111",
        /*  1 */ "1.........1........1",
        /*  2 */ "1.111k11141811111..1",
        /*  3 */ "1.1................1",
        /*  4 */ "1.151.111111111111.1",
        /*  5 */ "1.11..1............1",
        /*  6 */ "1..1..1.111111111111",
        /*  7 */ "1..11.1.111111111111",
        /*  8 */ "1.111.1.............",
        /*  9 */ "1.11..11111111111111",
        /* 10 */ "1..................1",
        /* 11 */ "11.11111111111.11131",
        /* 12 */ ".1...111111..1.1....",
        /* 13 */ ".111......1..1.1....",
        /* 14 */ "...11111151..1.1....",
    },
    {   // room 6
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "nnnnnnnnqqqqnnnnnnnn",
        /*  1 */ "n.....1........1...n",
        /*  2 */ "n.....1..jj1.......n",
        /*  3 */ "n.o...1............n",
        /*  4 */ "1111...........j...n",
        /*  5 */ "...111..1111..jj...n",
        /*  6 */ "...1..........jjj..n",
        /*  7 */ "...1..........jjj..n",
        /*  8 */ "1111.........jjjj..n",
        /*  9 */ "1jjj.........jjjj..n",
        /* 10 */ "1o.jj...jjjjjjjjj..n",
        /* 11 */ "1...jj..1111jjjjjj.n",
        /* 12 */ "1...........jjjjjj.n",
        /* 13 */ "............jjjjjj.n",
        /* 14 */ "114jjjjj....jjjjjjon",
    },
    {   // room 7
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "nnnnnnnnnnnnn1.1nonn",
        /*  1 */ "n.....n......1.1n.nn",
        /*  2 */ "n...n....n.1.1.1n..n",
        /*  3 */ "n........n.1.1.1...n",
        /*  4 */ "n...n.n....1.1.1...n",
        /*  5 */ "n..........1o1.1...n",
        /*  6 */ "n..........111.1..3n",
        /*  7 */ "n....n.............n",
        /*  8 */ "n....n.n...........n",
        /*  9 */ "n...........ppppp..n",
        /* 10 */ "n..................n",
        /* 11 */ "nnnnnnnnnnnnnnnnnnnn",
        /* 12 */ "nnnnnnnnnnnnnnnnnnnn",
        /* 13 */ "nnnnnnnnnnnnnnnnnnnn",
        /* 14 */ "nnnnnnnnnnnnnnnnnnnn",
    },
    {   // room 8
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ ".................1..",
        /*  1 */ "................11.1",
        /*  2 */ "................1..1",
        /*  3 */ "................1.11",
        /*  4 */ "...............11.1.",
        /*  5 */ "...............1..1.",
        /*  6 */ "...............1.11.",
        /*  7 */ "..11111111111111.1..",
        /*  8 */ "..1..............1..",
        /*  9 */ "..1.11111141111111..",
        /* 10 */ "111.1...............",
        /* 11 */ "....1...............",
        /* 12 */ "11111...............",
        /* 13 */ "....................",
        /* 14 */ "....................",
    },
    {   // room 9
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "jjjjjjjjjjjjjjjjjjjj",
        /*  1 */ "j........o.........j",
        /*  2 */ "j.1................j",
        /*  3 */ "j..................j",
        /*  4 */ "j.....jjj1jjj1jjj..j",
        /*  5 */ "j...j....j.........j",
        /*  6 */ "11..j1...j...j.1114j",
        /*  7 */ "....j....j.........j",
        /*  8 */ "1111j....j.........j",
        /*  9 */ "j........j...j......",
        /* 10 */ "j........j...j......",
        /* 11 */ "j....11....1.j......",
        /* 12 */ "j...................",
        /* 13 */ "j..3jjjjjjjjjjj.....",
        /* 14 */ "jjjjjjjjjjjjjjj1jj11",
    },
    {   // room 10
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "jjjjjjjj....jjjjjjjj",
        /*  1 */ "j.............jjjjjj",
        /*  2 */ "j.............jjjjjj",
        /*  3 */ "j.......j..j...jjjjj",
        /*  4 */ "j.......j..j...jjjjj",
        /*  5 */ "j.......j..j....jjjj",
        /*  6 */ "j......jj..jj...jjjj",
        /*  7 */ "j......jj..jj....jjj",
        /*  8 */ "j.....jjj..jjj....jj",
        /*  9 */ "......jjj..jjj.....j",
        /* 10 */ ".....jjjj..jjjj....j",
        /* 11 */ "....1jjjj..jjjjj...j",
        /* 12 */ "...11jjjj..jjjjjj.oj",
        /* 13 */ ".1111jjjj99jjjjjjjjj",
        /* 14 */ "11111111111111111111",
    },
    {   // room 11
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "1o.1..1..1....1...1.",
        /*  1 */ "1..1..1jj...........",
        /*  2 */ "1...jj..............",
        /*  3 */ "1nn.................",
        /*  4 */ ".............j...51.",
        /*  5 */ ".......jjj..........",
        /*  6 */ "....jjj.............",
        /*  7 */ "1jjj..............1j",
        /*  8 */ "j..................j",
        /*  9 */ "j........11....j...j",
        /* 10 */ "j.....j............j",
        /* 11 */ "j............1.....j",
        /* 12 */ "j..................j",
        /* 13 */ "jjjjjj.............j",
        /* 14 */ "jjjjjjjj....jjjjjjjj",
    },
    {   // room 12
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "o111111....111111111",
        /*  1 */ "...................1",
        /*  2 */ "nn...n91116...nnnn.1",
        /*  3 */ "....nnnnnnn...nnnn.1",
        /*  4 */ "...n.......nnnnnnn.1",
        /*  5 */ "....................",
        /*  6 */ "321..321.321.321.321",
        /*  7 */ "j...j.nnnnnn.n.n...j",
        /*  8 */ "j.........n........j",
        /*  9 */ "r..nnn....nnnnnnn..j",
        /* 10 */ "r...on..........n..j",
        /* 11 */ "r..nnn....n..n..n..j",
        /* 12 */ "j.........n..n..n..j",
        /* 13 */ "j.........n..n.....j",
        /* 14 */ "jjjjjjjjjjj81j61jjnj",
    },
    {   // room 13
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "sssssssss11o11111111",
        /*  1 */ "zrrrrrrrr..........1",
        /*  2 */ "stssrssss11111.....1",
        /*  3 */ "ssssrssss..B.1.....1",
        /*  4 */ "rrrrrrrrz....1.11...",
        /*  5 */ "sussrssvz..1.1......",
        /*  6 */ "ssssrsssz..n.1......",
        /*  7 */ "zrrrrrrrz..n......11",
        /*  8 */ "swsssssxz..n.111.111",
        /*  9 */ "ssssssssz..jj...11.f",
        /* 10 */ "jrrrrrrrs.....68n..f",
        /* 11 */ "srsyrssrs..jj11nn..f",
        /* 12 */ "srssrzsrs..........1",
        /* 13 */ "rrzsrzsrr..........1",
        /* 14 */ "sssssssss111911jj261",
    },
    {   // room 14
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "1jjjjon...........o1",
        /*  1 */ "1...j.n........n...1",
        /*  2 */ "1.j.j.nrnnnj....1111",
        /*  3 */ "1.j...n............1",
        /*  4 */ "1.j.................",
        /*  5 */ "1.jj...1..1..1..1.11",
        /*  6 */ "1.nn..j.jj.........1",
        /*  7 */ "1.nn..n............1",
        /*  8 */ "1.nnj.n......j.....1",
        /*  9 */ "1.nn......j.j...jj.1",
        /* 10 */ "1.nn.......j.......1",
        /* 11 */ "1.nnj......n.......1",
        /* 12 */ "1.nn....j......j..11",
        /* 13 */ "1.nn................",
        /* 14 */ "1.nnnonnnnnj.....111",
    },
    {   // room 15
        //       00000000001111111111
        //       01234567890123456789
        /*  0 */ "jjjjjjjjjjjjjjjjj111",
        /*  1 */ "jjjjjjjjjjjjjjjjj111",
        /*  2 */ "jjjjjjjjjjjjjjjjj111",
        /*  3 */ "jjjjjjjjjjjjjjjjj111",
        /*  4 */ "jjjjjjjjjjjjjjjjj111",
        /*  5 */ "....................",
        /*  6 */ "....................",
        /*  7 */ "o...................",
        /*  8 */ "....................",
        /*  9 */ "jjjjjjjjjjjjjjjjj111",
        /* 10 */ "jjjjjjjjjjjjjjjjj111",
        /* 11 */ "jjjjjjjjjjjjjjjjj111",
        /* 12 */ "jjjjjjjjjjjjjjjjj111",
        /* 13 */ "jjjjjjjjjjjjjjjjj111",
        /* 14 */ "jjjjjjjjjjjjjjjjj111",
    },
};

// The codes the layouts may hold: the blocks of the tile table, nothing else.
constexpr bool layout_code(int code) {
    // The notation in tile_codes.h is wider than this set: 'd' gives 100 and '#' gives 255, and
    // both are refused here, as is the -1 that tile_from_char returns for an unknown character.
    // Both blanks are named singly because 10 lies between the digits and them and has no
    // character.
    return (code >= 0 && code <= 9) || code == Blank11 || code == Blank12 ||
           (code >= HiddenVanillaBlock && code <= DisguisedDeathBlock);
}

// Runs at compile time through the static_assert below, so a mistyped layout stops the build
// instead of reaching decode_rooms.
constexpr bool layouts_well_formed() {
    for (const auto& room : ROOMS) {
        for (std::string_view row : room) {
            // The array bounds fix the number of rooms and rows but not the width of a row. A row
            // left out of the table becomes an empty string_view of size 0, so this test catches
            // missing rows as well as short or long ones.
            if (row.size() != static_cast<std::size_t>(GRID_COLS)) return false;
            for (char ch : row)
                if (!layout_code(tile_from_char(ch))) return false;
        }
    }
    return true;
}
static_assert(layouts_well_formed(), "every room is 15 rows of 20 known grid characters");

// The layouts decoded once, at compile time: a frame copies bytes instead of reading
// characters.
using RoomCells = std::array<std::uint8_t, ROOM_ROWS * GRID_COLS>;
// Stores each room row by row, at index col + row * GRID_COLS, the same order as game.tiles, which
// is what lets load_room_tiles copy a room in one piece. The narrowing to a byte loses nothing,
// because layouts_well_formed has limited the codes to 0-122.
constexpr std::array<RoomCells, ROOM_COUNT> decode_rooms() {
    std::array<RoomCells, ROOM_COUNT> cells{};
    for (int room = 0; room < ROOM_COUNT; ++room)
        for (int row = 0; row < ROOM_ROWS; ++row)
            for (int col = 0; col < GRID_COLS; ++col)
                cells[room][col + row * GRID_COLS] = static_cast<std::uint8_t>(
                    tile_from_char(ROOMS[room][row][static_cast<std::size_t>(col)]));
    return cells;
}
constexpr std::array<RoomCells, ROOM_COUNT> ROOM_CELLS = decode_rooms();

// The row comes first, so {14, 7} in the tables below is row 14, column 7. This is the reverse of
// the usual x, y order; swapping the two could still compile and put the block elsewhere.
struct Cell {
    int row;
    int col;
};

// Needed at compile time by the check on the flood's last cell and by doubled_trail_cells.
constexpr bool operator==(Cell a, Cell b) { return a.row == b.row && a.col == b.col; }

// Replaces whatever the layout put in the cell, for this frame's grid. The cell must lie in rows
// 0-14 and columns 0-19, which the constant tables passed in here keep to. Row 9, column 16 is
// index 16 + 9 * 20 = 196.
void set_cell(Cell cell, int code) {
    game.tiles[cell.col + cell.row * GRID_COLS] = static_cast<std::uint8_t>(code);
}

// A stretch of a path along one row or one column, walked from `from` to `to` (either way),
// covering the steps first_step..last_step.
enum Along { ALONG_ROW, ALONG_COLUMN };
// Both pairs of bounds are inclusive. For example {2, 9, ALONG_ROW, 1, 8, 1} is steps 2 to 9
// walking row 1 leftwards from column 8 to column 1, eight steps for eight cells.
struct Run {
    int first_step;
    int last_step;
    Along along;
    int line;  // the row (ALONG_ROW) or the column (ALONG_COLUMN)
    int from;
    int to;
};

// Counts both ends, whichever way the run is walked: 8 to 1 gives 7 + 1 = 8, and a run that starts
// and ends on the same cell gives 1.
constexpr int run_length(const Run& run) {
    return (run.to >= run.from ? run.to - run.from : run.from - run.to) + 1;
}

// The runs follow on from step `first` without gaps, each as long as its step range, and
// stay inside rows 0-14 and columns 0-19.
template <std::size_t R>
constexpr bool runs_consistent(const Run (&runs)[R], int first, int count) {
    // The step the coming run has to start with. Starting from `first` lets the same check serve
    // the flood, numbered from 0, and the trail, numbered from 1.
    int next = first;
    for (const Run& run : runs) {
        // A gap or an overlap in the step numbers fails the first half; a step range that
        // disagrees with the distance walked fails the second. lay_path ignores the step numbers
        // and just counts cells, so without this the numbers in the tables could drift from the
        // real positions in the path.
        if (run.first_step != next || run.last_step - run.first_step + 1 != run_length(run))
            return false;
        // The two limits swap with the direction: a run along a row has a row as its line (below
        // 15) and walks over columns (below 20), and a run along a column the other way round.
        const int line_limit = run.along == ALONG_ROW ? ROOM_ROWS : GRID_COLS;
        const int walk_limit = run.along == ALONG_ROW ? GRID_COLS : ROOM_ROWS;
        if (run.line < 0 || run.line >= line_limit) return false;
        if (run.from < 0 || run.from >= walk_limit || run.to < 0 || run.to >= walk_limit)
            return false;
        next = run.last_step + 1;
    }
    // The total must match the array that lay_path fills. With too few cells the end of the path
    // would stay at {0, 0}, and a timed block would appear in the top left corner. For the trail,
    // the last step is 59, so next ends at 60 = 1 + 59.
    return next == first + count;
}

// The cells of a path in step order; element 0 is the run table's first step.
template <std::size_t N, std::size_t R>
constexpr std::array<Cell, N> lay_path(const Run (&runs)[R]) {
    // N has to be given by the caller, while R is deduced from the table. Consecutive runs need
    // not touch: neither this function nor runs_consistent looks at the distance between one run's
    // end and the next one's start.
    std::array<Cell, N> path{};
    std::size_t i = 0;
    for (const Run& run : runs) {
        // A run of a single cell gets direction 1, which has no effect, as the loop then goes
        // round once with k = 0.
        const int dir = run.to >= run.from ? 1 : -1;
        for (int k = 0; k < run_length(run); ++k) {
            const int at = run.from + dir * k;
            // The fixed coordinate and the moving one trade places here, so that both kinds of run
            // come out as {row, column}.
            path[i++] = run.along == ALONG_ROW ? Cell{run.line, at} : Cell{at, run.line};
        }
    }
    return path;
}

// ---- Room 4: ten vanishing blocks on the 780-frame cycle, and the switch. ----

// Block n appears VANISH_STAGGER frames after block n-1 and stays VANISH_SHOWN frames.
constexpr int VANISH_STAGGER = 60;  // frames
// Three times the stagger, so up to three blocks stand at once: at timer 150 they are blocks 0
// (0-179), 1 (60-239) and 2 (120-299). The last block, n = 9, shows from 540 to 719, which leaves
// the final 60 frames of the cycle without a block.
constexpr int VANISH_SHOWN = 180;   // frames

// The position in this list sets the time a block appears, so reordering it changes the route.
// Each cell is in SWITCH_CELLS too. Row 9, column 13 is a FireBlock in the layout; its vanishing
// block covers the fire, which is back once the window ends.
constexpr Cell VANISHING_CELLS[] = {
    {14, 7}, {14, 11}, {14, 15}, {11, 16}, {9, 17},
    {8, 15}, {9, 13}, {10, 11}, {10, 7}, {9, 4},
};
static_assert(std::size(VANISHING_CELLS) == 10);

// Once worked, the switch makes the ten vanishing blocks and the thirteen fire blocks of
// the lower maze into solid white blocks for good.
constexpr Cell SWITCH_CELLS[] = {
    {8, 15},
    {9, 4}, {9, 5}, {9, 9}, {9, 13}, {9, 17},
    {10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 6}, {10, 7}, {10, 8}, {10, 10}, {10, 11},
    {10, 12}, {10, 14},
    {11, 7}, {11, 11}, {11, 16},
    {14, 7}, {14, 11}, {14, 15},
};
static_assert(std::size(SWITCH_CELLS) == 23);

// Besides the grid, this can change game.switch_on. No cell is cleared here: the layout has just
// been copied, so a block outside its window is already gone.
void set_room4_cells() {
    for (int n = 0; n < static_cast<int>(std::size(VANISHING_CELLS)); ++n) {
        const int first = VANISH_STAGGER * n;
        // The window includes both ends, hence the - 1. Block 3 starts at 180, the frame after
        // block 0's last one, 179.
        if (game.vanish_timer >= first && game.vanish_timer <= first + VANISH_SHOWN - 1)
            set_cell(VANISHING_CELLS[n], VanishingBlock);
    }
    // Landing on the switch with SixthSense works it; after that it stays worked for as
    // long as switch_on stays 1. Applied last, so its cells win over the vanishing cycle.
    const bool worked_now = game.ability == SixthSense && game.offered_ability == SWITCH_OFFER;
    // The first condition can stop holding as soon as the ability or the offer changes; the second
    // keeps the blocks solid on the frames after that.
    if (worked_now || game.switch_on == 1) {
        for (Cell cell : SWITCH_CELLS) set_cell(cell, VanillaBlock);
        // Remembers the switch beyond this frame. check_exits records the value when the player
        // enters room 4 from room 2, and restore_checkpoint puts that record back, so a continue
        // can return the room to its state before the switch was worked.
        game.switch_on = 1;
    }
}

// ---- Room 5: the flood, one more DeathBlock every 10 frames of timer A. ----

constexpr int FLOOD_STEP_FRAMES = 10;
// Steps are numbered 0 to 114, so the last cell floods at frame 10 * 114 = 1140.
constexpr int FLOOD_STEPS = 115;

// The flood also fills side pockets, so the path jumps in places. Steps 62 and 63 run left along
// row 3 to column 3, and step 64 picks up again at column 6, on the other side of column 5, which
// the flood has just climbed.
constexpr Run FLOOD_RUNS[] = {
    {  0,   1, ALONG_COLUMN,  9,  0,  1},
    {  2,   9, ALONG_ROW,     1,  8,  1},
    { 10,  14, ALONG_COLUMN,  1,  2,  6},
    { 15,  16, ALONG_COLUMN,  2,  6,  7},
    { 17,  20, ALONG_COLUMN,  1,  7, 10},
    { 21,  23, ALONG_COLUMN,  2, 10, 12},
    { 24,  25, ALONG_ROW,    12,  3,  4},
    { 26,  31, ALONG_ROW,    13,  4,  9},
    { 32,  47, ALONG_ROW,    10,  3, 18},
    { 48,  51, ALONG_COLUMN, 14, 11, 14},
    { 52,  53, ALONG_ROW,     9,  4,  5},
    { 54,  56, ALONG_COLUMN,  5,  8,  6},
    { 57,  58, ALONG_COLUMN,  4,  6,  5},
    { 59,  61, ALONG_COLUMN,  5,  5,  3},
    { 62,  63, ALONG_ROW,     3,  4,  3},
    { 64,  75, ALONG_ROW,     3,  6, 17},
    { 76,  77, ALONG_COLUMN, 17,  2,  1},
    { 78,  83, ALONG_ROW,     1, 16, 11},
    { 84,  88, ALONG_COLUMN, 18,  1,  5},
    { 89,  99, ALONG_ROW,     5, 17,  7},
    {100, 102, ALONG_COLUMN,  7,  6,  8},
    {103, 114, ALONG_ROW,     8,  8, 19},
};
static_assert(runs_consistent(FLOOD_RUNS, 0, FLOOD_STEPS));

// The run table starts at step 0, so the index into this array is the step number itself.
constexpr auto FLOOD_PATH = lay_path<FLOOD_STEPS>(FLOOD_RUNS);
static_assert(FLOOD_PATH[FLOOD_STEPS - 1] == Cell{8, 19}, "the flood ends on the right edge");

void set_room5_cells() {
    // The frame count alone decides what is flooded; timer_a_on is not read. When
    // restore_checkpoint sets the count to 0, the next load shows the bare layout, and the flood
    // is drained without any cell being cleared.
    const int t = game.timer_a_frames;
    // Step 0 floods on the first frame of the timer, every later step 10 frames apart.
    for (int s = 0; s < FLOOD_STEPS; ++s) {
        // Step 0 would otherwise start at 10 * 0 = 0 and be flooded while the timer stands idle at
        // 0.
        const int from = s == 0 ? 1 : FLOOD_STEP_FRAMES * s;
        // There is no upper bound, so a flooded cell stays flooded as the count rises. At t = 25
        // steps 0, 1 and 2 are in place.
        if (t >= from) set_cell(FLOOD_PATH[s], DeathBlock);
    }
}

// ---- Room 7: the platform that turns into a train of blocks running along the trail. ----

constexpr int TRAIN_STEP_FRAMES = 20;  // frames per cell the train moves on
// Five times TRAIN_STEP_FRAMES, which makes the train five blocks long, the same as the platform
// it comes from. Changing either constant alone changes that length.
constexpr int TRAIN_CELL_FRAMES = 100; // frames each trail cell stays a block

// `limit` is the last frame on which the cell still belongs to the platform; it is empty from
// limit + 1 on.
struct PlatformCell {
    int col;
    int limit;  // timer B frames after which the cell has left the platform
};
constexpr int PLATFORM_ROW = 9;
// The cells leave from the right, one every 20 frames, in time with the trail growing on the left:
// at frame 21 column 16 empties and trail step 1 fills column 11. The limits therefore have to
// follow TRAIN_STEP_FRAMES.
constexpr PlatformCell PLATFORM_CELLS[] = {{16, 20}, {15, 40}, {14, 60}, {13, 80}, {12, 100}};

constexpr int TRAIL_STEPS = 59;
// Step 1 is the cell just left of the platform, row 9, column 11, and the numbering from 1 makes
// it start one move after the platform does.
constexpr Run TRAIL_RUNS[] = {
    {  1,  11, ALONG_ROW,     9, 11,  1},
    { 12,  13, ALONG_COLUMN,  1,  8,  7},
    { 14,  15, ALONG_ROW,     7,  2,  3},
    { 16,  20, ALONG_ROW,     6,  3,  7},
    { 21,  23, ALONG_COLUMN,  7,  5,  3},
    { 24,  27, ALONG_ROW,     3,  6,  3},
    { 28,  29, ALONG_COLUMN,  3,  2,  1},
    { 30,  31, ALONG_ROW,     1,  4,  5},
    { 32,  35, ALONG_COLUMN,  5,  2,  5},
    { 36,  38, ALONG_ROW,     5,  4,  2},
    { 39,  43, ALONG_COLUMN,  2,  6, 10},
    { 44,  50, ALONG_ROW,    10,  3,  9},
    { 51,  54, ALONG_COLUMN,  9,  9,  6},
    { 55,  59, ALONG_COLUMN, 10,  6,  2},
};
static_assert(runs_consistent(TRAIL_RUNS, 1, TRAIL_STEPS));

// TRAIL[k - 1] is trail step k.
constexpr auto TRAIL = lay_path<TRAIL_STEPS>(TRAIL_RUNS);

// Counts pairs of equal steps, so a cell visited three times would count as three. The four pairs
// are steps 3 and 51, 10 and 42, 14 and 40, and 25 and 33.
constexpr int doubled_trail_cells() {
    int n = 0;
    for (std::size_t i = 0; i < TRAIL.size(); ++i)
        for (std::size_t j = i + 1; j < TRAIL.size(); ++j)
            if (TRAIL[i] == TRAIL[j]) ++n;
    return n;
}
static_assert(doubled_trail_cells() == 4, "the trail crosses itself at four cells");

// Row 10, column 1 holds the train's tail while the platform first moves off, and again
// each time the trail passes beside it (trail steps 7, 14, ..., 56).
constexpr Cell TRAIL_SIDE_CELL = {10, 1};
// Seven train moves of 20 frames, so the windows of this cell coincide with those of trail steps
// 7, 14 and so on: the first is frames 141-240. It must change together with TRAIN_STEP_FRAMES.
constexpr int SIDE_CELL_PERIOD = 140;  // frames
constexpr int SIDE_CELL_REPEATS = 8;

void set_room7_cells() {
    const int f = game.timer_b_frames;
    // Needed just for the platform's change into plain blocks and for the side cell's first
    // window. The emptying and the trail depend on the frame count alone.
    const bool running = game.timer_b_on == 1;
    for (const PlatformCell& p : PLATFORM_CELLS) {
        const Cell cell{PLATFORM_ROW, p.col};
        // Tested first, so a cell that has left stays empty whatever timer_b_on says. Until the
        // timer runs neither branch applies, and the layout's TriggerBlockB remains in columns
        // 12-16.
        if (f > p.limit)
            set_cell(cell, Empty);
        else if (running && f >= 1)
            set_cell(cell, VanillaBlock);
    }
    for (int k = 1; k <= TRAIL_STEPS; ++k) {
        // Step k is a block from frame 20k + 1 to 20k + 100. At frame 101 these are steps 1 to 5,
        // and column 12, the last of the platform, has just emptied.
        const int from = TRAIN_STEP_FRAMES * k + 1;
        // Blocks are added and not cleared outside their window, which matters where the trail
        // crosses itself: clearing for step 42 would wipe the block that step 10 has put in the
        // same cell.
        if (f >= from && f <= from + TRAIN_CELL_FRAMES - 1) set_cell(TRAIL[k - 1], VanillaBlock);
    }
    // Frames 1-100, the time the platform takes to leave. The cell is then free until 141, when
    // the first repeat begins.
    bool side = running && f >= 1 && f <= TRAIN_CELL_FRAMES;
    for (int m = 1; m <= SIDE_CELL_REPEATS; ++m) {
        const int from = SIDE_CELL_PERIOD * m + 1;
        // The last repeat, m = 8, covers frames 1121-1220, the same as trail step 56.
        if (f >= from && f <= from + TRAIN_CELL_FRAMES - 1) side = true;
    }
    if (side) set_cell(TRAIL_SIDE_CELL, VanillaBlock);
}

// ---- Room 10: four blocks blinking on the 360-frame cycle. ----

struct Window {
    int first;  // frames, both bounds included
    int last;
};
struct BlinkingCell {
    Cell cell;
    Window shown[2];  // an unused window is {-1, -1}: the timer is never negative there
};
// Each window lasts 120 frames and the starts are 60 apart, so a block overlaps the next by 60
// frames, the time there is to cross. The second cell is shown twice in a cycle: at 0-59 the first
// block stands alone, and at 300-359 the second does.
constexpr BlinkingCell BLINKING_CELLS[] = {
    {{8, 1}, {{0, 119}, {-1, -1}}},
    {{6, 5}, {{60, 179}, {240, 359}}},
    {{2, 3}, {{120, 239}, {-1, -1}}},
    {{3, 1}, {{180, 299}, {-1, -1}}},
};

void set_room10_cells() {
    // The unused windows are skipped by the test on w.first below, so -1 is a marker and not a
    // time.
    const int t = game.room10_timer;
    for (const BlinkingCell& b : BLINKING_CELLS)
        for (const Window& w : b.shown)
            if (w.first >= 0 && t >= w.first && t <= w.last) set_cell(b.cell, VanishingBlock);
}

}  // namespace

void load_room_tiles() {
    // With a room number outside the table the grid keeps what it held, and no layout is read out
    // of bounds.
    if (game.room < 0 || game.room >= ROOM_COUNT) return;
    const RoomCells& layout = ROOM_CELLS[static_cast<std::size_t>(game.room)];
    // Must come before the switch: the copy wipes the timed cells of the previous frame, and the
    // functions below then write just those due now. In the other order the layout would overwrite
    // them.
    std::copy(layout.begin(), layout.end(), game.tiles);  // rows 0-14; row 15 stays
    switch (game.room) {
        // Rooms without a case here are their layout alone. A new room with timed cells needs its
        // own case.
        case 4: set_room4_cells(); break;
        case 5: set_room5_cells(); break;
        case 7: set_room7_cells(); break;
        case 10: set_room10_cells(); break;
        default: break;
    }
}
