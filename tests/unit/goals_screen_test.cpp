// The goals screen in the game's loop: a run that reaches a goal is kept, Tab opens the screen
// over the paused game (no pass of the game runs under it), a kept run can be watched, and
// afterwards the game goes on exactly where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "../scratch_dir.h"
#include "goals/goals_screen.h"
#include "test_support.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "session/run_code.h"
#include "shell/keeper.h"
#include "shell/main_loop.h"
#include "shell/overlay.h"
#include "state/game_state.h"

namespace {

constexpr const char* GOAL_0_ROUTE = "enter\n12 .\n40 right\nright z\n13 right\n";

// A picture's drawing calls, one a line, to compare and show.
std::string picture_text(const std::vector<DrawCall>& draws) {
    std::string out;
    for (const DrawCall& c : draws) {
        out += concat(c.kind == DrawCall::Box ? "box " : "text ", std::to_string(c.x1), ",", std::to_string(c.y1));
        if (c.kind == DrawCall::Box) out += concat("-", std::to_string(c.x2), ",", std::to_string(c.y2));
        out += concat(" rgb ", std::to_string(c.r), ",", std::to_string(c.g), ",", std::to_string(c.b), " size ",
                      std::to_string(c.size), " ", c.text, "\n");
    }
    return out;
}

class GoalsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        game = initial_game_state();
        std::string error;
        ASSERT_TRUE(keeper_open(dir.path(""), error)) << error;
        ASSERT_TRUE(game_start());
        headless_record_draws(true);
    }
    void TearDown() override {
        overlay_close();
        keeper_close();
        headless_reset();
    }

    // One pass of the loop with exactly these keys held.
    static void pass(std::initializer_list<int> keys = {}) {
        HeadlessInput input;
        for (int k : keys) input.keys[static_cast<std::size_t>(k)] = 1;
        headless_set_input(input);
        ASSERT_TRUE(game_pass());
    }
    // Presses a key for one pass and lets it go in the next.
    static void press(int key) {
        pass({key});
        pass();
    }
    static void play_route() { play_script(GOAL_0_ROUTE); }
    static bool drawn(const std::string& text) {
        for (const DrawCall& c : headless_draws())
            if (c.kind == DrawCall::Text && c.text == text) return true;
        return false;
    }
    static bool same_game(const GameState& a) { return std::memcmp(&a, &game, sizeof game) == 0; }

    ScratchDir dir;
};

TEST_F(GoalsScreenTest, APlayersRunToAGoalIsKeptAndTheResultScreenNamesTheGoalsKey) {
    play_route();
    ASSERT_EQ(game.scene, Result);
    EXPECT_TRUE(drawn("Tab：ゴール一覧"));
    ASSERT_EQ(keeper_records()->found(), 1);
    const GoalRecord goal = keeper_records()->goal(0);
    EXPECT_EQ(goal.best->figures.total_score, 50);
    EXPECT_EQ(goal.best->figures.passes, 67u);
    // The kept run is an ordinary script from the title menu.
    Script kept;
    ScriptError error;
    std::string text = read_file(dir.path(goal.best->name));
    ASSERT_TRUE(parse_script(text, kept, error)) << error.message;
    EXPECT_EQ(kept.passes(), 67u);
}

TEST_F(GoalsScreenTest, NoPassOfTheGameRunsWhileTheScreenIsOpenAndEscLeavesNothingBehind) {
    press(KEY_DOWN);
    press(KEY_ENTER);  // the controls screen, which Esc leaves
    ASSERT_EQ(game.scene, Controls);
    pass({KEY_TAB});
    ASSERT_TRUE(overlay_goals_open());
    const GameState under = game;
    EXPECT_TRUE(drawn("ゴール一覧"));
    EXPECT_TRUE(drawn("発見　0 / 20"));
    EXPECT_TRUE(drawn("？？？"));
    for (int key : {0, KEY_DOWN, KEY_ENTER, KEY_Z, KEY_LEFT}) {
        pass({key});
        EXPECT_TRUE(same_game(under));
    }
    pass({KEY_ESC});
    EXPECT_FALSE(overlay_goals_open());
    pass({KEY_ESC});  // still held: the Esc that closed the screen does not leave the controls
    EXPECT_EQ(game.scene, Controls);
    press(KEY_TAB);
    press(KEY_TAB);  // Tab again closes it
    EXPECT_FALSE(overlay_goals_open());
    EXPECT_EQ(game.scene, Controls);
}

