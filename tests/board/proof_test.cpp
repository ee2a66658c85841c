// Proving runs: every route's figures as the replay tool gives them, whatever form the run
// comes in, cut at its goal, the same on several threads at once; and the refusals.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "board/proof.h"
#include "replay/replay_run.h"
#include "scratch_dir.h"
#include "session/run_code.h"
#include "state/game_state.h"

namespace {

// Holds prove_run against a separate replay of the same recorded routes, one file a goal, such as
// goal-05.txt for goal 5. replay_tool_figures runs a route through ReplayDriver and reads the
// expected figures from the last JSON trace line, while prove_run gets the route as text, code or
// link. The later tests need no replay: they compare proofs with one another, by hash, code and
// figures, or look only at the fault.
std::string route_text(int goal) {
    char name[32];
    std::snprintf(name, sizeof name, "/goal-%02d.txt", goal);
    return read_file(std::string(ROUTES_DIR) + name);
}

// The figures of the replay tool's last trace line for `script`.
EntryFigures replay_tool_figures(const std::string& text) {
    Script script;
    ScriptError error;
    // EXPECT rather than ASSERT, as ASSERT returns without a value and this function has to return
    // figures.
    EXPECT_TRUE(parse_script(text, script, error)) << error.message;
    std::string last;
    // The replay works on the shared game state, so it is reset first; otherwise one route would
    // start where the last one ended.
    game = initial_game_state();
    // Each trace line overwrites the one before, leaving the final one; it is copied into a string
    // because a view does not own its text.
    ReplayDriver driver(script, ReplayOptions{false, true}, [&](std::string_view line) { last = line; });
    run_replay(driver, ReplayOptions{false, true});
    const nlohmann::json trace = nlohmann::json::parse(last);
    EntryFigures f;
    f.goal_id = trace["goal_id"];
    f.goal_score = trace["goal_score"];
    f.continues = trace["continues"];
    f.play_frames = trace["play_frames"];
    f.total_score = trace["total_score"];
    f.passes = trace["pass"];
    return f;
}

TEST(BoardProof, EveryRouteAsTheReplayToolGivesItInEachForm) {
    for (int goal = 0; goal < BOARD_GOAL_COUNT; ++goal) {
        SCOPED_TRACE(goal);
        const std::string text = route_text(goal);
        const EntryFigures expected = replay_tool_figures(text);
        // A route that ended at another goal would make the comparisons below say nothing about
        // this one.
        ASSERT_EQ(expected.goal_id, goal);
        const std::string code = run_code(std::string_view(text));
        for (const std::string& form : {text, code, "https://example.org/play/#run=" + code}) {
            const Proof proof = prove_run(form);
            ASSERT_EQ(proof.fault, ProofFault::None) << proof.reason;
            EXPECT_EQ(proof.figures, expected);
            EXPECT_EQ(proof.run.passes(), static_cast<std::uint64_t>(expected.passes));
            // The stored code is the cut run itself, and proves to the same figures.
            EXPECT_EQ(prove_run(proof.code).figures, expected);
        }
    }
}

TEST(BoardProof, WhatFollowsTheGoalIsCutAndSplitLinesAreTheSameRun) {
    const std::string text = route_text(5);
    const Proof plain = prove_run(text);
    ASSERT_EQ(plain.fault, ProofFault::None);
    // Passes after the goal (the result screen left, a new game begun) change nothing.
    const Proof longer = prove_run(text + "\nenter\n300 .\n200 right\n");
    ASSERT_EQ(longer.fault, ProofFault::None);
    // The hash and the code cover only the passes up to the goal, so padding a run does not make
    // it a new one.
    EXPECT_EQ(longer.run_hash, plain.run_hash);
    EXPECT_EQ(longer.code, plain.code);
    EXPECT_EQ(longer.figures, plain.figures);
    // The same passes with every counted line written out one pass a line.
    Script script;
    ScriptError error;
    ASSERT_TRUE(parse_script(text, script, error));
    std::string split;
    for (const ScriptLine& line : script.lines) {
        // A line that counts 300 passes becomes 300 lines of one; an equal hash shows that it is
        // taken over the passes, not over how the text is laid out.
        for (std::uint32_t n = 0; n < line.count; ++n) append_script_line(split, ScriptLine{1, line.keys});
    }
    EXPECT_EQ(prove_run(split).run_hash, plain.run_hash);
}

TEST(BoardProof, ProvesOnSeveralThreadsAtOnce) {
    std::vector<std::string> routes;
    std::vector<EntryFigures> alone;
    for (int goal = 0; goal < BOARD_GOAL_COUNT; ++goal) {
        routes.push_back(route_text(goal));
        alone.push_back(prove_run(routes.back()).figures);
    }
    // Sized before the threads start, and each thread appends only to its own vector, so no lock
    // is needed.
    std::vector<std::vector<EntryFigures>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; each thread starts five
        // goals after the one before and wraps round, so different routes are proved side by side.
        threads.emplace_back([&, t] {
            for (int i = 0; i < BOARD_GOAL_COUNT; ++i) seen[t].push_back(prove_run(routes[(i + 5 * t) % BOARD_GOAL_COUNT]).figures);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < BOARD_GOAL_COUNT; ++i) EXPECT_EQ(seen[t][i], alone[(i + 5 * t) % BOARD_GOAL_COUNT]);
    }
}

TEST(BoardProof, Refusals) {
    const std::string code = run_code(std::string_view(route_text(2)));
    const std::string hour_and_more = std::to_string(PROOF_MAX_PASSES + 1) + " right\n";
    // The altered code swaps one character for A, or for B if it was A already, so it is sure to
    // differ. The over-long run is one short line, which only the pass limit can catch, and the
    // newlines hold no pass, which only the text limit can. An empty run is a valid script without
    // a goal, hence NoGoal and not Damaged.
    struct Case {
        const char* what;
        std::string run;
        ProofFault fault;
    } cases[] = {
        {"a code cut short", code.substr(0, code.size() - 6), ProofFault::Damaged},
        {"a code altered", code.substr(0, 20) + (code[20] == 'A' ? "B" : "A") + code.substr(21), ProofFault::Damaged},
        {"not a script", "jump jump\n", ProofFault::Damaged},
        {"over an hour", hour_and_more, ProofFault::TooBig},
        {"a script over 1 MiB", std::string(PROOF_MAX_TEXT + 1, '\n'), ProofFault::TooBig},
        {"no goal", "enter\n600 right\n", ProofFault::NoGoal},
        {"nothing", "", ProofFault::NoGoal},
    };
    for (const Case& c : cases) {
        const Proof proof = prove_run(c.run);
        EXPECT_EQ(proof.fault, c.fault) << c.what << ": " << proof.reason;
        EXPECT_FALSE(proof.reason.empty()) << c.what;
    }
}

}  // namespace
