// Room layouts: what load_room_tiles writes for each room, and the cells of rooms 4, 5, 7
// and 10 that follow the vanishing cycle, the switch, the flood, the train and the blinkers.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "play/tiles.h"
#include "test_support.h"
#include "world/rooms.h"

namespace {

using Grid = std::array<std::uint8_t, GRID_ROWS * GRID_COLS>;

int cell(int row, int col) { return game.tiles[col + row * GRID_COLS]; }

Grid grid() {
    Grid g;
    std::copy(std::begin(game.tiles), std::end(game.tiles), g.begin());
    return g;
}

void fill_grid(std::uint8_t value) { std::fill(std::begin(game.tiles), std::end(game.tiles), value); }

// Builds `room` with every timed or switched cell showing its grid code: the cycles of
// rooms 4 and 10 stand where no block shows, and the traps and the switch are off.
Grid idle_layout(int room) {
    GameState saved = game;
    game = initial_game_state();
    game.room = room;
    game.vanish_timer = -1;
    game.room10_timer = -1;
    load_room_tiles();
    Grid g = grid();
    game = saved;
    return g;
}

// The cells of rows 0-14 whose code differs from the room's idle layout, as (row, col).
std::vector<std::pair<int, int>> changed_cells(int room) {
    const Grid idle = idle_layout(room);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < ROOM_ROWS * GRID_COLS; ++i)
        if (game.tiles[i] != idle[static_cast<std::size_t>(i)]) out.emplace_back(i / GRID_COLS, i % GRID_COLS);
    return out;
}

using RoomLayoutTest = GameTest;