TEST_F(GoalsScreenTest, WatchingAKeptRunReturnsToTheSameGame) {
    play_route();
    press(KEY_ENTER);  // back to the title
    press(KEY_ENTER);  // a new game
    for (int n = 0; n < 30; ++n) pass({KEY_RIGHT});
    ASSERT_EQ(game.scene, Play);
    const GameState paused = game;
    press(KEY_TAB);
    EXPECT_TRUE(drawn("F   チュートリアルで満足できる人"));
    EXPECT_TRUE(drawn("発見　1 / 20"));
    press(KEY_ENTER);  // watch goal 0's best run
    ASSERT_FALSE(overlay_goals_open());
    int passes = 0;
    while (game.scene != Result && passes < 200) {
        pass();
        ++passes;
    }
    EXPECT_EQ(game.scene, Result);
    EXPECT_EQ(game.total_score, 50);
    pass();
    pass({KEY_ESC});
    EXPECT_TRUE(overlay_goals_open());
    EXPECT_TRUE(same_game(paused));
    pass();
    press(KEY_ESC);  // closes the screen; the pass after it is the game's
    EXPECT_EQ(game.scene, Play);
    EXPECT_GT(game.play_frames, paused.play_frames);  // and the game goes on
}

// The result screen of goal 0's route as the game draws it in the pass after play ends,
// with no keeping (as the replay tool draws it for --shot).
std::string replayed_result_picture() {
    overlay_close();
    keeper_close();
    headless_reset();
    game = initial_game_state();
    headless_record_draws(true);
    EXPECT_TRUE(game_start());
    play_script(std::string(GOAL_0_ROUTE) + ".\n");
    EXPECT_EQ(game.scene, Result);
    std::string picture = picture_text(headless_draws());
    platform_end();
    return picture;
}

TEST_F(GoalsScreenTest, WatchingEndsOnTheResultScreenAndEscBringsTheScreenBackOverThePlayersScene) {
    const std::string result_picture = replayed_result_picture();
    ASSERT_FALSE(result_picture.empty());
    SetUp();  // the player's game, as every test here starts it

    play_route();
    press(KEY_ENTER);  // back to the title
    press(KEY_ENTER);  // a new game, in room 0
    play_script("20 right\n");
    ASSERT_GT(game.player_x, START_X);
    pass({KEY_TAB});
    const std::string goals_over_play = picture_text(headless_draws());
    pass();
    press(KEY_ENTER);  // watch goal 0's best run
    int passes = 0;
    while (game.scene != Result && passes < 200) {
        pass();
        ++passes;
    }
    ASSERT_EQ(game.scene, Result);
    // The pass in which play ended drew the room under the result's texts; from the next
    // on, and for as long as the player looks, the result screen alone.
    for (int n = 0; n < 3; ++n) {
        pass();
        EXPECT_EQ(picture_text(headless_draws()), result_picture) << "pass " << n << " after the goal";
    }
    pass({KEY_ESC});
    ASSERT_TRUE(overlay_goals_open());
    EXPECT_EQ(picture_text(headless_draws()), goals_over_play);
}

TEST_F(GoalsScreenTest, EscEndsWatchingEarly) {
    play_route();
    const GameState before = game;
    press(KEY_TAB);
    press(KEY_ENTER);
    for (int n = 0; n < 10; ++n) pass();
    EXPECT_EQ(game.scene, Play);  // the watched run is under way
    press(KEY_ESC);
    EXPECT_TRUE(overlay_goals_open());
    EXPECT_TRUE(same_game(before));
    // Watching kept nothing of its own.
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(dir.path("")), {},
                            [](const auto&) { return true; }),
              1);
}

Script shared_run;
int shared_goal = -1;
bool share(const Script& run, int goal_id) {
    shared_run = run;
    shared_goal = goal_id;
    return true;
}

