// The goal table, the final score with its penalties, and the score bands at and around
// every boundary.
#include <climits>

#include "screens/result.h"
#include "test_support.h"

namespace {

using ScoreTest = GameTest;

struct ScoreCase {
    const char* name;
    int goal_score;
    int play_frames;
    int continues;
    int expected;
};

// The score is the goal's value minus 50 per whole second and 500 per continue. For example 60 *
// 61 frames and 3 continues cost 3050 + 1500, leaving 30450 of 35000. Near the limits the sum
// needs a type wider than int: 4295367 continues cost 2147683500, which no int holds, yet 200000
// minus that is -2147483500 and must come out exact.
TEST(FinalScore, PenaltiesForTimeAndContinues) {
    const ScoreCase cases[] = {
        {"NothingPlayed", 6000, 0, 0, 6000},
        {"FiftyNineFramesCostNothing", 6000, 59, 0, 6000},
        {"SixtyFramesCostFifty", 6000, 60, 0, 5950},
        {"WholeSecondsOnly", 6000, 119, 0, 5950},
        {"ContinueCostsFiveHundred", 6000, 0, 1, 5500},
        {"ContinuesAndTimeTogether", 35000, 60 * 61, 3, 35000 - 1500 - 3050},
        {"GoesNegative", 100, 60 * 100, 2, 100 - 1000 - 5000},
        {"ExactlyZero", 5000, 60 * 80, 2, 0},
        // The penalty alone passes the int limit, the score still fits and is kept.
        {"PenaltyBeyondIntScoreWithin", 200000, 0, 4295367, -2147483500},
        {"ExactlyTheLowestInt", 199852, 0, 4295367, INT_MIN},
        {"OneAboveTheLowestInt", 199853, 0, 4295367, INT_MIN + 1},
        // Beyond the int range the score stops at its limits.
        {"OneContinueTooMany", 199852, 0, 4295368, INT_MIN},
        {"EverythingAtItsLimit", 200000, INT_MAX, INT_MAX, INT_MIN},
        {"AnyIntInputStaysDefined", INT_MAX, INT_MIN, INT_MIN, INT_MAX},
    };
    // All rows run inside one test, so the name in the message is what tells which one failed.
    for (const ScoreCase& c : cases) {
        EXPECT_EQ(final_score(c.goal_score, c.play_frames, c.continues), c.expected) << c.name;
    }
}

struct BandCase {
    int total_score;
    const char* band;
};

// Each band is probed at its first and last value. Zero is a band of its own and splits "E" in
// two, -1000 to -1 and 1 to 999.
TEST(ScoreBand, EveryBoundary) {
    const char* const z = "Z　　　　ナギさんと顔なじみ";
    const char* const f = "F        大赤字";
    const char* const e = "E        プラスの兆し";
    const char* const special = "Special    感情を捨てた嶺上マシーン";
    const char* const d = "D        可もなく不可もなく";
    const char* const c = "C        微妙者";
    const char* const b = "B        中堅者";
    const char* const a = "A        上級者";
    const char* const s = "S        一流冒険家";
    const char* const ss = "SS        神の手";
    const char* const sss = "SSS        世界一位";
    const BandCase cases[] = {
        {INT_MIN, z}, {-50001, z},   {-50000, f},      {-1001, f},      {-1000, e},
        {-1, e},      {0, special},  {1, e},           {999, e},        {1000, d},
        {4999, d},    {5000, c},     {9999, c},        {10000, b},      {29999, b},
        {30000, a},   {49999, a},    {50000, s},       {69999, s},      {70000, ss},
        {99999, ss},  {100000, sss}, {INT_MAX, sss},
    };
    // Compares the characters, not the pointers, so score_band may return its own copy of the
    // text.
    for (const BandCase& bc : cases) EXPECT_STREQ(score_band(bc.total_score), bc.band) << bc.total_score;
}

TEST_F(ScoreTest, GoalScoreFollowsTheGoalIdAndKeepsItsValueOutsideTheTable) {
    // Samples of the table, with its first and last entries, 0 and 19, among them.
    const struct {
        int goal_id;
        int score;
        const char* title;
    } goals[] = {
        {0, 100, "F   チュートリアルで満足できる人"},
        {8, 25000, "C　 俺たちの戦いはこれからだ！"},
        {14, 55000, "A   朝三暮四"},
        {19, 200000, "SSS   シューティングスター"},
    };
    for (const auto& g : goals) {
        game.goal_id = g.goal_id;
        update_goal_score();
        EXPECT_EQ(game.goal_score, g.score) << g.goal_id;
        EXPECT_STREQ(goal_title(g.goal_id), g.title);
    }
    for (int id : {-1, 20, INT_MAX}) {
        // A marker value set anew for each id, so an unwanted write shows. Ids just below and just
        // above the table must leave the score alone and give a null title, which callers have to
        // check before drawing.
        game.goal_score = 1234;
        game.goal_id = id;
        update_goal_score();
        EXPECT_EQ(game.goal_score, 1234) << id;
        EXPECT_EQ(goal_title(id), nullptr);
    }
}

}  // namespace
