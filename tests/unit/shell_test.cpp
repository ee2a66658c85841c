// The main loop's key counters and scene dispatch, the title menu, the controls screen
// and the two resets.
#include "screens/title.h"
#include "test_support.h"

namespace {

using ShellTest = GameTest;

TEST_F(ShellTest, KeyCountersCountConsecutivePassesAndDropToZero) {
    game.scene = 99;  // no scene: only the counters run
    for (int n = 1; n <= 5; ++n) {
        pass({KEY_Z, KEY_LEFT});
        EXPECT_EQ(game.key_frames[KEY_Z], n);
        EXPECT_EQ(game.key_frames[KEY_LEFT], n);
    }
    // Z is released while Left stays down: one counter drops straight to 0 and the other goes on
    // from 5 to 6, so the keys are counted independently.
    pass({KEY_LEFT});
    EXPECT_EQ(game.key_frames[KEY_Z], 0);
    EXPECT_EQ(game.key_frames[KEY_LEFT], 6);
    // A key pressed and released between two samples is never seen.
    hold({KEY_G});
    // The second call replaces the held keys before run_pass samples them, which is why the steps
    // are written out here instead of using pass for each state.
    hold({});
    clear_frame();
    run_pass();
    EXPECT_EQ(game.key_frames[KEY_G], 0);
}

TEST_F(ShellTest, KeyCounterStopsAtItsLimitInsteadOfOverflowing) {
    game.scene = 99;
    // One below the limit: the first pass reaches INT32_MAX, and the second would be a signed
    // overflow if the counter did not stop.
    game.key_frames[KEY_X] = INT32_MAX - 1;
    pass({KEY_X});
    pass({KEY_X});
    EXPECT_EQ(game.key_frames[KEY_X], INT32_MAX);
}

// The unnamed namespace keeps this type apart from the struct of the same name in the tests of the
// other menus. The scene is spelled out per row because Enter leads to a different scene on each
// line.
struct MenuCase {
    const char* name;
    int cursor_before;
    std::vector<int> keys;
    int cursor_after;
    int scene_after;
};

class TitleMenuTest : public GameTest, public ::testing::WithParamInterface<MenuCase> {};

// The scene is not set here: the fixture starts on the title, so rows without Enter expect to
// remain there.
TEST_P(TitleMenuTest, OnePass) {
    const MenuCase& c = GetParam();
    game.title_cursor = c.cursor_before;
    pass(c.keys);
    EXPECT_EQ(game.title_cursor, c.cursor_after);
    EXPECT_EQ(game.scene, c.scene_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleMenuTest,
    ::testing::Values(MenuCase{"DownMoves", 0, {KEY_DOWN}, 1, Title},
                      MenuCase{"UpWraps", 0, {KEY_UP}, 1, Title},
                      MenuCase{"DownAndUpCancel", 0, {KEY_DOWN, KEY_UP}, 0, Title},
                      MenuCase{"EnterOnGame", 0, {KEY_ENTER}, 0, Play},
                      MenuCase{"EnterOnControls", 1, {KEY_ENTER}, 1, Controls},
                      MenuCase{"EnterActsAfterMove", 0, {KEY_DOWN, KEY_ENTER}, 1, Controls},
                      MenuCase{"EnterWithBothMoves", 1, {KEY_UP, KEY_DOWN, KEY_ENTER}, 1, Controls}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, HeldKeysActOnceAndEnterHeldOverDoesNotAct) {
    pass({KEY_DOWN});
    pass({KEY_DOWN});
    pass({KEY_DOWN});
    EXPECT_EQ(game.title_cursor, 1);
    // Enter already held when the title menu appears has a counter above 1.
    game.scene = 99;
    pass({KEY_ENTER});
    game.scene = Title;
    pass({KEY_ENTER});
    EXPECT_EQ(game.scene, Title);
}

TEST_F(ShellTest, TitleDrawsNameAtForty_ThenMenuAtSixteen) {
    pass();
    const std::vector<DrawCall> expected = {
        {DrawCall::Text, 200, 150, 0, 0, 255, 255, 255, 40, "TEGULARIS"},
        {DrawCall::Text, 280, 240, 0, 0, 255, 255, 255, 16, "ゲーム"},
        {DrawCall::Text, 280, 270, 0, 0, 255, 255, 255, 16, "操作説明"},
        {DrawCall::Text, 250, 240, 0, 0, 255, 255, 255, 16, "■"},
    };
    EXPECT_EQ(headless_draws(), expected);
    // The marker is the last call and already stands at the new line's height, so the move is
    // handled before the menu is drawn.
    pass({KEY_DOWN});
    EXPECT_EQ(headless_draws().back().y1, 270);
}

// Opening the controls draws them at once, unlike starting the game, whose first pass draws
// nothing.
TEST_F(ShellTest, ControlsScreenDrawnInThePassThatOpensItAndEscReturns) {
    game.title_cursor = 1;
    pass({KEY_ENTER});
    ASSERT_EQ(game.scene, Controls);
    const auto& draws = headless_draws();
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_EQ(draws[0].text, "操作方法");
    EXPECT_EQ(draws[0].x1, 280);
    EXPECT_EQ(draws[7].text, "Escキーを押すとメニュー画面に戻ります。");
    EXPECT_EQ(draws[7].y1, 380);
    for (const DrawCall& c : draws) EXPECT_EQ(c.size, 16);

    // With no key down the screen stays open; it waits for Esc and has no time limit.
    pass();
    EXPECT_EQ(game.scene, Controls);
    // Esc is read live: the title menu is drawn in the same pass, cursor kept.
    pass({KEY_ESC});
    EXPECT_EQ(game.scene, Title);
    EXPECT_EQ(count_texts("TEGULARIS"), 1);
    // The marker at 270 shows that the cursor is still on the line that opened the controls.
    EXPECT_EQ(headless_draws().back().y1, 270);
}

// In the first pass the title handles Enter and the new screen does not look at Esc yet. In the
// second, Esc has been down for two passes and still returns, so it is read as a held key and not
// as a fresh press like the menu keys.
TEST_F(ShellTest, EscAlreadyDownWhenControlsOpenReturnsNextPass) {
    game.title_cursor = 1;
    pass({KEY_ENTER, KEY_ESC});
    EXPECT_EQ(game.scene, Controls);
    pass({KEY_ESC});
    EXPECT_EQ(game.scene, Title);
}

// Play does its own drawing from the following pass on, so neither the menu nor the room appears
// in the pass that switches.
TEST_F(ShellTest, EnterOnGameDrawsNothingThatPass) {
    pass({KEY_ENTER});
    EXPECT_EQ(game.scene, Play);
    EXPECT_TRUE(headless_draws().empty());
}

// Gives every field the resets write a value that differs from the one a new game starts with, so
// a reset that misses a field is caught. The fields they must leave alone are set too and compared
// with a copy.
void dirty_state() {
    game.scene = GameOver;
    game.room = 7;
    game.offered_ability = 5;
    game.ability = Bolt;
    game.player_x = 300.0f;
    game.player_y = 20.0f;
    game.vertical_speed = 3.0f;
    game.continues = 4;
    game.timer_a_frames = 10;
    game.timer_b_frames = 11;
    game.timer_a_on = 1;
    game.timer_b_on = 1;
    game.play_frames = 5000;
    game.switch_on = 1;
    game.room_frames = 77;
    game.jump_speed = 0.0f;
    game.goal_id = 12;
    game.checkpoint.entry = 35;
    game.gameover_cursor = 1;
    game.vanish_timer = 5;
}

TEST_F(ShellTest, ResetsStartANewGameAndKeepTheRest) {
    for (bool menu : {false, true}) {
        dirty_state();
        // A full copy taken after the state is dirtied and before the reset, as the reference for
        // the fields that must survive.
        GameState before = game;
        menu ? menu_reset() : give_up_reset();
        EXPECT_EQ(game.scene, Title);
        EXPECT_EQ(game.room, 0);
        EXPECT_EQ(game.offered_ability, 0);
        EXPECT_EQ(game.ability, Vanilla);
        EXPECT_EQ(game.player_x, 50.0f);
        EXPECT_EQ(game.player_y, 50.0f);
        EXPECT_EQ(game.vertical_speed, 0.0f);
        EXPECT_EQ(game.continues, 0);
        EXPECT_EQ(game.timer_a_frames, 0);
        EXPECT_EQ(game.timer_b_frames, 0);
        EXPECT_EQ(game.timer_a_on, 0);
        EXPECT_EQ(game.timer_b_on, 0);
        EXPECT_EQ(game.play_frames, 0);
        EXPECT_EQ(game.switch_on, 0);
        // The one expectation that differs between the two: menu_reset clears the room's frame
        // count, while give_up_reset keeps the 77.
        EXPECT_EQ(game.room_frames, menu ? 0 : 77);
        // Untouched by both.
        EXPECT_EQ(game.jump_speed, before.jump_speed);
        EXPECT_EQ(game.goal_id, before.goal_id);
        EXPECT_EQ(game.checkpoint.entry, before.checkpoint.entry);
        EXPECT_EQ(game.gameover_cursor, before.gameover_cursor);
        EXPECT_EQ(game.vanish_timer, before.vanish_timer);
    }
}

// Tiles are stored row by row, 20 to a row, so a cell's index is column + row * 20: column 2 of
// row 14 is index 282. Row 15, indices 300 to 319, must be all zero.
TEST_F(ShellTest, InitialGridHoldsTheCodesOfItsNotation) {
    EXPECT_EQ(game.tiles[19 + 1 * 20], 255);  // '#'
    EXPECT_EQ(game.tiles[2 + 14 * 20], 4);
    EXPECT_EQ(game.tiles[0], 1);
    for (int c = 0; c < 20; ++c) EXPECT_EQ(game.tiles[c + 15 * 20], 0);
}

}  // namespace
