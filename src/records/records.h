// The records of the goals found: for each goal the date it was first found, the run with the
// best total score and the fastest run (fewest passes). A kept run is a replay script from
// the title menu with its figures in its header comments; the figures the game shows are
// what replaying it gives, never what its header says. Files go through record_files.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "session/script.h"

constexpr int GOAL_COUNT = 20;

// What a run reaches: the goal and the result screen's figures, and how many passes it takes
// from the title menu to the pass that touches the goal.
struct RunFigures {
    int goal_id = -1;
    int goal_score = 0;
    int continues = 0;
    int play_frames = 0;
    int total_score = 0;
    std::uint64_t passes = 0;
    bool operator==(const RunFigures&) const = default;
};

// Plays a script from a fresh game, unseen, to the first goal it reaches: true with the
// figures, false when it reaches none.
using RunChecker = std::function<bool(const Script&, RunFigures&)>;

struct KeptRun {
    std::string name;         // its file in the records' folder
    std::string played;       // YYYY-MM-DD
    std::string first_found;  // YYYY-MM-DD: the goal's first finding, as known when it was kept
    RunFigures figures;       // as replaying it gives
    Script script;
};

// One goal's entry in the goals screen.
struct GoalRecord {
    const KeptRun* best = nullptr;     // null: not found
    const KeptRun* fastest = nullptr;  // the best run too when no run is faster
    std::string first_found;
};

// The text of a kept run's file.
std::string kept_run_text(const KeptRun& run);
// Reads a kept run's file: its dates and script (the figures are left for the checker).
// False with the reason when it is not a kept run of this game's, is from a newer version of
// the game, or is damaged.
bool parse_kept_run(std::string_view text, KeptRun& run, std::string& error);

// The orders of the goals screen: a better total score (then fewer passes), and fewer
// passes (then a better total score). The name decides between equal runs.
bool better_run(const KeptRun& a, const KeptRun& b);
bool faster_run(const KeptRun& a, const KeptRun& b);

class Records {
public:
    explicit Records(RunChecker checker) : checker_(std::move(checker)) {}

    // Reads the folder again: new files are read and checked (a file once checked is not
    // replayed again), files gone are dropped, a file that cannot be read or reaches no goal
    // is set aside with one line on standard error. False when the folder cannot be read.
    bool refresh();
    // Keeps a run that reached a goal on `today` (YYYY-MM-DD), when it beats the goal's best
    // or fastest run, then removes the runs that are neither. False with the reason, said
    // once, when it could not be written.
    bool keep(const Script& run, const RunFigures& figures, const std::string& today);

    GoalRecord goal(int goal_id) const;
    int found() const;
    // Said once on standard error when the records cannot be kept; empty while all is well.
    const std::string& failure() const { return failure_; }

private:
    void fail(const std::string& message);
    void prune(int goal_id);

    RunChecker checker_;
    std::vector<KeptRun> runs_;
    std::string failure_;
};

// Today's date on the player's clock, YYYY-MM-DD.
std::string today_date();