TEST_F(GoalsScreenTest, CCopiesTheCodeOfTheRunUnderTheCursorAndSaysSo) {
    overlay_set_share(share);
    play_route();
    press(KEY_TAB);
    press(KEY_DOWN);
    press(KEY_C);  // goal 1, not found: nothing to copy
    EXPECT_EQ(shared_goal, -1);
    press(KEY_UP);
    press(KEY_C);
    EXPECT_EQ(shared_goal, 0);
    EXPECT_EQ(shared_run.passes(), 67u);
    EXPECT_TRUE(drawn("コードをコピーしました"));
}

// Where a text is drawn, or -1,-1 when it is not.
std::pair<int, int> drawn_at(const std::string& text) {
    for (const DrawCall& c : headless_draws())
        if (c.kind == DrawCall::Text && c.text == text) return {c.x1, c.y1};
    return {-1, -1};
}

constexpr const char* KEYS_HINT = "Enter：見る　←→：ベスト／最速　C：コードをコピー　Esc：閉じる";
constexpr const char* BOARD_HINT = "B：ブラウザでランキングを開く";

std::string code_of(const Script& run) { return run_code(run); }
std::string no_code(const Script&) { return ""; }

TEST_F(GoalsScreenTest, WithoutABoardNothingOfItShowsAndNoKeyOpensAnything) {
    play_route();
    press(KEY_TAB);
    EXPECT_EQ(drawn_at(KEYS_HINT), std::make_pair(36, 440));
    EXPECT_FALSE(drawn(BOARD_HINT));
    for (int key : {KEY_B, KEY_G}) press(key);
    EXPECT_EQ(headless_opened_url(), "");
    EXPECT_TRUE(overlay_goals_open());
    EXPECT_FALSE(drawn("ブラウザでランキングを開きました"));
}

TEST_F(GoalsScreenTest, BOrThePadsXOpensTheBoardsPageForTheRunUnderTheCursorAndAnUnfoundGoalNothing) {
    overlay_set_board("https://board.example/tegularis//", code_of);
    play_route();
    const std::string code = run_code(keeper_records()->goal(0).best->script);
    ASSERT_FALSE(code.empty());
    press(KEY_TAB);
    EXPECT_EQ(drawn_at(KEYS_HINT), std::make_pair(36, 430));
    EXPECT_EQ(drawn_at(BOARD_HINT), std::make_pair(36, 450));

    press(KEY_DOWN);
    press(KEY_B);  // goal 1, not found
    EXPECT_EQ(headless_opened_url(), "");
    EXPECT_TRUE(drawn(BOARD_HINT));

    press(KEY_UP);
    press(KEY_B);
    EXPECT_EQ(headless_opened_url(), "https://board.example/tegularis/#send=" + code + "&goal=0");
    // The screen draws over the picture it holds: each look is at one pass's drawing.
    headless_clear_draws();
    pass();
    EXPECT_TRUE(drawn("ブラウザでランキングを開きました"));
    EXPECT_FALSE(drawn(BOARD_HINT));
    EXPECT_TRUE(overlay_goals_open());
    for (int n = 0; n < COPIED_NOTE_PASSES; ++n) pass();
    headless_clear_draws();
    pass();
    EXPECT_TRUE(drawn(BOARD_HINT));
    EXPECT_FALSE(drawn("ブラウザでランキングを開きました"));

    // The pad's X arrives as G; the fastest run is goal 0's only run too.
    headless_reset();
    ASSERT_TRUE(game_start());
    headless_record_draws(true);
    press(KEY_RIGHT);
    press(KEY_G);
    EXPECT_EQ(headless_opened_url(), "https://board.example/tegularis/#send=" + code + "&goal=0");
}

TEST_F(GoalsScreenTest, ARunThatCannotTravelAsACodeOpensNothingAndSaysSo) {
    overlay_set_board("http://127.0.0.1:8080", no_code);
    play_route();
    press(KEY_TAB);
    press(KEY_B);
    EXPECT_EQ(headless_opened_url(), "");
    EXPECT_TRUE(drawn("ブラウザを開けませんでした"));
}

}  // namespace
