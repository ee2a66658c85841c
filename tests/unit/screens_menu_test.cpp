// The game-over and result menus: cursor moves and Enter in one pass, what each line does,
// and the exact texts each screen draws.
#include <climits>

#include "screens/gameover.h"
#include "screens/result.h"
#include "test_support.h"

namespace {

using ScreensTest = GameTest;

// One row feeds both menu tests. It holds just what the two menus share, the cursor move and
// whether Enter took effect; each test works out its own expected scene from cursor_after and
// acted.
struct MenuCase {
    const char* name;
    int cursor_before;
    std::vector<int> keys;
    int cursor_after;
    bool acted;  // Enter acted on the line after the move
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages, instead of dumping the struct's bytes. It has to stay in the same namespace as
// MenuCase for that.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

const MenuCase MENU_CASES[] = {
    {"DownMoves", 0, {KEY_DOWN}, 1, false},
    {"UpWrapsToOtherLine", 0, {KEY_UP}, 1, false},
    {"DownAndUpInOnePassStay", 1, {KEY_DOWN, KEY_UP}, 1, false},
    {"EnterAloneActsOnCursor", 1, {KEY_ENTER}, 1, true},
    {"EnterActsAfterMove", 0, {KEY_DOWN, KEY_ENTER}, 1, true},
    {"EnterAfterBothMoves", 0, {KEY_DOWN, KEY_UP, KEY_ENTER}, 0, true},
};

class MenuTest : public GameTest, public ::testing::WithParamInterface<MenuCase> {};

// Starts with 3 continues so that the three outcomes differ: 3 when Enter did nothing, 4 after a
// continue, 0 after a give-up.
TEST_P(MenuTest, GameOverMenuOnePass) {
    const MenuCase& c = GetParam();
    game.scene = GameOver;
    game.gameover_cursor = c.cursor_before;
    game.continues = 3;
    pass(c.keys);
    EXPECT_EQ(game.gameover_cursor, c.cursor_after);
    const int expected_scene = !c.acted ? GameOver : c.cursor_after == 0 ? Play : Title;
    EXPECT_EQ(game.scene, expected_scene);
    // A continue counts, a give-up clears the count.
    EXPECT_EQ(game.continues, !c.acted ? 3 : c.cursor_after == 0 ? 4 : 0);
}

TEST_P(MenuTest, ResultMenuOnePass) {
    const MenuCase& c = GetParam();
    game.scene = Result;
    game.result_cursor = c.cursor_before;
    // A nonzero count, so that the reset to 0 on the way back to the title can be told from the
    // count being left alone.
    game.room_frames = 40;
    pass(c.keys);
    EXPECT_EQ(game.result_cursor, c.cursor_after);
    const bool back_to_menu = c.acted && c.cursor_after == 0;
    const bool quit = c.acted && c.cursor_after == 1;
    EXPECT_EQ(game.scene, back_to_menu ? Title : Result);
    EXPECT_EQ(game.room_frames, back_to_menu ? 0 : 40);
    // Quitting leaves the scene at Result, so it shows only here, in the library no longer being
    // started.
    EXPECT_EQ(headless_started(), !quit);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MenuTest, ::testing::ValuesIn(MENU_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreensTest, MenusActOncePerPressAndNotOnEnterHeldOver) {
    game.scene = GameOver;
    pass({KEY_DOWN});
    // The key's counter is 2 in this pass, so the cursor must not move again; a second move would
    // wrap it back to 0.
    pass({KEY_DOWN});
    EXPECT_EQ(game.gameover_cursor, 1);
    game.scene = 99;  // Enter goes down while no scene runs
    pass({KEY_ENTER});
    game.scene = Result;
    pass({KEY_ENTER});
    EXPECT_EQ(game.scene, Result);
    EXPECT_TRUE(headless_started());
}

TEST_F(ScreensTest, ContinueClearsTheFallAndTrapTimersAndKeepsTheClock) {
    game.scene = GameOver;
    game.room = 3;
    game.vertical_speed = 12.5f;
    game.timer_a_on = 1;
    game.timer_a_frames = 90;
    game.timer_b_on = 1;
    game.timer_b_frames = 80;
    game.play_frames = 5000;
    game.room_frames = 700;
    game.continues = 2;
    // The position, ability and offered ability checked further down come from this record, while
    // the room, the clock and the continue count come from the running game.
    game.checkpoint = {53, 0, 32.0f, 252.0f, DoubleJump, 3, 0};  // a plain exit record
    game.jump_speed = 8.0f;
    pass({KEY_ENTER});
    EXPECT_EQ(game.scene, Play);
    EXPECT_EQ(game.vertical_speed, 0.0f);
    EXPECT_EQ(game.timer_a_frames, 0);
    EXPECT_EQ(game.timer_b_frames, 0);
    EXPECT_EQ(game.timer_b_on, 0);
    // The two trap timers are treated differently: both counts go back to 0, but only timer B's
    // flag is cleared.
    EXPECT_EQ(game.timer_a_on, 1);
    EXPECT_EQ(game.continues, 3);
    EXPECT_EQ(game.play_frames, 5000);
    EXPECT_EQ(game.room_frames, 700);
    EXPECT_EQ(game.room, 3);  // a continue resumes in the room where the run ended
    // The checkpoint is restored.
    EXPECT_EQ(game.player_x, 32.0f);
    EXPECT_EQ(game.player_y, 252.0f);
    EXPECT_EQ(game.ability, DoubleJump);
    EXPECT_EQ(game.offered_ability, 3);
    EXPECT_EQ(game.jump_speed, 0.0f);
    // Play draws itself: nothing more in this pass.
    EXPECT_TRUE(headless_draws().empty());
}

TEST_F(ScreensTest, ContinueCountStopsAtItsLimit) {
    // One below the limit: the first continue reaches INT_MAX, and the second would overflow a
    // plain increment.
    game.continues = INT_MAX - 1;
    for (int i = 0; i < 2; ++i) {
        game.scene = GameOver;
        // An empty pass releases Enter, so the next one counts as a new press. Without it the
        // second round would see Enter still held and stay in GameOver.
        pass();
        pass({KEY_ENTER});
        ASSERT_EQ(game.scene, Play);
    }
    EXPECT_EQ(game.continues, INT_MAX);
}

TEST_F(ScreensTest, GameOverDrawsItsTextsInOrder) {
    game.scene = GameOver;
    game.continues = 7;
    game.gameover_cursor = 1;
    pass();
    const std::vector<DrawCall> expected = {
        {DrawCall::Text, 200, 150, 0, 0, 255, 255, 255, 16, "Game Over"},
        {DrawCall::Text, 280, 240, 0, 0, 255, 255, 255, 16, "コンティニュー"},
        {DrawCall::Text, 280, 270, 0, 0, 255, 255, 255, 16, "ギブアップ"},
        {DrawCall::Text, 320, 340, 0, 0, 255, 255, 255, 16, "コンティニュー回数：7回"},
        {DrawCall::Text, 250, 270, 0, 0, 255, 255, 255, 16, "■"},
    };
    EXPECT_EQ(headless_draws(), expected);
}

TEST_F(ScreensTest, ResultDrawsItsLinesInOrderWithTheNumbers) {
    // Goal 3 (10000) with 2 continues and 75 whole seconds: 10000 - 1000 - 3750.
    game.scene = Result;
    game.goal_id = 3;
    game.goal_score = 10000;
    game.continues = 2;
    // The extra 59 frames must be dropped: 4559 / 60 gives 75 whole seconds, which cost 3750.
    game.play_frames = 75 * 60 + 59;
    // Set by hand because the test enters Result directly, without reaching a goal in play. The
    // total of 5250 falls in the band from 5000 to 9999, hence the "C" line below.
    game.total_score = final_score(game.goal_score, game.play_frames, game.continues);
    game.result_cursor = 1;
    pass();
    const std::vector<DrawCall> expected = {
        {DrawCall::Text, 280, 40, 0, 0, 255, 255, 255, 16, "RESULT"},
        {DrawCall::Text, 160, 120, 0, 0, 255, 255, 255, 16, "クリアランク　          10000"},
        {DrawCall::Text, 160, 200, 0, 0, 255, 255, 255, 16, "コンティニュー  2回   -1000"},
        {DrawCall::Text, 160, 240, 0, 0, 255, 255, 255, 16, "クリアタイム　  75秒    -3750"},
        {DrawCall::Text, 160, 280, 0, 0, 255, 255, 255, 16, "総合スコア　　  　      5250"},
        {DrawCall::Text, 160, 320, 0, 0, 255, 255, 255, 16, "評価"},
        {DrawCall::Text, 280, 360, 0, 0, 255, 255, 255, 16, "メニューに戻る"},
        {DrawCall::Text, 280, 400, 0, 0, 255, 255, 255, 16, "ゲーム終了"},
        {DrawCall::Text, 240, 160, 0, 0, 255, 255, 255, 16, "D   非常口"},
        {DrawCall::Text, 320, 320, 0, 0, 255, 255, 255, 16, "C        微妙者"},
        {DrawCall::Text, 250, 400, 0, 0, 255, 255, 255, 16, "■"},
    };
    EXPECT_EQ(headless_draws(), expected);
}

TEST_F(ScreensTest, ResultWithNoTimeNoContinueAndAGoalOutsideTheTable) {
    // Under a second shows a time penalty of 0 (not -0); no continue shows "-0" from the
    // text's own minus sign; an unknown goal draws no title.
    game.scene = Result;
    // The table's last goal is 19, so 20 is the first id past it.
    game.goal_id = 20;
    game.goal_score = 0;
    game.play_frames = 59;
    game.total_score = 0;
    pass();
    const auto& draws = headless_draws();
    // One call fewer than with a known goal. The missing title moves the band up to index 8 and
    // the marker to index 9.
    ASSERT_EQ(draws.size(), 10u);
    EXPECT_EQ(draws[2].text, "コンティニュー  0回   -0");
    EXPECT_EQ(draws[3].text, "クリアタイム　  0秒    0");
    EXPECT_EQ(draws[8].text, "Special    感情を捨てた嶺上マシーン");
    EXPECT_EQ(draws[8].x1, 320);
    EXPECT_EQ(draws[9].y1, 360);
}

// INT_MAX continues at 500 each pass the int range, so the shown penalty stops at 2147483647. The
// time penalty still fits: 2147483647 / 60 is 35791394 seconds, times 50 is 1789569700. Both
// together push the total down to INT_MIN.
TEST_F(ScreensTest, ContinuePenaltyShowsTheLargestIntBeyondIt) {
    game.scene = Result;
    game.continues = INT_MAX;
    game.play_frames = INT_MAX;
    game.total_score = final_score(game.goal_score, game.play_frames, game.continues);
    pass();
    const auto& draws = headless_draws();
    ASSERT_GE(draws.size(), 5u);
    EXPECT_EQ(draws[2].text, "コンティニュー  2147483647回   -2147483647");
    EXPECT_EQ(draws[3].text, "クリアタイム　  35791394秒    -1789569700");
    EXPECT_EQ(draws[4].text, "総合スコア　　  　      -2147483648");
}

}  // namespace
