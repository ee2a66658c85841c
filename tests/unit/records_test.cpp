// The records of the goals found: which runs are kept, what a damaged or foreign file becomes,
// a folder that cannot be written, two copies of the game keeping runs at once, and the
// figures that replaying a kept run gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "../scratch_dir.h"
#include "files/record_files.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "records/records.h"
#include "shell/check_run.h"
#include "shell/keeper.h"
#include "state/game_state.h"

namespace {

// A run of `passes` passes; the fake checker below gives it the figures of `runs`.
Script run_of(std::uint32_t passes) {
    Script script;
    script.lines.push_back(ScriptLine{passes, 0});
    return script;
}

struct FakeRuns {
    std::map<std::uint64_t, RunFigures> by_passes;
    RunChecker checker() {
        return [this](const Script& s, RunFigures& f) {
            auto it = by_passes.find(s.passes());
            if (it == by_passes.end()) return false;
            f = it->second;
            return true;
        };
    }
    RunFigures add(int goal, int score, std::uint64_t passes) {
        RunFigures f;
        f.goal_id = goal;
        f.total_score = score;
        f.passes = passes;
        by_passes[passes] = f;
        return f;
    }
};

std::vector<std::string> files_in(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(record_files_open(dir.path(""), error)) << error;
    }
    ScratchDir dir;
    FakeRuns runs;
};

// Each row keeps one run of goal 3 after those of the rows before it.
struct KeepCase {
    const char* name;
    int score;
    std::uint32_t passes;
    int best_score;              // the goal's best run afterwards
    std::uint32_t fastest_passes;  // and its fastest
    std::size_t files;           // files in the folder afterwards
};

TEST_F(RecordsTest, KeepsTheBestAndTheFastestRunOfEachGoal) {
    const KeepCase cases[] = {
        {"the first run of a goal", 1000, 500, 1000, 500, 1},
        {"a worse and slower run", 900, 600, 1000, 500, 1},
        {"a tie", 1000, 500, 1000, 500, 1},
        {"a better but slower run", 1200, 700, 1200, 500, 2},
        {"a faster but worse run", 800, 400, 1200, 400, 2},
        {"a run between the two", 1000, 450, 1200, 400, 2},
        {"a run better and faster than both", 1500, 300, 1500, 300, 1},
    };
    Records records(runs.checker());
    records.refresh();
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFigures f = runs.add(3, c.score, c.passes);
        ASSERT_TRUE(records.keep(run_of(c.passes), f, "2026-12-17"));
        const GoalRecord goal = records.goal(3);
        ASSERT_NE(goal.best, nullptr);
        EXPECT_EQ(goal.best->figures.total_score, c.best_score);
        EXPECT_EQ(goal.fastest->figures.passes, c.fastest_passes);
        EXPECT_EQ(files_in(dir).size(), c.files);
        // Another copy of the game reading the folder afresh sees the same.
        Records again(runs.checker());
        again.refresh();
        EXPECT_EQ(again.goal(3).best->figures.total_score, c.best_score);
        EXPECT_EQ(again.goal(3).fastest->figures.passes, c.fastest_passes);
    }
    EXPECT_EQ(records.found(), 1);
    EXPECT_EQ(records.goal(4).best, nullptr);
}

TEST_F(RecordsTest, TheFirstFindingsDateOutlivesTheRunsThatReplaceIt) {
    Records records(runs.checker());
    records.refresh();
    records.keep(run_of(500), runs.add(7, 100, 500), "2026-01-02");
    records.keep(run_of(400), runs.add(7, 200, 400), "2026-12-17");
    ASSERT_EQ(files_in(dir).size(), 1u);
    Records again(runs.checker());
    again.refresh();
    EXPECT_EQ(again.goal(7).first_found, "2026-01-02");
    EXPECT_EQ(again.goal(7).best->played, "2026-12-17");
}

TEST_F(RecordsTest, AFileThatCannotBeReadIsSetAsideAndTheOthersStay) {
    Records writer(runs.checker());
    writer.refresh();
    writer.keep(run_of(500), runs.add(1, 100, 500), "2026-12-17");
    const std::string good = files_in(dir).at(0);
    const std::string text = read_file(dir.path(good));
    struct Bad {
        const char* name;
        std::string text;
    };
    const Bad bad[] = {
        {"goal-02-not-ours.txt", "enter\n12 .\n"},
        {"goal-03-newer.txt", "# TEGULARIS kept run 2\n# Played: 2026-12-17\n# First found: 2026-12-17\nenter\n"},
        {"goal-04-truncated.txt", text.substr(0, 30)},
        {"goal-05-damaged-script.txt", text + "jump higher\n"},
        {"goal-06-reaches-no-goal.txt", text + "5 .\n"},  // a run the checker knows no goal for
    };
    for (const Bad& b : bad) dir.write(b.name, b.text);
    Records records(runs.checker());
    testing::internal::CaptureStderr();
    records.refresh();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(records.found(), 1);
    EXPECT_EQ(records.goal(1).best->figures.total_score, 100);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // Moved aside whole, never overwritten, and said in a line naming where it went.
        EXPECT_FALSE(std::filesystem::exists(dir.path(b.name)));
        EXPECT_EQ(read_file(dir.path(std::string(b.name) + ".unreadable")), b.text);
        EXPECT_NE(said.find(std::string(b.name) + ".unreadable"), std::string::npos) << said;
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), static_cast<long>(std::size(bad)));
    // A second file of the same name is set aside beside the first.
    dir.write("goal-02-not-ours.txt", "again\n");
    testing::internal::CaptureStderr();
    records.refresh();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(dir.path("goal-02-not-ours.txt.unreadable-2")), "again\n");
}

