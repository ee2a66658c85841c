// Room exits and the checkpoint: thresholds, carried-over positions, the chains of two
// exits in one frame, what each exit records, and what a continue puts back.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "test_support.h"
#include "world/exits.h"

namespace {

using ExitTest = GameTest;

void place(int room, float x, float y) {
    game.room = room;
    game.player_x = x;
    game.player_y = y;
}

// One start position and the state expected after a single check_exits call. The code reads as the
// room left followed by the room entered, so 610 leads from room 6 to room 10. A final 1 or 2
// tells apart two exits between the same rooms, as 241 and 242 do from room 2 to room 4.
struct ExitCase {
    const char* name;
    int room;
    float x, y;
    int new_room;  // the room stays when no exit is taken
    float new_x, new_y;
    int code;  // 0: no exit taken
};

TEST_F(ExitTest, EdgesAndWhereTheyLead) {
    // Rows with code 0 repeat their start position, since a missed exit must not move the player.
    // Room 1 sends top 240 to room 2 and top 241 to room 3, while rooms 2 and 4 take no exit at
    // exactly 240. A carried coordinate starts from the truncated edge: x 300.9 leaves room 6 as
    // left 293 and becomes 293.
    const std::vector<ExitCase> cases = {
        // Room 0's right edge is at left 631, room 1's left edge at left 9.
        {"Room0Left630Stays", 0, 637.5f, 100.0f, 0, 637.5f, 100.0f, 0},
        {"Room0Left631", 0, 638.5f, 100.0f, 1, 32.0f, 252.0f, 1},
        {"Room1Left10Stays", 1, 17.5f, 252.0f, 1, 17.5f, 252.0f, 0},
        {"Room1Left9", 1, 16.5f, 252.0f, 0, 608.0f, 84.0f, 10},
        // Truncation toward zero: 7.0 gives left 0, 6.5 gives left -1.
        {"Room2LeftZeroStays", 2, 7.0f, 100.0f, 2, 7.0f, 100.0f, 0},
        {"Room2LeftMinusOne", 2, 6.5f, 100.0f, 1, 608.0f, -180.0f, 21},
        // Two exits on one edge, split by the top edge; exactly 240 takes neither.
        {"Room1RightHigh", 1, 640.0f, 247.5f, 2, 32.0f, 512.0f, 12},
        {"Room1RightLow", 1, 640.0f, 248.5f, 3, 30.0f, -143.0f, 13},
        {"Room2RightTop240Stays", 2, 660.0f, 247.5f, 2, 660.0f, 247.5f, 0},
        {"Room2RightLow", 2, 660.0f, 300.0f, 4, 32.0f, 292.0f, 241},
        {"Room2RightHigh", 2, 660.0f, 100.0f, 4, 64.0f, 92.0f, 242},
        {"Room4LeftTop240Stays", 4, -10.0f, 247.5f, 4, -10.0f, 247.5f, 0},
        {"Room4LeftLow", 4, -10.0f, 300.0f, 2, 608.0f, 292.0f, 421},
        {"Room4LeftHigh", 4, -10.0f, 100.0f, 2, 544.0f, 124.0f, 422},
        // A bottom exit that needs the player over the gap, and its way back up.
        {"Room2BottomOverGap", 2, 470.0f, 500.0f, 3, 496.0f, 32.0f, 23},
        {"Room2BottomBesideGap", 2, 400.0f, 500.0f, 2, 400.0f, 500.0f, 0},
        {"Room3TopOverGap", 3, 470.0f, -10.0f, 2, 496.0f, 480.0f, 32},
        // Carried-over x on vertical exits; room 11's bottom only up to top 640.
        {"Room6Bottom", 6, 300.9f, 490.0f, 10, 293.0f, 32.0f, 610},
        {"Room11Bottom", 11, 100.0f, 600.0f, 6, 92.0f, 16.0f, 116},
        {"Room11FarBelowStays", 11, 100.0f, 650.0f, 11, 100.0f, 650.0f, 0},
        {"Room8RightLow", 8, 660.0f, 400.0f, 6, 32.0f, 448.0f, 86},
        {"Room8RightHighStays", 8, 660.0f, 300.0f, 8, 660.0f, 300.0f, 0},
        {"Room15Right", 15, 660.0f, 200.0f, 0, 32.0f, 128.0f, 150},
        // No way out of room 7, nor from outside the world.
        {"Room7", 7, -100.0f, 900.0f, 7, -100.0f, 900.0f, 0},
        {"NoRoom", 16, -100.0f, 900.0f, 16, -100.0f, 900.0f, 0},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh game for each row keeps the previous row's code out of checkpoint.entry, which
        // the rows without an exit expect to be 0.
        game = initial_game_state();
        place(c.room, c.x, c.y);
        check_exits();
        EXPECT_EQ(game.room, c.new_room);
        // Exact comparison works here because landing positions are whole numbers that a float
        // holds exactly, and a player who stays keeps the very value that was placed.
        EXPECT_EQ(game.player_x, c.new_x);
        EXPECT_EQ(game.player_y, c.new_y);
        EXPECT_EQ(game.checkpoint.entry, c.code);
    }
}

// The height is carried through the truncated top edge both ways. Here y 100 gives top 92, and
// adding 160 lands at 252; on the way back 252 gives top 244, and subtracting 160 lands at 84.
// Each crossing of a whole-numbered y therefore takes off 8 pixels.
TEST_F(ExitTest, CrossingThereAndBackLandsEightPixelsHigher) {
    place(0, 640.0f, 100.0f);
    check_exits();
    EXPECT_EQ(game.room, 1);
    EXPECT_EQ(game.player_x, 32.0f);
    EXPECT_EQ(game.player_y, 252.0f);
    game.player_x = 16.5f;  // walked back to left 9
    check_exits();
    EXPECT_EQ(game.room, 0);
    EXPECT_EQ(game.player_x, 608.0f);
    EXPECT_EQ(game.player_y, 84.0f);
}

// Has the same fields as ExitCase, but the expected room, position and code are those after the
// last exit of the chain.
struct ChainCase {
    const char* name;
    int room;
    float x, y;
    int new_room;
    float new_x, new_y;
    int code;
};

// The rows are tested once in table order, so an exit into a room whose row comes later is
// followed at once; the checkpoint keeps only the last one.
TEST_F(ExitTest, ChainsOfTwoExitsInOneCall) {
    // Each pair of rows differs by one pixel on the edge that decides the second exit. From room
    // 14, x 13.5 gives left 6, which becomes x 6 in room 0; that is left -1, so room 15 follows.
    // With x 14.5 the player arrives at x 7, which is left 0, and stays.
    const std::vector<ChainCase> cases = {
        {"Room14To0To15", 14, 13.5f, 500.0f, 15, 608.0f, 256.0f, 15},
        {"Room14To0Stops", 14, 14.5f, 500.0f, 0, 7.0f, 32.0f, 140},
        {"Room9To10To6", 9, 660.0f, 45.5f, 6, 24.0f, 448.0f, 106},
        {"Room9To10Stops", 9, 660.0f, 46.5f, 10, 32.0f, 7.0f, 910},
        {"Room6To11To12", 6, 14.0f, 5.0f, 12, 608.0f, 176.0f, 1112},
        {"Room6To11Stops", 6, 14.5f, 5.0f, 11, 7.0f, 464.0f, 611},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        game = initial_game_state();
        // These two values must turn up in the checkpoint below, which shows that exits record the
        // abilities as well as the position.
        game.ability = Bolt;
        game.offered_ability = 5;
        place(c.room, c.x, c.y);
        check_exits();
        EXPECT_EQ(game.room, c.new_room);
        EXPECT_EQ(game.player_x, c.new_x);
        EXPECT_EQ(game.player_y, c.new_y);
        EXPECT_EQ(game.checkpoint.entry, c.code);
        EXPECT_EQ(game.checkpoint.x, c.new_x);
        EXPECT_EQ(game.checkpoint.y, c.new_y);
        EXPECT_EQ(game.checkpoint.ability, Bolt);
        EXPECT_EQ(game.checkpoint.offered_ability, 5);
    }
}

// The code names the exit that the position must trigger; the two flags say whether that exit
// zeroes room_frames and jump_speed.
struct SideEffectCase {
    int room;
    float x, y;
    int code;
    bool resets_frames;
    bool stops_jump;
};

TEST_F(ExitTest, GraceCounterAndJumpAsEachExitSays) {
    const std::vector<SideEffectCase> cases = {
        {0, 640.0f, 100.0f, 1, true, false},    {1, 640.0f, 100.0f, 12, false, false},
        {3, -10.0f, 100.0f, 31, false, false},  {3, 300.0f, 500.0f, 35, true, true},
        {5, 300.0f, -10.0f, 53, true, true},    {5, 300.0f, 500.0f, 57, true, true},
        {8, -10.0f, 100.0f, 83, false, false},  {9, -10.0f, 100.0f, 95, true, false},
    };
    for (const SideEffectCase& c : cases) {
        SCOPED_TRACE(c.code);
        game = initial_game_state();
        // Nonzero start values let a reset to 0 be told from a value left alone.
        game.room_frames = 99;
        game.jump_speed = 8.0f;
        game.ability = Chicken;
        place(c.room, c.x, c.y);
        check_exits();
        // An assertion that stops the test, because the effects below mean nothing if another exit
        // was taken.
        ASSERT_EQ(game.checkpoint.entry, c.code);
        EXPECT_EQ(game.room_frames, c.resets_frames ? 0 : 99);
        EXPECT_EQ(game.jump_speed, c.stops_jump ? 0.0f : 8.0f);
        EXPECT_EQ(game.ability, Chicken);
    }
}

// The steps share one game and depend on their order: each later step checks what the earlier
// exits left in the checkpoint.
TEST_F(ExitTest, CheckpointRecordsTheExitAndWhatItSays) {
    // Into room 5 from room 3: room 5 remembered.
    game.ability = DoubleJump;
    game.offered_ability = 3;
    place(3, 300.0f, 500.0f);
    check_exits();
    EXPECT_EQ(game.checkpoint.entry, 35);
    // checkpoint.room is a separate record from checkpoint.entry and can lag behind it, as the
    // next step shows.
    EXPECT_EQ(game.checkpoint.room, 5);
    EXPECT_EQ(game.checkpoint.x, 304.0f);
    EXPECT_EQ(game.checkpoint.y, 32.0f);
    EXPECT_EQ(game.checkpoint.ability, DoubleJump);
    EXPECT_EQ(game.checkpoint.offered_ability, 3);

    // The fall into room 7 writes only its code.
    game.ability = Rockbill;
    // The live abilities now differ from the recorded ones, so a checkpoint that still holds
    // DoubleJump and 3 proves the fall did not overwrite them.
    game.offered_ability = 9;
    place(5, 100.0f, 500.0f);
    check_exits();
    EXPECT_EQ(game.room, 7);
    EXPECT_EQ(game.checkpoint.entry, 57);
    EXPECT_EQ(game.checkpoint.x, 304.0f);
    EXPECT_EQ(game.checkpoint.y, 32.0f);
    EXPECT_EQ(game.checkpoint.ability, DoubleJump);
    EXPECT_EQ(game.checkpoint.offered_ability, 3);
    EXPECT_EQ(game.checkpoint.room, 5);

    // Back into room 1 from room 3: room 1 remembered.
    place(3, -10.0f, 100.0f);
    check_exits();
    EXPECT_EQ(game.checkpoint.entry, 31);
    EXPECT_EQ(game.checkpoint.room, 1);

    // Only the two ways into room 4 from room 2 save the switch.
    for (float y : {300.0f, 100.0f}) {
        // Live and saved switch start out different on both passes, so the 1 found afterwards must
        // have been copied by this very exit. Heights 300 and 100 give tops 292 and 92, one on
        // each side of the split at 240.
        game.switch_on = 1;
        game.checkpoint.switch_on = 0;
        place(2, 660.0f, y);
        check_exits();
        EXPECT_EQ(game.checkpoint.switch_on, 1);
    }
    // The saved switch is still 1 from the loop. An exit that copied the live 0 would show up
    // here.
    game.switch_on = 0;
    place(4, 660.0f, 100.0f);  // into room 6
    check_exits();
    EXPECT_EQ(game.checkpoint.entry, 46);
    EXPECT_EQ(game.checkpoint.switch_on, 1);
    // Still the room written by exit 31; none of the exits taken since has changed it.
    EXPECT_EQ(game.checkpoint.room, 1);
}

// Positions far outside the rooms (as a replay may set them) still give defined edges.
TEST_F(ExitTest, FarPositionsGiveSaturatedEdges) {
    const float inf = std::numeric_limits<float>::infinity();
    // Converting a float beyond the range of int is undefined in C++, so the edges have to be
    // clamped first. The top becomes 2147483647; adding 160 gives 2147483807, and floats of that
    // size lie 256 apart, so the nearest one is 2147483904.
    place(0, 1.0e10f, 3.0e9f);
    check_exits();
    EXPECT_EQ(game.room, 1);
    EXPECT_EQ(game.player_x, 32.0f);
    EXPECT_EQ(game.player_y, 2147483904.0f);  // the largest top edge plus 160, to the float
    place(3, 300.0f, inf);
    check_exits();
    EXPECT_EQ(game.room, 5);
    place(5, -inf, -1.0e12f);
    check_exits();
    EXPECT_EQ(game.room, 3);
    place(12, -1.0e6f, 1.0e6f);
    check_exits();
    EXPECT_EQ(game.checkpoint.entry, 12132);
}

// ---- restore_checkpoint ----

using ContinueTest = GameTest;

// With no exit recorded, a continue falls back to position 50, 50 and no abilities, but leaves the
// room and the jump speed as they are.
TEST_F(ContinueTest, BeforeAnyExitStartsOver) {
    game.room = 2;
    place(2, 300.0f, 300.0f);
    game.ability = Bolt;
    game.offered_ability = 5;
    game.jump_speed = 8.0f;
    restore_checkpoint();
    EXPECT_EQ(game.player_x, 50.0f);
    EXPECT_EQ(game.player_y, 50.0f);
    EXPECT_EQ(game.offered_ability, 0);
    EXPECT_EQ(game.ability, Vanilla);
    EXPECT_EQ(game.room, 2);
    EXPECT_EQ(game.jump_speed, 8.0f);
}

TEST_F(ContinueTest, IntoRoom5RestartsAboveTheShaftWithTheFloodDrained) {
    game.ability = DoubleJump;
    game.offered_ability = 3;
    place(3, 300.0f, 500.0f);
    check_exits();
    game.ability = Vanilla;
    game.offered_ability = 1;
    game.timer_a_on = 1;
    game.timer_a_frames = 700;
    game.timer_b_on = 1;
    game.timer_b_frames = 40;
    game.jump_speed = 8.0f;
    place(5, 200.0f, 300.0f);
    restore_checkpoint();
    EXPECT_EQ(game.room, 5);
    EXPECT_EQ(game.player_x, 304.0f);
    // Not the recorded height: exit 35 stores y 32, and the continue puts the player at 50
    // instead.
    EXPECT_EQ(game.player_y, 50.0f);
    EXPECT_EQ(game.ability, DoubleJump);
    EXPECT_EQ(game.offered_ability, 3);
    EXPECT_EQ(game.jump_speed, 0.0f);
    EXPECT_EQ(game.timer_a_on, 0);
    EXPECT_EQ(game.timer_a_frames, 0);
    // Only the first timer is cleared after exit 35. After exit 57 both are, as the trap room test
    // checks.
    EXPECT_EQ(game.timer_b_on, 1);
    EXPECT_EQ(game.timer_b_frames, 40);
}

// The exits are taken in order, the last being the fall into room 7. The room and x are those
// expected after the continue, and they may stem from different exits: in FromRoom9AfterRoom3To1
// exit 31 supplies room 1, while exit 95 supplies x 608.
struct TrapCase {
    const char* name;
    std::vector<std::pair<int, std::pair<float, float>>> exits;  // room and position of each exit taken
    int room;
    float x;
};

// The fall into room 7 leaves the record of the exit before, and the room that exits 31
// and 35 last wrote.
TEST_F(ContinueTest, FromTheTrapRoomBackToTheExitBefore) {
    const std::vector<TrapCase> cases = {
        {"ByTheShaft", {{3, {300.0f, 500.0f}}, {5, {100.0f, 500.0f}}}, 5, 304.0f},
        {"FromRoom9AfterRoom3To1", {{3, {-10.0f, 100.0f}}, {9, {-10.0f, 100.0f}}, {5, {100.0f, 500.0f}}}, 1, 608.0f},
        {"FromRoom9AfterTheShaft", {{3, {300.0f, 500.0f}}, {9, {-10.0f, 100.0f}}, {5, {100.0f, 500.0f}}}, 5, 608.0f},
        {"FromRoom9Only", {{9, {-10.0f, 100.0f}}, {5, {100.0f, 500.0f}}}, 0, 608.0f},
    };
    for (const TrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        game = initial_game_state();
        // Each step places the player afresh, so the listed exits need not connect; room 9 can
        // follow an arrival in room 1.
        for (const auto& [room, pos] : c.exits) {
            place(room, pos.first, pos.second);
            check_exits();
        }
        ASSERT_EQ(game.room, 7);
        ASSERT_EQ(game.checkpoint.entry, 57);
        game.timer_a_on = game.timer_b_on = 1;
        game.timer_a_frames = game.timer_b_frames = 300;
        game.jump_speed = 8.0f;
        restore_checkpoint();
        EXPECT_EQ(game.room, c.room);
        EXPECT_EQ(game.player_x, c.x);
        EXPECT_EQ(game.player_y, 50.0f);
        EXPECT_EQ(game.jump_speed, 0.0f);
        EXPECT_EQ(game.timer_a_on, 0);
        EXPECT_EQ(game.timer_a_frames, 0);
        EXPECT_EQ(game.timer_b_on, 0);
        EXPECT_EQ(game.timer_b_frames, 0);
    }
}

// Covers both saved switch values and both ways in from room 2, since each of the two exits saves
// the switch itself.
TEST_F(ContinueTest, IntoRoom4PutsTheSwitchBackAsItWasOnEntry) {
    for (int saved : {0, 1}) {
        for (float y : {300.0f, 100.0f}) {
            SCOPED_TRACE(testing::Message() << "switch " << saved << " y " << y);
            game = initial_game_state();
            game.switch_on = saved;
            place(2, 660.0f, y);
            check_exits();
            // Flipped after entry, so the check passes only if the continue really brings back the
            // saved value.
            game.switch_on = 1 - saved;
            game.vanish_timer = 500;
            restore_checkpoint();
            EXPECT_EQ(game.switch_on, saved);
            EXPECT_EQ(game.vanish_timer, 0);
            EXPECT_EQ(game.room, 4);
        }
    }
}

TEST_F(ContinueTest, OtherCodesRestorePositionAndAbilitiesOnly) {
    for (int code_room : {1, 10}) {  // via exits 12 and 109
        SCOPED_TRACE(code_room);
        game = initial_game_state();
        game.ability = SoleKing;
        game.offered_ability = 8;
        place(code_room, code_room == 1 ? 640.0f : -10.0f, 100.0f);
        check_exits();
        // A copy taken on landing, before the fields are disturbed, serves as the expected
        // position and room.
        const GameState after_exit = game;
        game.ability = Vanilla;
        game.offered_ability = 1;
        game.player_x = 400.0f;
        game.player_y = 400.0f;
        // From here on the values must survive the continue, unlike after the exits into rooms 4,
        // 5 and 7, which clear or restore some of them.
        game.jump_speed = 8.0f;
        game.switch_on = 1;
        game.vanish_timer = 33;
        game.timer_a_on = 1;
        game.room_frames = 12;
        restore_checkpoint();
        EXPECT_EQ(game.player_x, after_exit.player_x);
        EXPECT_EQ(game.player_y, after_exit.player_y);
        EXPECT_EQ(game.ability, SoleKing);
        EXPECT_EQ(game.offered_ability, 8);
        EXPECT_EQ(game.room, after_exit.room);
        EXPECT_EQ(game.jump_speed, 8.0f);
        EXPECT_EQ(game.switch_on, 1);
        EXPECT_EQ(game.vanish_timer, 33);
        EXPECT_EQ(game.timer_a_on, 1);
        EXPECT_EQ(game.room_frames, 12);
    }
}

}  // namespace
