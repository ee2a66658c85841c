// Shared fixture: a fresh game over a started headless platform, and helpers to run
// passes of the main loop with chosen keys held.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "state/game_state.h"
#include "shell/main_loop.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        game = initial_game_state();
        platform_start();
        headless_record_draws(true);
    }
    void TearDown() override { headless_reset(); }

    // Holds exactly these keys (and the pad's own bits) for the coming passes.
    static void hold(const std::vector<int>& keys, int pad = 0) {
        HeadlessInput input;
        for (int k : keys) input.keys[static_cast<std::size_t>(k)] = 1;
        input.pad = pad;
        headless_set_input(input);
    }

    // One pass of the main loop as run_game makes it: clear, keys, steps.
    static void pass(const std::vector<int>& keys = {}, int pad = 0) {
        hold(keys, pad);
        clear_frame();
        run_pass();
        present_frame();
    }

    static int count_texts(const char* text) {
        int n = 0;
        for (const DrawCall& c : headless_draws())
            if (c.kind == DrawCall::Text && c.text == text) ++n;
        return n;
    }
};
