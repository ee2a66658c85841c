// The headless platform keeps the window's contract: read_pad folds in the keys as the
// selector asks, released keys stay unseen until let go, a script's keys stand in for the
// player's, and drawing is seen only while recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace {

class HeadlessPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        platform_start();
    }
    void TearDown() override { headless_reset(); }

    static void hold(const std::vector<int>& keys, int pad = 0) {
        HeadlessInput input;
        for (int k : keys) input.keys[static_cast<std::size_t>(k)] = 1;
        input.pad = pad;
        headless_set_input(input);
    }
    // The keys down, by code, as read_all_keys, is_key_down and read_pad's keyboard bits
    // see them; the three must agree.
    static std::vector<int> seen() {
        char keys[KEY_COUNT];
        std::memset(keys, 7, sizeof keys);
        read_all_keys(keys);
        std::vector<int> down;
        std::uint8_t table[KEY_COUNT] = {};
        for (int k = 0; k < KEY_COUNT; ++k) {
            EXPECT_TRUE(keys[k] == 0 || keys[k] == 1) << k;
            EXPECT_EQ(is_key_down(k), keys[k]) << k;
            table[k] = static_cast<std::uint8_t>(keys[k]);
            if (keys[k] != 0) down.push_back(k);
        }
        EXPECT_EQ(read_pad(PAD_KEYBOARD), pad_bits_of_keys(table));
        return down;
    }
};

TEST_F(HeadlessPlatformTest, ReadPadFoldsInTheKeysTheSelectorAsksFor) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int pad;  // the pad's own bits
        int keyboard, both;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0, 0},
        {"the arrows", {KEY_LEFT, KEY_UP}, 0, PAD_LEFT | PAD_UP, PAD_LEFT | PAD_UP},
        {"the numeric pad's arrows", {KEY_NUMPAD2, KEY_NUMPAD4, KEY_NUMPAD6, KEY_NUMPAD8}, 0,
         PAD_DOWN | PAD_LEFT | PAD_RIGHT | PAD_UP, PAD_DOWN | PAD_LEFT | PAD_RIGHT | PAD_UP},
        {"Z and X", {KEY_Z, KEY_X}, 0, PAD_BUTTON1 | PAD_BUTTON2, PAD_BUTTON1 | PAD_BUTTON2},
        {"keys with no pad bit", {KEY_ENTER, KEY_ESC, KEY_G, KEY_TAB, KEY_C}, 0, 0, 0},
        {"the pad alone", {}, PAD_RIGHT | PAD_BUTTON2, 0, PAD_RIGHT | PAD_BUTTON2},
        {"keys and the pad", {KEY_NUMPAD4, KEY_Z}, PAD_RIGHT | PAD_BUTTON1, PAD_LEFT | PAD_BUTTON1,
         PAD_LEFT | PAD_RIGHT | PAD_BUTTON1},
    };
    for (const Case& c : cases) {
        hold(c.keys, c.pad);
        EXPECT_EQ(read_pad(PAD_KEYBOARD), c.keyboard) << c.name;
        EXPECT_EQ(read_pad(PAD_1), c.pad) << c.name;
        EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), c.both) << c.name;
        EXPECT_EQ(read_pad(0), 0) << c.name;
        std::vector<int> keys = c.keys;
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(seen(), keys) << c.name;
    }
}

TEST_F(HeadlessPlatformTest, ReleasedKeysStayUnseenUntilLetGo) {
    hold({KEY_Z, KEY_LEFT, KEY_ENTER});
    release_held_keys();
    EXPECT_EQ(seen(), std::vector<int>{});
    EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), 0);
    // Still held, and a key pressed afterwards is seen at once.
    hold({KEY_Z, KEY_LEFT, KEY_ENTER, KEY_X});
    EXPECT_EQ(seen(), std::vector<int>{KEY_X});
    // Left let go and pressed again: seen; the others still held: not.
    hold({KEY_Z, KEY_ENTER});
    hold({KEY_Z, KEY_LEFT, KEY_ENTER});
    EXPECT_EQ(seen(), std::vector<int>{KEY_LEFT});
    EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), PAD_LEFT);
    // Letting go counts even in passes a script plays, when the player's keys are not read.
    script_input_begin(false);
    hold({});
    hold({KEY_Z, KEY_ENTER});
    script_input_end();
    EXPECT_EQ(seen(), (std::vector<int>{KEY_ENTER, KEY_Z}));
}

TEST_F(HeadlessPlatformTest, AScriptsKeysStandInForThePlayersWhileItPlays) {
    hold({KEY_LEFT}, PAD_BUTTON2);
    std::uint8_t keys[KEY_COUNT] = {};
    keys[KEY_Z] = 1;
    script_input_begin(false);
    EXPECT_EQ(seen(), std::vector<int>{});
    EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), 0);
    script_input_keys(keys, PAD_UP);
    EXPECT_EQ(seen(), std::vector<int>{KEY_Z});
    EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), PAD_BUTTON1 | PAD_UP);
    hold({KEY_RIGHT});  // the player's keys change meanwhile, unseen
    EXPECT_EQ(seen(), std::vector<int>{KEY_Z});
    script_input_end();
    EXPECT_EQ(seen(), std::vector<int>{KEY_RIGHT});
    EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), PAD_RIGHT);
}

TEST_F(HeadlessPlatformTest, DrawingIsSeenOnlyWhileRecordedAndShown) {
    EXPECT_EQ(drawing_seen(), 0);
    headless_record_draws(true);
    EXPECT_EQ(drawing_seen(), 1);
    script_input_begin(true);  // a hidden run draws nothing
    EXPECT_EQ(drawing_seen(), 0);
    script_input_end();
    EXPECT_EQ(drawing_seen(), 1);
    platform_end();
    EXPECT_EQ(drawing_seen(), 0);
}

}  // namespace
