// draw_room: the looks of the cells in their drawing order, under SixthSense too, and the
// player square by ability.
#include "play_support.h"

namespace {

using DrawRoomTest = PlayTest;

DrawCall box(int x1, int y1, int x2, int y2, int r, int g, int b) {
    return {DrawCall::Box, x1, y1, x2, y2, r, g, b, 0, ""};
}

std::vector<DrawCall> drawn_room(int ability) {
    headless_clear_draws();
    game.ability = ability;
    game.player_x = 1000.0f;  // the player off screen, still drawn last
    game.player_y = 1000.0f;
    draw_room();
    std::vector<DrawCall> draws = headless_draws();
    draws.pop_back();  // the player
    return draws;
}

TEST_F(DrawRoomTest, LooksInDrawingOrder) {
    // A death block with a fake vanilla block to its right, a goal, a heavy block, a
    // chicken block, a hidden vanilla block, a switch and an unknown code.
    grid({"nfoi7em#"});
    put(0, 15, FireBlock);  // row 15 is drawn although it lies below the window
    const std::vector<DrawCall> normal = {
        box(-1, -1, 33, 33, 204, 0, 102), box(0, 0, 32, 32, 51, 0, 51), box(10, 10, 22, 22, 0, 0, 0),
        box(32, 0, 64, 32, 255, 255, 255),
        box(63, -1, 97, 33, 255, 255, 0), box(64, 0, 96, 32, 0, 255, 255), box(71, 7, 89, 25, 255, 255, 0),
        box(96, 0, 128, 32, 255, 255, 0), box(97, 1, 127, 31, 51, 102, 255),
        box(128, 0, 160, 32, 255, 255, 255), box(138, 10, 150, 22, 255, 0, 0),
        box(160, 0, 192, 32, 0, 0, 0),
        box(191, -1, 225, 33, 255, 0, 0), box(192, 0, 224, 32, 0, 0, 51), box(202, 10, 214, 22, 204, 102, 0),
        box(0, 480, 32, 512, 153, 0, 0),
    };
    EXPECT_EQ(drawn_room(Vanilla), normal);

    // Under SixthSense the fake block is a black box that covers the rim the death block
    // drew into it; the hidden block shows white.
    std::vector<DrawCall> sixth = normal;
    sixth[3] = box(32, 0, 64, 32, 0, 0, 0);
    sixth[11] = box(160, 0, 192, 32, 255, 255, 255);
    EXPECT_EQ(drawn_room(SixthSense), sixth);
}

TEST_F(DrawRoomTest, DisguisedAndFakeBlocksUnderSixthSense) {
    struct Case {
        int code;
        DrawCall normal, sixth;  // the first rectangle of each look
    };
    const Case cases[] = {
        {DisguisedDeathBlock, box(0, 0, 32, 32, 153, 0, 0), box(-1, -1, 33, 33, 204, 0, 102)},
        {FireBlock, box(0, 0, 32, 32, 153, 0, 0), box(0, 0, 32, 32, 153, 0, 0)},
        {DisguisedRockbillBlock, box(0, 0, 32, 32, 153, 0, 0), box(0, 0, 32, 32, 153, 102, 51)},
        {FakeDeathBlock, box(-1, -1, 33, 33, 204, 0, 102), box(0, 0, 32, 32, 0, 0, 0)},
        {FakeFireBlock, box(0, 0, 32, 32, 153, 0, 0), box(0, 0, 32, 32, 0, 0, 0)},
        {FakeHeavyBlock, box(0, 0, 32, 32, 255, 255, 0), box(0, 0, 32, 32, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        grid({});
        put(0, 0, c.code);
        EXPECT_EQ(drawn_room(Vanilla).front(), c.normal);
        EXPECT_EQ(drawn_room(SixthSense).front(), c.sixth);
    }
    for (int code : {0, 11, 12, 100, 255}) {
        grid({});
        put(0, 0, code);
        EXPECT_TRUE(drawn_room(Vanilla).empty()) << code;
    }
}

TEST_F(DrawRoomTest, PlayerSquareByAbility) {
    struct Case {
        int ability;
        float x, y;
        std::vector<DrawCall> boxes;
    };
    const Case cases[] = {
        {Vanilla, 100.0f, 200.0f, {box(92, 192, 108, 208, 255, 255, 255)}},
        {Vanilla, 0.0f, 0.0f, {box(-7, -7, 8, 8, 255, 255, 255)}},  // truncated toward zero
        {Bolt, 100.5f, 200.25f, {box(93, 192, 109, 208, 255, 255, 0)}},
        {Chicken, 100.0f, 200.0f, {box(92, 189, 108, 208, 255, 0, 0), box(92, 192, 108, 208, 255, 255, 255)}},
        {Rockbill, 100.0f, 200.0f, {box(91, 191, 108, 208, 153, 102, 51)}},
        {SixthSense, 100.0f, 200.0f, {box(92, 192, 108, 208, 204, 102, 0)}},
        {0, 100.0f, 200.0f, {}},
        {10, 100.0f, 200.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ability);
        grid({});
        headless_clear_draws();
        place(c.x, c.y, c.ability);
        draw_room();
        EXPECT_EQ(headless_draws(), c.boxes);
    }
}

}  // namespace
