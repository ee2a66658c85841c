// Whole runs of the main loop through play: a death and two continues, a give-up back to
// the title, a goal and its result screen, and "ゲーム終了" ending the program.
#include <functional>

#include "test_support.h"

namespace {

// One stretch of a run: hold these keys for `passes` passes, or, with `until`, until it
// holds after a pass (at most `passes` passes).
struct Stretch {
    std::vector<int> keys;
    int passes = 1;
    std::function<bool()> until;
};

Stretch hold_for(std::vector<int> keys, int passes = 1) { return {std::move(keys), passes, {}}; }
Stretch hold_until(std::vector<int> keys, std::function<bool()> until, int at_most = 200) {
    return {std::move(keys), at_most, std::move(until)};
}
std::vector<Stretch> then(std::vector<Stretch> first, const std::vector<Stretch>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// What one presented pass left: the state and everything drawn.
struct Frame {
    GameState state;
    std::vector<DrawCall> draws;
};

class PlanDriver : public HeadlessDriver {
public:
    explicit PlanDriver(std::vector<Stretch> plan) : plan_(std::move(plan)) {}

    bool next_pass(HeadlessInput& input) override {
        while (step_ < plan_.size()) {
            const Stretch& s = plan_[step_];
            if (s.until && held_ > 0 && s.until()) {
                next_stretch();
                continue;
            }
            if (held_ == s.passes) {
                if (s.until) timed_out_ = true;
                next_stretch();
                continue;
            }
            ++held_;
            input = HeadlessInput{};
            for (int k : s.keys) input.keys[static_cast<std::size_t>(k)] = 1;
            ++pumped_;
            return true;
        }
        return false;
    }

    void on_present() override { frames.push_back({game, headless_draws()}); }

    std::vector<Frame> frames;
    int pumped() const { return pumped_; }
    bool timed_out() const { return timed_out_; }

private:
    void next_stretch() {
        ++step_;
        held_ = 0;
    }
    std::vector<Stretch> plan_;
    std::size_t step_ = 0;
    int held_ = 0;
    int pumped_ = 0;
    bool timed_out_ = false;
};

class FlowTest : public GameTest {
protected:
    // Runs the program from a fresh start over the plan; returns its exit status.
    int run(PlanDriver& driver) {
        headless_reset();
        headless_set_driver(&driver);
        headless_record_draws(true);
        const int status = run_game();
        EXPECT_FALSE(driver.timed_out()) << "a stretch never reached its goal";
        return status;
    }

    static bool has_text(const Frame& f, const std::string& text) {
        for (const DrawCall& c : f.draws)
            if (c.kind == DrawCall::Text && c.text == text) return true;
        return false;
    }
    static int boxes(const Frame& f) {
        int n = 0;
        for (const DrawCall& c : f.draws) n += c.kind == DrawCall::Box;
        return n;
    }
    // Index of the last box drawn (the room and the player), or -1.
    static int last_box(const Frame& f) {
        int last = -1;
        for (std::size_t i = 0; i < f.draws.size(); ++i)
            if (f.draws[i].kind == DrawCall::Box) last = static_cast<int>(i);
        return last;
    }
    // Index of the first draw call showing this text, or -1.
    static int text_at(const Frame& f, const std::string& text) {
        for (std::size_t i = 0; i < f.draws.size(); ++i)
            if (f.draws[i].kind == DrawCall::Text && f.draws[i].text == text) return static_cast<int>(i);
        return -1;
    }
    // The last frame in which the scene was `scene`.
    static const Frame& last_in(const PlanDriver& d, int scene) {
        for (auto it = d.frames.rbegin(); it != d.frames.rend(); ++it)
            if (it->state.scene == scene) return *it;
        ADD_FAILURE() << "never in scene " << scene;
        return d.frames.back();
    }
};

// From the title, left from the start runs through room 0's false wall into room 15, whose
// fire kills; the same hold kills again after a continue there.
const std::vector<Stretch> TO_ROOM15_DEATH = {
    hold_for({KEY_ENTER}),
    hold_until({KEY_LEFT}, [] { return game.scene == GameOver; }),
};

TEST_F(FlowTest, DeathThenTwoContinuesFromTheLastRoomChange) {
    PlanDriver d(then(TO_ROOM15_DEATH, {
        hold_for({}, 1),  // the menu alone
        hold_for({KEY_ENTER}, 1),  // the first continue
        hold_until({KEY_LEFT}, [] { return game.scene == GameOver; }),
        hold_for({}, 1),
        hold_for({KEY_ENTER}, 1),  // second continue
        hold_for({}, 1),
    }));
    EXPECT_EQ(run(d), 0);

    // The first death: in room 15 after the exit wrote its checkpoint, no continue yet.
    std::size_t i = 0;
    while (i < d.frames.size() && d.frames[i].state.scene != GameOver) ++i;
    ASSERT_LT(i + 3, d.frames.size());
    const Frame& death = d.frames[i];
    EXPECT_EQ(death.state.room, 15);
    EXPECT_EQ(death.state.checkpoint.entry, 15);
    EXPECT_TRUE(has_text(death, "コンティニュー回数：0回"));
    // That pass shows the menu over the room; the next one shows the menu alone.
    EXPECT_GT(boxes(death), 0);
    EXPECT_LT(last_box(death), text_at(death, "Game Over"));
    EXPECT_EQ(boxes(d.frames[i + 1]), 0);
    EXPECT_EQ(d.frames[i + 1].draws.size(), 5u);

    // The continue: back at the checkpoint in room 15, counted, the clock kept.
    const GameState& first = d.frames[i + 2].state;
    EXPECT_EQ(first.scene, Play);
    EXPECT_EQ(first.room, 15);
    EXPECT_EQ(first.player_x, 608.0f);
    EXPECT_EQ(first.player_y, 256.0f);
    EXPECT_EQ(first.vertical_speed, 0.0f);
    EXPECT_EQ(first.continues, 1);
    EXPECT_EQ(first.play_frames, death.state.play_frames);
    EXPECT_TRUE(d.frames[i + 2].draws.empty());  // play draws from the next pass on

    // The second death and continue.
    const Frame& again = last_in(d, GameOver);
    EXPECT_TRUE(has_text(again, "コンティニュー回数：1回"));
    const GameState& second = d.frames.back().state;
    EXPECT_EQ(second.scene, Play);
    EXPECT_EQ(second.continues, 2);
    EXPECT_EQ(second.room, 15);
    EXPECT_GT(second.play_frames, first.play_frames);
    // Each continue costs 500 on top of the time.
    EXPECT_EQ(second.total_score, 100 - 1000 - second.play_frames / 60 * 50);
}

TEST_F(FlowTest, GiveUpReturnsToTheTitleWithANewGameAndTheCheckpointKept) {
    PlanDriver d(then(TO_ROOM15_DEATH, {
        hold_for({KEY_DOWN, KEY_ENTER}, 1),  // "ギブアップ"
        hold_for({}, 1),
        hold_for({KEY_ENTER}, 1),  // "ゲーム" again
        hold_for({KEY_G}, 1),      // gives up at once: game over in room 0
        hold_for({}, 1),
        hold_for({KEY_UP, KEY_ENTER}, 1),  // continue before this game's first exit
    }));
    EXPECT_EQ(run(d), 0);

    std::size_t i = 0;
    while (i < d.frames.size() && d.frames[i].state.scene != GameOver) ++i;
    ASSERT_LT(i + 6, d.frames.size());
    const GameState& died = d.frames[i].state;
    const Frame& title = d.frames[i + 1];
    EXPECT_EQ(title.state.scene, Title);
    EXPECT_TRUE(has_text(title, "TEGULARIS"));
    EXPECT_EQ(title.state.gameover_cursor, 1);
    EXPECT_EQ(title.state.room, 0);
    EXPECT_EQ(title.state.player_x, 50.0f);
    EXPECT_EQ(title.state.player_y, 50.0f);
    EXPECT_EQ(title.state.ability, Vanilla);
    EXPECT_EQ(title.state.offered_ability, 0);
    EXPECT_EQ(title.state.continues, 0);
    EXPECT_EQ(title.state.play_frames, 0);
    EXPECT_EQ(title.state.room_frames, died.room_frames);  // the give-up keeps it
    EXPECT_EQ(title.state.checkpoint.entry, 15);

    // The next game's game over opens on "ギブアップ".
    const Frame& next_over = d.frames[i + 4];
    ASSERT_EQ(next_over.state.scene, GameOver);
    EXPECT_EQ(next_over.state.room, 0);
    EXPECT_EQ(next_over.draws.back(),
              (DrawCall{DrawCall::Text, 250, 270, 0, 0, 255, 255, 255, 16, "■"}));
    // Continuing restores the previous game's last exit, in the room of this game.
    const GameState& resumed = d.frames[i + 6].state;
    EXPECT_EQ(resumed.scene, Play);
    EXPECT_EQ(resumed.room, 0);
    EXPECT_EQ(resumed.player_x, 608.0f);
    EXPECT_EQ(resumed.player_y, 256.0f);
    EXPECT_EQ(resumed.continues, 1);
}

// From the title: down to room 0's floor, right under the goal block and a jump into it.
const std::vector<Stretch> TO_GOAL_0 = {
    hold_for({KEY_ENTER}),
    hold_for({}, 40),
    hold_until({KEY_RIGHT}, [] { return game.player_x >= 335.0f; }),
    hold_for({KEY_Z}),
    hold_until({}, [] { return game.scene != Play; }),
};

TEST_F(FlowTest, GoalShowsTheResultThenBackToTheTitle) {
    PlanDriver d(then(TO_GOAL_0, {
        hold_for({}, 3),
        hold_for({KEY_ENTER}, 1),  // "メニューに戻る"
    }));
    EXPECT_EQ(run(d), 0);

    std::size_t i = 0;
    while (i < d.frames.size() && d.frames[i].state.scene != Result) ++i;
    ASSERT_LT(i + 4, d.frames.size());
    const Frame& reached = d.frames[i];
    const GameState& s = reached.state;
    EXPECT_EQ(s.goal_id, 0);
    EXPECT_EQ(s.goal_score, 100);
    ASSERT_GE(s.play_frames, 60);
    ASSERT_LT(s.play_frames, 120);  // one whole second: 100 - 50
    EXPECT_EQ(s.total_score, 50);
    // The result over the room in that pass, alone afterwards, the numbers fixed.
    EXPECT_GT(boxes(reached), 0);
    EXPECT_LT(last_box(reached), text_at(reached, "RESULT"));
    for (const char* line : {"クリアランク　          100", "コンティニュー  0回   -0", "クリアタイム　  1秒    -50", "総合スコア　　  　      50",
                             "F   チュートリアルで満足できる人", "E        プラスの兆し"}) {
        EXPECT_TRUE(has_text(reached, line)) << line;
        EXPECT_TRUE(has_text(d.frames[i + 3], line)) << line;
    }
    EXPECT_EQ(boxes(d.frames[i + 1]), 0);
    EXPECT_EQ(d.frames[i + 1].draws.size(), 11u);
    EXPECT_EQ(d.frames[i + 3].state.play_frames, s.play_frames);

    // "メニューに戻る": the title, a new game, the grace counter from 0; the goal stays.
    const Frame& title = d.frames[i + 4];
    EXPECT_EQ(title.state.scene, Title);
    EXPECT_TRUE(has_text(title, "TEGULARIS"));
    EXPECT_EQ(title.state.room_frames, 0);
    EXPECT_EQ(title.state.play_frames, 0);
    EXPECT_EQ(title.state.continues, 0);
    EXPECT_EQ(title.state.player_x, 50.0f);
    EXPECT_EQ(title.state.goal_id, 0);
    EXPECT_EQ(title.state.total_score, 50);
}

TEST_F(FlowTest, QuitEndsTheProgramAtThatPassWithStatusZero) {
    PlanDriver d(then(TO_GOAL_0, {
        hold_for({KEY_DOWN}, 1),
        hold_for({KEY_ENTER}, 1),  // "ゲーム終了"
        hold_for({}, 50),          // never reached
    }));
    EXPECT_EQ(run(d), 0);
    // Every pass before the quitting one was presented; that one was not, and the loop
    // asked for no further pass.
    EXPECT_EQ(d.pumped(), static_cast<int>(d.frames.size()) + 1);
    EXPECT_EQ(d.frames.back().state.result_cursor, 1);
    EXPECT_EQ(d.frames.back().state.scene, Result);
    EXPECT_FALSE(headless_started());
}

}  // namespace