TEST_F(RoomLayoutTest, RoomOutsideTheWorldLeavesTheGridAsItWas) {
    for (int room : {-1, 16, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(room);
        game.room = 3;
        load_room_tiles();
        const Grid before = grid();
        game.room = room;
        load_room_tiles();
        EXPECT_EQ(grid(), before);
    }
}

// Row 15 lies below the window: nothing writes it, in any room or state; and rows 0-14
// come out the same whatever the grid held before.
TEST_F(RoomLayoutTest, EveryRoomRewritesRowsZeroToFourteenOnlyAndForgetsThePastGrid) {
    const std::vector<std::pair<int, int>> timer_states = {{0, 0}, {400, 700}, {779, 1300}};
    for (int room = 0; room < ROOM_COUNT; ++room) {
        for (auto [short_timer, long_timer] : timer_states) {
            SCOPED_TRACE(testing::Message() << "room " << room << " timers " << short_timer);
            game.room = room;
            game.vanish_timer = short_timer;
            game.room10_timer = short_timer % 360;
            game.timer_a_frames = long_timer;
            game.timer_b_frames = long_timer;
            game.timer_b_on = 1;
            fill_grid(0);
            load_room_tiles();
            const Grid from_empty = grid();
            fill_grid(0xAB);
            load_room_tiles();
            const Grid from_junk = grid();
            for (int i = 0; i < ROOM_ROWS * GRID_COLS; ++i)
                ASSERT_EQ(from_empty[static_cast<std::size_t>(i)], from_junk[static_cast<std::size_t>(i)]) << "cell " << i;
            for (int c = 0; c < GRID_COLS; ++c) {
                EXPECT_EQ(from_empty[static_cast<std::size_t>(c + 15 * GRID_COLS)], 0);
                EXPECT_EQ(from_junk[static_cast<std::size_t>(c + 15 * GRID_COLS)], 0xAB);
            }
        }
    }
}

// The rare codes each stand in one room only (and the two blanks on one cell): a check
// of the layouts against their pictures where a slip would be easy to miss.
TEST_F(RoomLayoutTest, RareCodesStandOnlyWhereTheRoomsPutThem) {
    struct Where {
        int code;
        int room;
        int row = -1;  // a single cell, when given
        int col = -1;
    };
    std::vector<Where> table = {
        {Blank11, 13, 3, 11}, {Blank12, 1, 5, 19}, {HiddenVanillaBlock, 1}, {ChickenBlock, 4},
        {BackdropBlock, 4},   {FakeHeavyBlock, 4}, {HeavyBlock, 4},         {SwitchBlock, 4, 7, 1},
        {TriggerBlockA, 5, 2, 5}, {FakeDeathBlock, 6}, {TriggerBlockB, 7},
    };
    for (int code = DisguisedVanillaBlock; code <= DisguisedDeathBlock; ++code) table.push_back({code, 13});
    for (const Where& w : table) {
        SCOPED_TRACE(testing::Message() << "code " << w.code);
        int found = 0;
        for (int room = 0; room < ROOM_COUNT; ++room) {
            const Grid g = idle_layout(room);
            for (int i = 0; i < ROOM_ROWS * GRID_COLS; ++i) {
                if (g[static_cast<std::size_t>(i)] != w.code) continue;
                ++found;
                EXPECT_EQ(room, w.room) << "cell " << i;
                if (w.row >= 0) {
                    EXPECT_EQ(i, w.col + w.row * GRID_COLS);
                }
            }
        }
        EXPECT_GT(found, 0);
    }
}

TEST_F(RoomLayoutTest, LayoutsReadAsTheirGrids) {
    // Corners and landmarks of a few rooms: the goal of room 0, room 7's floor, room 15's
    // corridor.
    game.room = 0;
    load_room_tiles();
    EXPECT_EQ(cell(10, 10), GoalBlock);
    EXPECT_EQ(cell(2, 0), FakeVanillaBlock);
    EXPECT_EQ(cell(14, 2), EasyModeBlock);
    EXPECT_EQ(cell(14, 7), DumbbellBlock);
    game.room = 7;
    load_room_tiles();
    for (int c = 0; c < GRID_COLS; ++c) EXPECT_EQ(cell(14, c), DeathBlock);
    EXPECT_EQ(cell(6, 18), DoubleJumpBlock);
    game.room = 15;
    load_room_tiles();
    EXPECT_EQ(cell(7, 0), GoalBlock);
    EXPECT_EQ(cell(0, 0), FireBlock);
    EXPECT_EQ(cell(0, 19), VanillaBlock);
    for (int c = 0; c < GRID_COLS; ++c) EXPECT_EQ(cell(6, c), Empty);
}

// ---- Room 4 ----

// The ten vanishing cells in the order they appear.
constexpr std::array<std::pair<int, int>, 10> VANISHING = {{
    {14, 7}, {14, 11}, {14, 15}, {11, 16}, {9, 17}, {8, 15}, {9, 13}, {10, 11}, {10, 7}, {9, 4},
}};

struct VanishCase {
    int timer;
    std::string shown;  // one character per vanishing cell, '#' = VanishingBlock
};

TEST_F(RoomLayoutTest, Room4VanishingBlocksFollowTheCycle) {
    const std::vector<VanishCase> cases = {
        {0, "#........."},   {59, "#........."},  {60, "##........"},  {179, "###......."},
        {180, ".###......"}, {360, "....###..."}, {599, ".......###"}, {660, ".........#"},
        {719, ".........#"}, {720, ".........."}, {779, ".........."}, {-1, ".........."},
        {100000, ".........."},
    };
    game.room = 4;
    for (const VanishCase& c : cases) {
        SCOPED_TRACE(c.timer);
        game.vanish_timer = c.timer;
        load_room_tiles();
        std::string shown;
        for (auto [row, col] : VANISHING) shown += cell(row, col) == VanishingBlock ? '#' : '.';
        EXPECT_EQ(shown, c.shown);
        // Outside its window cell 7 is fire; the others are empty.
        for (std::size_t n = 0; n < VANISHING.size(); ++n) {
            if (shown[n] == '#') continue;
            EXPECT_EQ(cell(VANISHING[n].first, VANISHING[n].second), n == 6 ? FireBlock : Empty);
        }
    }
}

struct SwitchCase {
    const char* name;
    int ability;
    int offered;
    int switch_before;
    bool worked;
};

TEST_F(RoomLayoutTest, Room4SwitchWorkedBySixthSenseOnTheSwitchOrAlreadyOn) {
    const std::vector<SwitchCase> cases = {
        {"SixthSenseOnSwitch", SixthSense, SWITCH_OFFER, 0, true},
        {"AlreadyOn", Vanilla, 1, 1, true},
        {"SixthSenseElsewhere", SixthSense, 6, 0, false},
        {"OnSwitchWithoutSixthSense", Vanilla, SWITCH_OFFER, 0, false},
        {"TwoIsNotOn", Vanilla, 1, 2, false},
    };
    const Grid idle = idle_layout(4);
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        game.room = 4;
        game.ability = c.ability;
        game.offered_ability = c.offered;
        game.switch_on = c.switch_before;
        for (int timer : {0, 400, 750}) {
            game.vanish_timer = timer;
            load_room_tiles();
            if (!c.worked) continue;
            // The ten vanishing cells (nine empty, one fire) and thirteen fire cells of the
            // maze are now white, whatever the cycle.
            int from_empty = 0, from_fire = 0;
            for (auto [row, col] : changed_cells(4)) {
                EXPECT_EQ(cell(row, col), VanillaBlock) << row << "," << col;
                const int was = idle[static_cast<std::size_t>(col + row * GRID_COLS)];
                from_empty += was == Empty;
                from_fire += was == FireBlock;
            }
            EXPECT_EQ(from_empty, 9);
            EXPECT_EQ(from_fire, 14);
            for (auto [row, col] : VANISHING) EXPECT_EQ(cell(row, col), VanillaBlock);
        }
        EXPECT_EQ(game.switch_on, c.worked ? 1 : c.switch_before);
        if (!c.worked) {
            game.vanish_timer = 720;  // no vanishing block either
            load_room_tiles();
            EXPECT_TRUE(changed_cells(4).empty());
        }
    }
    // The switch is room 4's alone.
    game = initial_game_state();
    game.room = 2;
    game.ability = SixthSense;
    game.offered_ability = SWITCH_OFFER;
    load_room_tiles();
    EXPECT_EQ(game.switch_on, 0);
}

