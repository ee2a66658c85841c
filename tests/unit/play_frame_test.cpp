// The play frame: jumps and gravity per ability, the order of its steps, the room zones,
// the room timers, the give-up and fall-out tests and the time text.
#include "play/play_frame.h"
#include "play_support.h"

namespace {

const char* const FLOOR_ROW = "11111111111111111111";

class JumpTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        grid({"", "", "", "", "", "", "", "", "", "", FLOOR_ROW});  // floor at y = 320
        place(100.0f, 311.5f);
    }
    // Runs frames with the pad bits held; counts the jumps started (a jump's first frame
    // leaves exactly -8 + 0.3).
    static int jumps_over(int frames, int pad) {
        int jumps = 0;
        for (int i = 0; i < frames; ++i) {
            frame(pad);
            if (game.vertical_speed == -7.7f) ++jumps;
        }
        return jumps;
    }
    static bool on_floor() {
        return game.jump_count == 0 && game.airborne == 0 && game.player_y >= 311.5f &&
               game.player_y <= 312.4f;
    }
};

TEST_F(JumpTest, VanillaJumpsOncePerLandingAndHeldButtonDoesNotRepeat) {
    frame(PAD_BUTTON1);
    EXPECT_EQ(game.vertical_speed, -7.7f);  // -8 + 0.3: gravity acts on the jump's frame
    EXPECT_EQ(game.airborne, 1);
    // Holding the button through the whole flight and the landing gives no second jump.
    EXPECT_EQ(jumps_over(120, PAD_BUTTON1), 0);
    EXPECT_TRUE(on_floor());
    // Pressing again in the air does nothing.
    frame(0);
    frame(PAD_BUTTON1);
    frame(0);
    EXPECT_EQ(jumps_over(10, PAD_BUTTON1), 0);
    for (int i = 0; i < 60; ++i) frame(0);
    frame(PAD_BUTTON1);
    EXPECT_EQ(game.vertical_speed, -7.7f);  // a new press after landing jumps
}

TEST_F(JumpTest, NoJumpAfterWalkingOffALedge) {
    grid({"", "", "", "", "", "", "", "", "", "", "111"});
    place(80.0f, 311.5f);
    for (int i = 0; i < 5; ++i) frame(PAD_RIGHT);  // off the edge at x = 96
    EXPECT_EQ(game.jump_count, 2);
    EXPECT_EQ(game.airborne, 1);
    frame(PAD_BUTTON1);
    EXPECT_GT(game.vertical_speed, 0.0f);
}

TEST_F(JumpTest, DoubleJumpJumpsOnceMoreInTheAir) {
    place(100.0f, 311.5f, DoubleJump);
    frame(PAD_BUTTON1);
    EXPECT_EQ(game.jump_count, 1);
    EXPECT_EQ(game.airborne, 0);
    for (int i = 0; i < 5; ++i) frame(0);
    frame(PAD_BUTTON1);
    EXPECT_EQ(game.vertical_speed, -7.7f);
    EXPECT_EQ(game.jump_count, 2);
    frame(0);
    frame(PAD_BUTTON1);  // a third press does nothing
    EXPECT_GT(game.vertical_speed, -7.7f);
    EXPECT_EQ(game.airborne, 1);
}

TEST_F(JumpTest, ChickenJumpsEndlessly) {
    grid({});
    place(100.0f, 100.0f, Chicken);
    game.jump_speed = 6.0f;
    int jumps = 0;
    for (int i = 0; i < 10; ++i) {
        frame(PAD_BUTTON1);
        if (game.vertical_speed == -5.7f) ++jumps;
        frame(0);
    }
    EXPECT_EQ(jumps, 10);
}

TEST_F(JumpTest, RockbillFallsUpAndJumpsDownFromACeiling) {
    grid({"", "", "", FLOOR_ROW});  // a ceiling: row 3, y = 96 .. 127
    place(100.0f, 200.0f, Rockbill);
    frame(0);
    EXPECT_EQ(game.vertical_speed, -0.3f);  // gravity pulls upward
    EXPECT_EQ(game.airborne, 1);            // nothing within 5 pixels above the head
    frame(PAD_BUTTON1);
    EXPECT_LT(game.vertical_speed, 0.0f);   // no jump without a ceiling
    for (int i = 0; i < 60; ++i) frame(0);
    EXPECT_EQ(game.player_y - 7.5f, 129.0f);  // resting under the ceiling, one pixel below it
    EXPECT_EQ(game.airborne, 0);
    frame(PAD_BUTTON1);
    EXPECT_EQ(game.vertical_speed, 7.7f);   // the jump goes down
}