TEST_F(RecordsTest, AFolderThatCannotBeWrittenIsSaidOnceAndPlayGoesOn) {
    Records records(runs.checker());
    records.refresh();
    std::filesystem::remove_all(dir.path(""));  // the folder is gone: nothing can be written
    testing::internal::CaptureStderr();
    EXPECT_FALSE(records.keep(run_of(500), runs.add(1, 100, 500), "2026-12-17"));
    EXPECT_FALSE(records.keep(run_of(400), runs.add(2, 100, 400), "2026-12-17"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("without keeping records"), std::string::npos) << said;
    EXPECT_FALSE(records.failure().empty());
    std::filesystem::create_directories(dir.path(""));  // for the scratch folder's own cleanup
}

TEST_F(RecordsTest, TwoCopiesOfTheGameKeepingRunsLoseNothing) {
    // Both read the folder before either keeps a run.
    Records first(runs.checker());
    Records second(runs.checker());
    first.refresh();
    second.refresh();
    first.keep(run_of(600), runs.add(5, 2000, 600), "2026-12-17");
    second.keep(run_of(500), runs.add(5, 1000, 500), "2026-12-17");   // faster, worse: both stay
    first.keep(run_of(800), runs.add(5, 1500, 800), "2026-12-17");    // beaten by both: not kept
    second.keep(run_of(550), runs.add(6, 3000, 550), "2026-12-17");   // another goal
    Records reader(runs.checker());
    reader.refresh();
    EXPECT_EQ(reader.goal(5).best->figures.total_score, 2000);
    EXPECT_EQ(reader.goal(5).fastest->figures.passes, 500u);
    EXPECT_EQ(reader.goal(6).best->figures.total_score, 3000);
    EXPECT_EQ(files_in(dir).size(), 3u);
}

// A kill during a write leaves its temporary file behind: the next start sweeps it once it is
// over a day old, and leaves a younger one, which may be another copy's write under way.
TEST_F(RecordsTest, TemporaryFilesLeftByAKilledWriteAreSweptOnceADayOld) {
    using namespace std::chrono_literals;
    const auto now = std::filesystem::file_time_type::clock::now();
    struct Left {
        const char* name;
        std::filesystem::file_time_type::duration age;
        bool swept;
    };
    const Left files[] = {
        {".writing-0000000000000001", 25h, true},
        {".writing-0000000000000002", 400 * 24h, true},
        {".writing-0000000000000003", 23h, false},   // another copy may be writing it
        {".writing-0000000000000004", 0h, false},
        {".writing-0000000000000005", -2h, false},   // a clock set back since: not known to be old
        {"goal-03-notes.txt", 400 * 24h, false},     // not the game's temporary file
    };
    for (const Left& f : files) {
        dir.write(f.name, "enter\n");
        std::filesystem::last_write_time(dir.path(f.name), now - f.age);
    }
    std::filesystem::create_directory(dir.path(".writing-folder"));
    std::filesystem::last_write_time(dir.path(".writing-folder"), now - 400 * 24h);
    std::string error;
    ASSERT_TRUE(record_files_open(dir.path(""), error)) << error;
    for (const Left& f : files)
        EXPECT_EQ(std::filesystem::exists(dir.path(f.name)), !f.swept) << f.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path(".writing-folder")));
}

// The real game: a run that reaches goal 0, replayed unseen.
constexpr const char* GOAL_0_ROUTE = "enter\n12 .\n40 right\nright z\n13 right\n";

TEST(RecordsReplay, AKeptRunShowsWhatReplayingItGivesNotWhatItsHeaderSays) {
    headless_reset();
    game = initial_game_state();
    platform_start();
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(keeper_open(dir.path(""), error)) << error;
    Script route;
    ScriptError script_error;
    ASSERT_TRUE(parse_script(GOAL_0_ROUTE, route, script_error));
    game.room = 9;  // the game under the check is left as it was
    const GameState before = game;
    RunFigures f;
    ASSERT_TRUE(check_run(route, f));
    EXPECT_EQ(std::memcmp(&before, &game, sizeof game), 0);
    EXPECT_EQ(f.goal_id, 0);
    EXPECT_EQ(f.passes, 67u);
    EXPECT_EQ(f.play_frames, 66);
    EXPECT_EQ(f.total_score, 50);

    KeptRun run;
    run.name = "goal-00-edited.txt";
    run.played = run.first_found = "2026-12-17";
    run.figures = f;
    run.figures.total_score = 99999;  // a hand-edited header
    run.script = route;
    dir.write(run.name, kept_run_text(run));
    Records records(check_run);
    records.refresh();
    ASSERT_NE(records.goal(0).best, nullptr);
    EXPECT_EQ(records.goal(0).best->figures.total_score, 50);
    keeper_close();
    headless_reset();
}

}  // namespace