// ---- Room 5 ----

struct FloodCase {
    int timer;
    int flooded;
};

TEST_F(RoomLayoutTest, Room5FloodSpreadsOneCellEveryTenFrames) {
    const std::vector<FloodCase> cases = {
        {-5, 0}, {0, 0}, {1, 1}, {9, 1}, {10, 2}, {19, 2}, {20, 3}, {1139, 114}, {1140, 115},
        {INT32_MAX, 115},
    };
    game.room = 5;
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.timer);
        game.timer_a_frames = c.timer;
        load_room_tiles();
        const auto changed = changed_cells(5);
        EXPECT_EQ(static_cast<int>(changed.size()), c.flooded);
        for (auto [row, col] : changed) EXPECT_EQ(cell(row, col), DeathBlock);
        // Where it starts, and where it ends on the right edge.
        EXPECT_EQ(cell(0, 9), c.timer >= 1 ? DeathBlock : Empty);
        EXPECT_EQ(cell(1, 9), c.timer >= 10 ? DeathBlock : Empty);
        EXPECT_EQ(cell(8, 19), c.timer >= 1140 ? DeathBlock : Empty);
    }
    // The flood only fills empty corridor cells.
    const Grid idle = idle_layout(5);
    for (auto [row, col] : changed_cells(5)) EXPECT_EQ(idle[static_cast<std::size_t>(col + row * GRID_COLS)], Empty);
}

// ---- Room 7 ----

constexpr std::pair<int, int> SIDE_CELL = {10, 1};

struct TrainCase {
    const char* name;
    int on;
    int f;
    std::vector<std::pair<int, int>> white;  // platform, trail and side cells that are 1
    int still_trigger;                       // platform cells still TriggerBlockB
};