TEST_F(PlayTest, HorizontalStepAndBothDirectionsCancel) {
    place(200.0f, 100.0f);
    frame(PAD_LEFT | PAD_RIGHT);
    EXPECT_EQ(game.player_x, 200.0f);
    frame(PAD_RIGHT);
    EXPECT_EQ(game.player_x, 205.0f);
    game.run_speed = 20.0f;
    frame(PAD_LEFT);
    EXPECT_EQ(game.player_x, 185.0f);
}

TEST_F(PlayTest, FirstFrameOfTheRunMovesOnTheInitialGridAndThenPlacesThePlayer) {
    game = initial_game_state();
    game.scene = Play;
    frame(PAD_BUTTON1);
    // The jump of the very first frame uses the initial jump speed, 9.
    const std::vector<DrawCall>& draws = headless_draws();
    // The initial grid is drawn: the EasyMode block at row 14, column 2.
    const DrawCall pink{DrawCall::Box, 64, 448, 96, 480, 255, 0, 153, 0, ""};
    EXPECT_NE(std::find(draws.begin(), draws.end(), pink), draws.end());
    // The player was drawn at x = 0, before being placed at the start.
    auto player = std::find_if(draws.rbegin(), draws.rend(),
                               [](const DrawCall& c) { return c.kind == DrawCall::Box; });
    ASSERT_NE(player, draws.rend());
    EXPECT_EQ(player->x1, -7);
    EXPECT_EQ(player->x2, 8);
    EXPECT_EQ(game.player_x, 50.0f);
    EXPECT_EQ(game.player_y, 50.0f);
    EXPECT_EQ(game.position_set, 1);
    EXPECT_EQ(game.jump_speed, 8.0f);
    // Placed once only.
    game.room = 16;
    game.player_x = 0.0f;
    frame();
    EXPECT_EQ(game.player_x, 0.0f);
}

TEST_F(PlayTest, AbilityParametersFollowOneFrameLate) {
    struct Case {
        int ability;
        float gravity, run_speed, jump_speed;
    };
    for (Case c : {Case{Vanilla, 0.3f, 5.0f, 8.0f}, Case{Dumbbell, 1.0f, 5.0f, 8.0f},
                   Case{Bolt, 0.3f, 20.0f, 8.0f}, Case{Chicken, 0.3f, 5.0f, 6.0f}}) {
        place(300.0f, 100.0f, c.ability);
        frame();
        EXPECT_EQ(game.gravity, c.gravity);
        EXPECT_EQ(game.run_speed, c.run_speed);
        EXPECT_EQ(game.jump_speed, c.jump_speed);
    }
}

TEST_F(PlayTest, RoomZones) {
    struct Case {
        const char* name;
        int room;
        float x, y;  // left = x - 7.5, top = y - 7.5 after the frame's fall of 0.3
        int ability;
        float gravity;
        int ability_after;
    };
    const Case cases[] = {
        {"Room1Updraft", 1, 39.5f, 167.2f, Vanilla, -0.5f, Vanilla},
        {"Room1BelowLeftBound", 1, 38.5f, 167.2f, Vanilla, 0.3f, Vanilla},
        {"Room1DumbbellUpdraft", 1, 300.0f, 300.0f, Dumbbell, 1.0f - 0.8f, Dumbbell},
        {"Room3Updraft", 3, 300.0f, 400.0f, Vanilla, -0.5f, Vanilla},
        {"Room3OutsideColumn", 3, 340.0f, 400.0f, Vanilla, 0.3f, Vanilla},
        {"Room5Updraft", 5, 300.0f, 30.0f, Vanilla, -0.5f, Vanilla},
        {"Room5TooLow", 5, 300.0f, 50.0f, Vanilla, 0.3f, Vanilla},
        {"Room4LowerVanillaZone", 4, 110.0f, 330.0f, Bolt, 0.3f, Vanilla},
        {"Room4UpperVanillaZone", 4, 50.0f, 60.0f, Bolt, 0.3f, Vanilla},
        {"Room4Elsewhere", 4, 300.0f, 60.0f, Bolt, 0.3f, Bolt},
        {"Room2NoZone", 2, 300.0f, 300.0f, Vanilla, 0.3f, Vanilla},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid({});
        game.room = c.room;
        place(c.x, c.y, c.ability);
        game.gravity = c.ability == Dumbbell ? 1.0f : 0.3f;
        frame();
        EXPECT_EQ(game.gravity, c.gravity);
        EXPECT_EQ(game.ability, c.ability_after);
        // A zone that resets the ability does so after the parameters were set.
        if (c.ability == Bolt) {
            EXPECT_EQ(game.run_speed, 20.0f);
        }
    }
}

