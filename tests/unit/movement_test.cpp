// Collision of the player square against the cells, the contact effects of the blocks,
// the goal chosen by room and position, and taking abilities with X.
#include "play/movement.h"
#include "play_support.h"

namespace {

using MovementTest = PlayTest;

TEST_F(MovementTest, LandingRestsOnePixelAboveTheRow) {
    grid({"", "", "", "", "", "", "", "", "", "", "11111111111111111111"});  // row 10: y = 320
    place(100.0f, 305.0f);
    game.vertical_speed = 10.0f;
    game.airborne = 1;
    game.jump_count = 2;
    move_player(10.0f, 15.0f, 0.0f);
    EXPECT_EQ(game.player_y, 311.5f);  // bottom edge 319
    EXPECT_EQ(game.vertical_speed, 0.0f);
    EXPECT_EQ(game.airborne, 0);  // the floor is seen below the feet
    EXPECT_EQ(game.jump_count, 0);
    EXPECT_EQ(game.offered_ability, 1);
}

TEST_F(MovementTest, CeilingBumpReversesTheSpeed) {
    grid({"", "", "", "", "", "11111111111111111111"});  // row 5: y = 160 .. 191
    place(100.0f, 200.0f);
    game.vertical_speed = -5.0f;
    move_player(-5.0f, 15.0f, 0.0f);
    EXPECT_EQ(game.vertical_speed, 5.0f);
    EXPECT_EQ(game.player_y - 7.5f, 193.0f);  // one pixel below the cell
}

TEST_F(MovementTest, WallsStopTheEdgesOnePixelShort) {
    grid({"", "", "", "", "", "", "", "", "", ".........11"});  // columns 9-10, row 9
    place(260.0f, 296.0f);  // left of the wall, at the wall's height
    move_player(0.0f, 15.0f, 40.0f);
    EXPECT_EQ(game.player_x + 7.5f, 287.0f);  // column 9 starts at 288

    grid({"", "", "", "", "", "", "", "", "", "..........1"});  // column 10 only
    place(300.0f, 296.0f);
    move_player(0.0f, 15.0f, 15.0f);
    EXPECT_EQ(game.player_x + 7.5f, 319.0f);

    grid({"", "", "", "", "", "", "", "", "", ".........1"});  // column 9 only: 288 .. 319
    place(335.0f, 296.0f);
    move_player(0.0f, 15.0f, -10.0f);
    EXPECT_EQ(game.player_x - 7.5f, 321.0f);
}

TEST_F(MovementTest, ProbeCases) {
    struct Case {
        const char* name;
        float x, y, dx, dy;
        int result;
        float dx_after, dy_after;
    };
    // Column 0 and row 10 hold fire everywhere: contacts show up as deaths.
    const Case cases[] = {
        {"MotionlessInsideSolid", 5.0f, 5.0f, 0.0f, 0.0f, PROBE_UP, 0.0f, 0.0f},
        {"CornerLeftOfGridHitsColumnZero", -10.0f, 100.0f, 0.0f, 5.0f, PROBE_DOWN, 0.0f, -5.0f},
        {"StepOverAWholeCellIsNotStopped", 100.0f, 310.0f, 0.0f, 50.0f, PROBE_NONE, 0.0f, 50.0f},
        {"OutsideTheGridIsEmpty", 700.0f, 100.0f, 5.0f, 0.0f, PROBE_NONE, 5.0f, 0.0f},
        {"MovingDown", 100.0f, 310.0f, 0.0f, 15.0f, PROBE_DOWN, 0.0f, 9.0f},
        {"MovingUp", 100.0f, 360.0f, 0.0f, -15.0f, PROBE_UP, 0.0f, -7.0f},
        {"MovingLeft", 40.0f, 100.0f, -10.0f, 0.0f, PROBE_LEFT, -7.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid({});
        for (int r = 0; r < 15; ++r) put(0, r, FireBlock);
        for (int col = 0; col < 20; ++col) put(col, 10, FireBlock);
        game.scene = Play;
        game.room_frames = 100;
        float dx = c.dx, dy = c.dy;
        EXPECT_EQ(probe(c.x, c.y, dx, dy), c.result);
        EXPECT_EQ(dx, c.dx_after);
        EXPECT_EQ(dy, c.dy_after);
        EXPECT_EQ(game.scene, (c.result == PROBE_NONE || (c.dx == 0.0f && c.dy == 0.0f)) ? Play : GameOver);
    }
}

TEST_F(MovementTest, ContactEffects) {
    struct Case {
        const char* name;
        int code;
        int ability;
        float dx, dy;  // the probe's steps: which way the player meets the cell
        int room_frames;
        int scene, ability_after, offered_after;
    };
    const int o = 77;  // an offer nothing here makes
    const Case cases[] = {
        {"VanillaFromAbove", VanillaBlock, Bolt, 0, 5, 0, Play, Bolt, 1},
        {"VanillaFromBelow", VanillaBlock, Bolt, 0, -5, 0, Play, Bolt, 1},
        {"VanillaFromTheSide", VanillaBlock, Bolt, 5, 0, 0, Play, Bolt, o},
        {"ColourOnlyFromAbove", DoubleJumpBlock, Vanilla, 0, 5, 0, Play, Vanilla, 3},
        {"ColourNotFromBelow", DoubleJumpBlock, Vanilla, 0, -5, 0, Play, Vanilla, o},
        {"HiddenVanilla", HiddenVanillaBlock, Vanilla, 0, 5, 0, Play, Vanilla, 1},
        {"HeavyForcesDumbbellFromTheSide", HeavyBlock, Bolt, -5, 0, 0, Play, Dumbbell, 2},
        {"FireWithinGrace", FireBlock, Vanilla, 5, 0, 10, Play, Vanilla, o},
        {"FireAfterGrace", FireBlock, Vanilla, 5, 0, 11, GameOver, Vanilla, o},
        {"FireNeverKillsSoleKing", FireBlock, SoleKing, 0, 5, 1000, Play, SoleKing, o},
        {"DeathWithinGrace", DeathBlock, SoleKing, 0, 5, 5, Play, SoleKing, o},
        {"DeathAfterGrace", DeathBlock, SoleKing, 0, -5, 6, GameOver, SoleKing, o},
        {"DisguisedDeathRight", DisguisedDeathBlock, Vanilla, 5, 0, 6, GameOver, Vanilla, o},
        {"DisguisedDeathLeftWaits", DisguisedDeathBlock, Vanilla, -5, 0, 10, Play, Vanilla, o},
        {"DisguisedDeathLeftAfter", DisguisedDeathBlock, Vanilla, -5, 0, 11, GameOver, Vanilla, o},
        {"DisguisedBolt", DisguisedBoltBlock, Vanilla, 0, 5, 0, Play, Vanilla, 5},
        {"DisguisedRockbill", DisguisedRockbillBlock, Vanilla, 0, 5, 0, Play, Vanilla, 9},
        {"Switch", SwitchBlock, SixthSense, 0, 5, 0, Play, SixthSense, SWITCH_OFFER},
        {"Vanishing", VanishingBlock, Vanilla, 0, 5, 0, Play, Vanilla, o},
        {"TriggerBDoesNotOffer", TriggerBlockB, Vanilla, 0, 5, 0, Play, Vanilla, o},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid({});
        put(3, 3, c.code);
        game.scene = Play;
        game.ability = c.ability;
        game.offered_ability = o;
        game.room_frames = c.room_frames;
        game.timer_a_frames = 50;
        float dx = c.dx, dy = c.dy;
        EXPECT_NE(probe(100.0f - c.dx, 100.0f - c.dy, dx, dy), PROBE_NONE);
        EXPECT_EQ(game.scene, c.scene);
        EXPECT_EQ(game.ability, c.ability_after);
        EXPECT_EQ(game.offered_ability, c.offered_after);
        EXPECT_EQ(game.timer_a_frames, c.code == DeathBlock ? 0 : 50);
    }
}

TEST_F(MovementTest, TriggersStartTheirTimersOnlyWhenLandedOn) {
    grid({});
    put(3, 3, TriggerBlockA);
    put(5, 3, TriggerBlockB);
    float dx = 5.0f, dy = 0.0f;
    probe(90.0f, 100.0f, dx, dy);  // from the side
    dx = 0.0f;
    dy = -5.0f;
    probe(170.0f, 105.0f, dx, dy);  // from below
    EXPECT_EQ(game.timer_a_on, 0);
    EXPECT_EQ(game.timer_b_on, 0);
    dy = 5.0f;
    probe(100.0f, 95.0f, dx, dy);
    dy = 5.0f;
    probe(170.0f, 95.0f, dx, dy);
    EXPECT_EQ(game.timer_a_on, 1);
    EXPECT_EQ(game.offered_ability, 1);
    EXPECT_EQ(game.timer_b_on, 1);
}

TEST_F(MovementTest, GoalIdByRoomAndPosition) {
    struct Case {
        int room;
        float x, y;  // player centre; left = x - 7.5, top = y - 7.5
        int ability;
        int goal_id;  // 99: unchanged
    };
    const Case cases[] = {
        {0, 100, 100, Vanilla, 0},   {1, 100, 100, Vanilla, 1},    {2, 100, 100, Vanilla, 99},
        {3, 100, 100, Vanilla, 99},  {4, 100, 100, Vanilla, 2},    {5, 100, 100, Vanilla, 3},
        {6, 348.5, 100, Vanilla, 10}, {6, 347.5, 100, Vanilla, 99}, {6, 340, 250, Vanilla, 8},
        {6, 340, 240, Vanilla, 9},   {6, 340, 247.5, Vanilla, 99}, {7, 423.5, 100, Vanilla, 4},
        {7, 422.5, 100, Vanilla, 5}, {8, 100, 100, Vanilla, 99},   {9, 100, 100, Vanilla, 6},
        {10, 100, 100, Vanilla, 7},  {11, 100, 100, Vanilla, 11},  {12, 100, 248.5, Vanilla, 12},
        {12, 100, 247.5, Vanilla, 99}, {12, 100, 246.5, Vanilla, 13}, {13, 100, 100, Vanilla, 14},
        {14, 400, 100, Vanilla, 15}, {14, 100, 300, Vanilla, 16},  {14, 100, 100, Vanilla, 17},
        {15, 100, 100, Bolt, 19},    {15, 100, 100, SoleKing, 18}, {16, 100, 100, Vanilla, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << " at " << c.x << "," << c.y);
        grid({});
        put(3, 3, GoalBlock);
        game.scene = Play;
        game.room = c.room;
        game.goal_id = 99;
        place(c.x, c.y, c.ability);
        float dx = 0.0f, dy = 5.0f;
        probe(100.0f, 95.0f, dx, dy);
        EXPECT_EQ(game.scene, Result);
        EXPECT_EQ(game.goal_id, c.goal_id);
    }
}

TEST_F(MovementTest, TwoGoalsInOneFrameTheLastProbeDecides) {
    // Room 12 splits at top 240: the landing (from top 235) reads goal 13, the
    // horizontal probe (from the new height, top 272) reads goal 12.
    grid({});
    put(3, 9, GoalBlock);  // below: y = 288
    put(4, 8, GoalBlock);  // to the right, at the height the player lands at
    game.room = 12;
    place(110.0f, 242.5f);
    move_player(40.0f, 15.0f, 15.0f);
    EXPECT_EQ(game.player_y, 279.5f);
    EXPECT_EQ(game.scene, Result);
    EXPECT_EQ(game.goal_id, 12);
}

TEST_F(MovementTest, TakingAbilities) {
    // A Vanilla player landing on a coloured block with X held takes it that frame.
    grid({"", "", "", "", "", "", "", "", "", "", "33333333333333333333"});
    place(100.0f, 305.0f);
    game.key_frames[KEY_X] = 1;
    move_player(10.0f, 15.0f, 0.0f);
    EXPECT_EQ(game.ability, DoubleJump);
    // With an ability, another colour is refused.
    game.offered_ability = Bolt;
    move_player(0.0f, 15.0f, 0.0f);
    EXPECT_EQ(game.ability, DoubleJump);
    // An offer of 1 drops any ability, even in the air far from the white block.
    grid({});
    game.offered_ability = 1;
    game.key_frames[KEY_X] = 40;
    move_player(3.0f, 15.0f, 0.0f);
    EXPECT_EQ(game.ability, Vanilla);
    // The switch's offer never becomes an ability.
    game.offered_ability = SWITCH_OFFER;
    move_player(3.0f, 15.0f, 0.0f);
    EXPECT_EQ(game.ability, Vanilla);
    // Without X nothing is taken.
    game.offered_ability = Bolt;
    game.key_frames[KEY_X] = 0;
    move_player(3.0f, 15.0f, 0.0f);
    EXPECT_EQ(game.ability, Vanilla);
}

TEST_F(MovementTest, HeavyBlockDumbbellHoldsUntilVanillaIsTakenBack) {
    grid({"", "", "", "", "", "", "", "", "", "", "iiii5555111"});
    place(40.0f, 305.0f);
    game.key_frames[KEY_X] = 1;
    move_player(10.0f, 15.0f, 0.0f);  // lands on the heavy block
    EXPECT_EQ(game.ability, Dumbbell);
    place(150.0f, 311.5f, Dumbbell);
    move_player(1.0f, 15.0f, 0.0f);  // on the Bolt block, X held
    EXPECT_EQ(game.offered_ability, Bolt);
    EXPECT_EQ(game.ability, Dumbbell);
    place(280.0f, 311.5f, Dumbbell);
    move_player(1.0f, 15.0f, 0.0f);  // on white, X held: plain again
    EXPECT_EQ(game.ability, Vanilla);
    place(150.0f, 311.5f, Vanilla);
    move_player(1.0f, 15.0f, 0.0f);
    EXPECT_EQ(game.ability, Bolt);
}

}  // namespace