TEST_F(RoomLayoutTest, Room7PlatformBecomesATrainAlongTheTrail) {
    const std::vector<TrainCase> cases = {
        {"NotYetLanded", 1, 0, {}, 5},
        {"Landed", 1, 1, {{9, 12}, {9, 13}, {9, 14}, {9, 15}, {9, 16}, SIDE_CELL}, 0},
        {"FirstCellHolds", 1, 20, {{9, 12}, {9, 13}, {9, 14}, {9, 15}, {9, 16}, SIDE_CELL}, 0},
        {"FirstCellMoves", 1, 21, {{9, 12}, {9, 13}, {9, 14}, {9, 15}, {9, 11}, SIDE_CELL}, 0},
        {"LastPlatformCell", 1, 100, {{9, 12}, {9, 11}, {9, 10}, {9, 9}, {9, 8}, SIDE_CELL}, 0},
        {"PlatformGone", 1, 101, {{9, 11}, {9, 10}, {9, 9}, {9, 8}, {9, 7}}, 0},
        {"PassesTheSideCell", 1, 141, {{9, 9}, {9, 8}, {9, 7}, {9, 6}, {9, 5}, SIDE_CELL}, 0},
        {"CrossesItself", 1, 1100, {{10, 9}, {9, 9}, {8, 9}, {7, 9}, {6, 9}}, 0},
        {"LastCell", 1, 1280, {{2, 10}}, 0},
        {"Done", 1, 1281, {}, 0},
        {"LongDone", 1, INT32_MAX, {}, 0},
        // Without the flag the platform keeps its look until its limits pass, and the
        // trail still runs on the timer.
        {"TimerWithoutFlag", 0, 30, {{9, 11}}, 4},
        {"NegativeTimer", 1, -1, {}, 5},
    };
    for (const TrainCase& c : cases) {
        SCOPED_TRACE(c.name);
        game = initial_game_state();
        game.room = 7;
        game.timer_b_on = c.on;
        game.timer_b_frames = c.f;
        load_room_tiles();
        std::vector<std::pair<int, int>> white, trigger;
        for (auto [row, col] : changed_cells(7)) {
            if (cell(row, col) == VanillaBlock) white.emplace_back(row, col);
            else EXPECT_EQ(cell(row, col), Empty) << row << "," << col;
        }
        for (int col = 12; col <= 16; ++col)
            if (cell(9, col) == TriggerBlockB) trigger.emplace_back(9, col);
        auto expected = c.white;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(white, expected);
        EXPECT_EQ(static_cast<int>(trigger.size()), c.still_trigger);
    }
}

TEST_F(RoomLayoutTest, Room7TrainIsFiveBlocksLongUntilItRunsOut) {
    game.room = 7;
    game.timer_b_on = 1;
    int last = -1;
    for (int f = 1; f <= 1300; ++f) {
        game.timer_b_frames = f;
        load_room_tiles();
        int blocks = 0;
        for (auto [row, col] : changed_cells(7))
            if (cell(row, col) == VanillaBlock && std::make_pair(row, col) != SIDE_CELL) ++blocks;
        const int expected = f <= 1200 ? 5 : std::max(0, 5 - (f - 1181) / 20);
        ASSERT_EQ(blocks, expected) << "f = " << f;
        last = blocks;
    }
    EXPECT_EQ(last, 0);
}

// ---- Room 10 ----

TEST_F(RoomLayoutTest, Room10BlocksBlinkInOverlappingWindows) {
    const std::array<std::pair<int, int>, 4> cells = {{{8, 1}, {6, 5}, {2, 3}, {3, 1}}};
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "#..."}, {59, "#..."}, {60, "##.."}, {119, "##.."}, {120, ".##."}, {180, "..##"},
        {240, ".#.#"}, {300, ".#.."}, {359, ".#.."}, {360, "...."}, {-1, "...."},
    };
    game.room = 10;
    for (const auto& [timer, shown] : cases) {
        SCOPED_TRACE(timer);
        game.room10_timer = timer;
        load_room_tiles();
        std::string got;
        for (auto [row, col] : cells) got += cell(row, col) == VanishingBlock ? '#' : '.';
        EXPECT_EQ(got, shown);
        EXPECT_EQ(changed_cells(10).size(), static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '#')));
    }
}

}  // namespace