TEST_F(PlayTest, GiveUpAndFallOut) {
    struct Case {
        const char* name;
        float y;  // top = trunc(y + 0.3 - 7.5) after the frame's fall
        bool g_held;
        int scene;
    };
    const Case cases[] = {
        {"Inside", 300.0f, false, Play},
        {"GHeld", 300.0f, true, GameOver},
        {"TopAt719", 727.0f, false, Play},
        {"TopAt720", 728.0f, false, GameOver},
        {"TopAtMinus239", -232.0f, false, Play},
        {"TopAtMinus240", -233.0f, false, GameOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid({});
        game.scene = Play;
        place(300.0f, c.y);
        frame(0, c.g_held ? std::vector<int>{KEY_G} : std::vector<int>{});
        EXPECT_EQ(game.scene, c.scene);
    }
}

TEST_F(PlayTest, GoalTouchedWhileGivingUpEndsAsGameOver) {
    grid({"", "", "", "", "", "", "", "", "", "", "ooooooooooooooooooo"});
    game.room = 0;
    place(100.0f, 305.0f);
    game.vertical_speed = 5.0f;
    frame(0, {KEY_G});
    EXPECT_EQ(game.goal_id, 0);
    EXPECT_EQ(game.scene, GameOver);
}

TEST_F(PlayTest, RoomTimersWrapAndReadZeroElsewhere) {
    struct Case {
        int room;
        int vanish_before, room10_before;
        int vanish_after, room10_after;
    };
    for (Case c : {Case{4, 0, 0, 1, 0}, Case{4, 778, 0, 779, 0}, Case{4, 779, 0, 0, 0},
                   Case{3, 500, 0, 0, 0}, Case{10, 0, 358, 0, 359}, Case{10, 0, 359, 0, 0},
                   Case{9, 0, 100, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "room " << c.room);
        grid({});
        game.room = c.room;
        place(320.0f, 240.0f);
        game.vanish_timer = c.vanish_before;
        game.room10_timer = c.room10_before;
        frame();
        EXPECT_EQ(game.vanish_timer, c.vanish_after);
        EXPECT_EQ(game.room10_timer, c.room10_after);
    }
}

TEST_F(PlayTest, FrameCountersAndTimeText) {
    place(320.0f, 240.0f);
    game.play_frames = 58;
    game.timer_a_on = 1;
    game.timer_b_on = 0;
    game.timer_b_frames = 7;
    frame();
    EXPECT_EQ(game.play_frames, 59);
    EXPECT_EQ(game.room_frames, 1);
    EXPECT_EQ(game.timer_a_frames, 1);
    EXPECT_EQ(game.timer_b_frames, 7);
    const DrawCall time0{DrawCall::Text, 320, 0, 0, 0, 125, 125, 125, 16, "Time:0"};
    EXPECT_EQ(headless_draws().back(), time0);
    frame();
    EXPECT_EQ(headless_draws().back().text, "Time:1");
}

TEST_F(PlayTest, PacingWaitsSixteenMillisecondsBetweenPlayFrames) {
    place(320.0f, 240.0f);
    frame();
    const int first = game.frame_clock;
    frame();
    EXPECT_GE(game.frame_clock - first, 16);
    // Menus leave the clock alone, so the first frame after one does not wait.
    for (int i = 0; i < 10; ++i) present_frame();
    const int before = now_ms();
    frame();
    EXPECT_EQ(game.frame_clock, before);
}

TEST_F(PlayTest, LongRunningCountersSaturate) {
    place(320.0f, 240.0f);
    game.play_frames = INT32_MAX;
    game.room_frames = INT32_MAX;
    game.timer_a_on = 1;
    game.timer_a_frames = INT32_MAX;
    frame();
    EXPECT_EQ(game.play_frames, INT32_MAX);
    EXPECT_EQ(game.room_frames, INT32_MAX);
    EXPECT_EQ(game.timer_a_frames, INT32_MAX);
}

}  // namespace
