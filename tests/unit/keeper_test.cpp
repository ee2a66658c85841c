// Keeping the player's runs, a step after each of the player's passes: a run from the title
// menu to a goal is kept as a script from that menu, and a run that a script played any part
// of (a link, --watch, a kept run watched from the goals screen) is never the player's.
#include <gtest/gtest.h>

#include "../scratch_dir.h"
#include "shell/keeper.h"
#include "shell/overlay.h"
#include "test_support.h"

namespace {

constexpr const char* GOAL_0_ROUTE = "enter\n12 .\n40 right\nright z\n13 right\n";

class KeeperTest : public ::testing::Test {
protected:
    void SetUp() override { start(dir); }
    // A fresh game keeping its runs in `folder`.
    static void start(const ScratchDir& folder) {
        headless_reset();
        game = initial_game_state();
        std::string error;
        ASSERT_TRUE(keeper_open(folder.path(""), error)) << error;
        ASSERT_TRUE(game_start());
    }
    void TearDown() override {
        overlay_close();
        keeper_close();
        headless_reset();
    }
    // The passes of the best run kept for goal 0, 0 when none is.
    static std::uint64_t kept_passes() {
        const GoalRecord goal = keeper_records()->goal(0);
        return goal.best != nullptr ? goal.best->figures.passes : 0;
    }

    ScratchDir dir;
};

TEST_F(KeeperTest, OnlyTheRunsThePlayerPlayedWhollyAreKept) {
    struct Case {
        const char* name;
        const char* watched;  // played by a script first, as a link or --watch plays it
        const char* played;   // then by the player
        std::uint64_t kept;   // passes of the run kept, 0 for none
        bool own_result;      // the result screen is the player's own
    };
    const Case cases[] = {
        {"the player's own run from the title", "", GOAL_0_ROUTE, 67, true},
        {"a watched run to its goal", GOAL_0_ROUTE, "", 0, false},
        {"a watched run the player finishes", "enter\n12 .\n20 right\n", "20 right\nright z\n13 right\n", 0, false},
        // Enter on the watched result's first line returns to the title; the player's run
        // starts there, with the pass it waited in the menu.
        {"the player's run after a watched one", "enter\n12 .\n40 right\nright z\n13 right\n.\nenter\n",
         ".\nenter\n12 .\n40 right\nright z\n13 right\n", 68, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir records;
        TearDown();
        start(records);
        play_script(c.watched, keeper_mark_watched);
        play_script(c.played);
        EXPECT_EQ(game.scene, Result);
        EXPECT_EQ(kept_passes(), c.kept);
        EXPECT_EQ(keeper_own_result(), c.own_result);
        EXPECT_EQ(keeper_result_run() != nullptr, c.kept != 0);
    }
}

TEST_F(KeeperTest, AKeptRunWatchedFromTheGoalsScreenIsNoPartOfThePlayersRun) {
    play_script(GOAL_0_ROUTE);
    ASSERT_EQ(kept_passes(), 67u);
    // Back to the title, and the same route again, with the goals screen opened half way
    // and goal 0's run watched from it to its result screen, then left with Esc.
    play_script("enter\n.\nenter\n12 .\n20 right\n");
    HeadlessInput tab;
    tab.keys[KEY_TAB] = 1;
    headless_set_input(tab);
    ASSERT_TRUE(game_pass());
    play_script(".\nenter\n.\n");
    for (int n = 0; n < 200 && game.scene != Result; ++n) play_script(".\n");
    ASSERT_EQ(game.scene, Result);
    play_script("3 .\nesc\n.\nesc\n");
    ASSERT_FALSE(overlay_goals_open());
    play_script("20 right\nright z\n13 right\n");
    ASSERT_EQ(game.scene, Result);
    // The player's run from the title: the pass waited there and the route, none of the
    // passes under the goals screen; it replays alone to the same result.
    EXPECT_TRUE(keeper_own_result());
    ASSERT_NE(keeper_result_run(), nullptr);
    EXPECT_EQ(keeper_result_run()->passes(), 68u);
}

}  // namespace
