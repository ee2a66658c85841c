// read_pad over the real SDL platform: the first game controller (SDL's virtual joystick
// opened as a game controller, no hardware needed) and the keyboard's arrows, numeric
// pad, Z and X; the pad's buttons that count as keys; the pass filter.
#include <functional>
#include <string>

#include "texts/texts.h"
#include <vector>

#include "sdl_test_support.h"

namespace {

constexpr Sint16 percent(int p) { return static_cast<Sint16>(p * 32767 / 100); }

class PadTest : public SdlPlatformTest {
protected:
    void SetUp() override {
        // SDL takes pad input only while one of its windows has the keyboard focus, which
        // the dummy driver's window never gets; the real window has it while the game runs.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        SdlPlatformTest::SetUp();
        if (HasFatalFailure()) return;
        index_ = attach_virtual_pad();
        ASSERT_GE(index_, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(index_));
        joystick_ = SDL_JoystickOpen(index_);
        ASSERT_NE(joystick_, nullptr);
        ASSERT_EQ(pump_messages(), 0);  // the platform sees the controller arrive
    }
    void TearDown() override {
        if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        SdlPlatformTest::TearDown();
    }
    // Sets the controller's state and lets the platform take it in, as one main-loop pass.
    void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    static int pass_and_read() {
        EXPECT_EQ(pump_messages(), 0);
        return read_pad(PAD_KEYBOARD_AND_PAD1);
    }

    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(PadTest, StickCountsBeyond35PercentOfItsTravel) {
    struct Case {
        const char* name;
        SDL_GameControllerAxis axis;
        Sint16 value;
        int bits;
    };
    const std::vector<Case> cases = {
        {"centre", SDL_CONTROLLER_AXIS_LEFTX, 0, 0},
        {"right 30%", SDL_CONTROLLER_AXIS_LEFTX, percent(30), 0},
        {"right at 35% is not beyond", SDL_CONTROLLER_AXIS_LEFTX, 11468, 0},
        {"right just beyond 35%", SDL_CONTROLLER_AXIS_LEFTX, 11469, PAD_RIGHT},
        {"right 40%", SDL_CONTROLLER_AXIS_LEFTX, percent(40), PAD_RIGHT},
        {"left 30%", SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(-percent(30)), 0},
        {"left 40%", SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(-percent(40)), PAD_LEFT},
        {"left full", SDL_CONTROLLER_AXIS_LEFTX, -32768, PAD_LEFT},
        {"down 30%", SDL_CONTROLLER_AXIS_LEFTY, percent(30), 0},
        {"down 40%", SDL_CONTROLLER_AXIS_LEFTY, percent(40), PAD_DOWN},
        {"up 40%", SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-percent(40)), PAD_UP},
        {"right stick is not the stick", SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0},
    };
    for (const Case& c : cases) {
        axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
        axis(c.axis, c.value);
        EXPECT_EQ(pass_and_read(), c.bits) << c.name;
    }
}

TEST_F(PadTest, DpadAndButtonsAandB) {
    struct Case {
        const char* name;
        SDL_GameControllerButton button;
        int bits;
    };
    const std::vector<Case> cases = {
        {"D-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
        {"D-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
        {"D-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
        {"D-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
        {"A is button 1", SDL_CONTROLLER_BUTTON_A, PAD_BUTTON1},
        {"B is button 2", SDL_CONTROLLER_BUTTON_B, PAD_BUTTON2},
        {"X is nothing", SDL_CONTROLLER_BUTTON_X, 0},
        {"Start is nothing", SDL_CONTROLLER_BUTTON_START, 0},
    };
    for (const Case& c : cases) {
        button(c.button, true);
        EXPECT_EQ(pass_and_read(), c.bits) << c.name;
        button(c.button, false);
        EXPECT_EQ(pass_and_read(), 0) << c.name << " released";
    }
    // Held together, and the stick with the D-pad.
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_B, true);
    axis(SDL_CONTROLLER_AXIS_LEFTX, percent(90));
    EXPECT_EQ(pass_and_read(), PAD_BUTTON1 | PAD_BUTTON2 | PAD_RIGHT);
}

// A pad alone plays the whole game: Start, Back and the D-pad's Up and Down work the menus
// as Enter, Esc, Up and Down; A and B are Z and X; X gives up as G; the pad bits stay as
// they were.
TEST_F(PadTest, ButtonsThatCountAsKeys) {
    struct Case {
        const char* name;
        SDL_GameControllerButton button;
        int key;  // the key code it counts as, 0 for none
        int bits;
    };
    const std::vector<Case> cases = {
        {"Start is Enter", SDL_CONTROLLER_BUTTON_START, KEY_ENTER, 0},
        {"Back is Esc", SDL_CONTROLLER_BUTTON_BACK, KEY_ESC, 0},
        {"D-pad up is Up", SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_UP, PAD_UP},
        {"D-pad down is Down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DOWN, PAD_DOWN},
        {"A is Z", SDL_CONTROLLER_BUTTON_A, KEY_Z, PAD_BUTTON1},
        {"B is X", SDL_CONTROLLER_BUTTON_B, KEY_X, PAD_BUTTON2},
        {"D-pad left is no key", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, PAD_LEFT},
        {"D-pad right is no key", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, PAD_RIGHT},
        {"X is G, giving up", SDL_CONTROLLER_BUTTON_X, KEY_G, 0},
        {"Y is Tab, the goals screen", SDL_CONTROLLER_BUTTON_Y, KEY_TAB, 0},
        {"Guide is nothing", SDL_CONTROLLER_BUTTON_GUIDE, 0, 0},
    };
    const auto keys_down = [] {
        char keys[KEY_COUNT];
        read_all_keys(keys);
        std::vector<int> down;
        for (int k = 0; k < KEY_COUNT; ++k)
            if (keys[k] != 0) down.push_back(k);
        return down;
    };
    for (const Case& c : cases) {
        button(c.button, true);
        EXPECT_EQ(pass_and_read(), c.bits) << c.name;
        EXPECT_EQ(keys_down(), c.key == 0 ? std::vector<int>{} : std::vector<int>{c.key}) << c.name;
        if (c.key != 0) {
            EXPECT_EQ(is_key_down(c.key), 1) << c.name;
        }
        button(c.button, false);
        EXPECT_EQ(pass_and_read(), 0) << c.name << " released";
        EXPECT_TRUE(keys_down().empty()) << c.name << " released";
    }
    // The stick is play only: up on it is the pad bit, never the Up key of the menus.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_EQ(pass_and_read(), PAD_UP);
    EXPECT_TRUE(keys_down().empty());
}

// The pass filter sees each pass's input once the events are in, and what it leaves is what
// the game reads.
TEST_F(PadTest, PassFilterSeesAndMayReplaceTheInput) {
    struct Filter : PassInputFilter {
        void on_pass(PassInput& input) override {
            seen.push_back(input);
            if (replace) {
                input.keys.fill(0);
                input.keys[KEY_ENTER] = 1;
                input.pad = PAD_LEFT;
            }
        }
        std::vector<PassInput> seen;
        bool replace = false;
    } filter;
    sdl_set_pass_filter(&filter);
    button(SDL_CONTROLLER_BUTTON_A, true);
    send_key(SDL_SCANCODE_G, true);
    EXPECT_EQ(pass_and_read(), PAD_BUTTON1);
    ASSERT_EQ(filter.seen.size(), 1u);
    EXPECT_EQ(filter.seen[0].pad, PAD_BUTTON1);
    EXPECT_EQ(filter.seen[0].keys[KEY_G], 1);
    EXPECT_EQ(filter.seen[0].keys[KEY_Z], 1);

    filter.replace = true;
    EXPECT_EQ(pass_and_read(), PAD_LEFT);
    EXPECT_EQ(key(KEY_ENTER), 1);
    EXPECT_EQ(key(KEY_G), 0);
    EXPECT_EQ(is_key_down(KEY_Z), 0);
    EXPECT_EQ(filter.seen.size(), 2u);
    sdl_set_pass_filter(nullptr);
    EXPECT_EQ(pass_and_read(), PAD_BUTTON1);
    EXPECT_EQ(key(KEY_G), 1);
}

TEST_F(PadTest, ControllerPluggedInAndOutWhileRunningIsPickedUpAndDropped) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(pass_and_read(), PAD_BUTTON1);

    // Out: the held button is gone with it, and nothing breaks.
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0);
    index_ = -1;
    EXPECT_EQ(pass_and_read(), 0);
    EXPECT_EQ(pass_and_read(), 0);

    // In again, without a restart.
    index_ = attach_virtual_pad();
    ASSERT_GE(index_, 0);
    joystick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(joystick_, nullptr);
    EXPECT_EQ(pass_and_read(), 0);
    button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(pass_and_read(), PAD_BUTTON2);
}

TEST_F(PadTest, SelectorChoosesKeyboardAndOrPad) {
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);  // a pad bit that is no key
    send_key(SDL_SCANCODE_X, true);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), PAD_LEFT | PAD_BUTTON2);
    EXPECT_EQ(read_pad(0x1000), PAD_BUTTON2);  // the key table only
    EXPECT_EQ(read_pad(0x0001), PAD_LEFT);     // pad 1 only
}

// The texts name the controls of the device that last gave input the game reads: each step
// below, in order, leaves the device named.
TEST_F(PadTest, TextsNameTheDeviceLastUsed) {
    set_prompt_device(PromptDevice::Keyboard);
    const auto mouse_moves = [] {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdl_window());
        e.motion.x = 100;
        e.motion.xrel = 40;
        SDL_PushEvent(&e);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        PromptDevice named;
    };
    const std::vector<Step> steps = {
        {"at the start, the keyboard", [] {}, PromptDevice::Keyboard},
        {"a mouse move", mouse_moves, PromptDevice::Keyboard},
        {"the stick within its dead zone", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, percent(30)); }, PromptDevice::Keyboard},
        {"the right stick, which the game does not read",
         [&] { axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767); }, PromptDevice::Keyboard},
        {"Guide, which the game does not read", [&] { button(SDL_CONTROLLER_BUTTON_GUIDE, true); },
         PromptDevice::Keyboard},
        {"A", [&] { button(SDL_CONTROLLER_BUTTON_A, true); }, PromptDevice::Pad},
        {"a mouse move after the pad", mouse_moves, PromptDevice::Pad},
        {"Shift, held for the window's shortcuts", [] { send_key(SDL_SCANCODE_LSHIFT, true); }, PromptDevice::Pad},
        {"the volume", [] { send_key(SDL_SCANCODE_VOLUMEUP, true); }, PromptDevice::Pad},
        {"a media key", [] { send_key(SDL_SCANCODE_AUDIOPLAY, true); }, PromptDevice::Pad},
        {"Z", [] { send_key(SDL_SCANCODE_Z, true); }, PromptDevice::Keyboard},
        {"A let go", [&] { button(SDL_CONTROLLER_BUTTON_A, false); }, PromptDevice::Keyboard},
        {"the stick beyond its dead zone", [&] { axis(SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-percent(40))); },
         PromptDevice::Pad},
        {"Esc", [] { send_key(SDL_SCANCODE_ESCAPE, true); }, PromptDevice::Keyboard},
        {"X, giving up", [&] { button(SDL_CONTROLLER_BUTTON_X, true); }, PromptDevice::Pad},
    };
    for (const Step& step : steps) {
        step.act();
        ASSERT_EQ(pump_messages(), 0);
        EXPECT_EQ(prompt_device(), step.named) << step.name;
    }
    // The drawn texts follow: the controls screen's line for jumping, with the pad, then
    // with a key again.
    ASSERT_TRUE(set_text_language("en"));
    EXPECT_EQ(localised_text("Zキー：ジャンプ"), "A: Jump");
    send_key(SDL_SCANCODE_RIGHT, true);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_EQ(localised_text("Zキー：ジャンプ"), "Z: Jump");
    set_text_language(GAME_LANGUAGE);
}

// A pad SDL has no mapping for is never opened: its buttons are not the game's, and the
// texts keep naming the keyboard's keys.
class UnmappedPadTest : public SdlPlatformTest {
protected:
    void SetUp() override {
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);  // as PadTest: the pad's input counts
        SdlPlatformTest::SetUp();
    }
};

TEST_F(UnmappedPadTest, APadSdlCannotMapKeepsTheKeyboardsNames) {
    set_prompt_device(PromptDevice::Keyboard);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 12;
    desc.name = "unknown stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_FALSE(SDL_IsGameController(index));
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    ASSERT_EQ(pump_messages(), 0);
    for (int b = 0; b < desc.nbuttons; ++b) SDL_JoystickSetVirtualButton(stick, b, 1);
    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), 0);
    EXPECT_EQ(prompt_device(), PromptDevice::Keyboard);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
}

using ArrivingPadTest = UnmappedPadTest;  // a pad plugged in while the game runs

// The browser shows a pad to the page only once one of its buttons is pressed, so the
// pad's first state often arrives with that button held, before the game has opened it:
// that press is input from the pad too, and the texts name the pad at once.
TEST_F(ArrivingPadTest, APadThatArrivesWithAButtonHeldIsNamedAtOnce) {
    struct Case {
        const char* name;
        SDL_GameControllerButton held;
        PromptDevice named;
    };
    const std::vector<Case> cases = {
        {"A held", SDL_CONTROLLER_BUTTON_A, PromptDevice::Pad},
        {"the D-pad's right held", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PromptDevice::Pad},
        {"Guide held, which the game does not read", SDL_CONTROLLER_BUTTON_GUIDE, PromptDevice::Keyboard},
        {"nothing held", SDL_CONTROLLER_BUTTON_INVALID, PromptDevice::Keyboard},
    };
    for (const Case& c : cases) {
        set_prompt_device(PromptDevice::Keyboard);
        const int index = attach_virtual_pad();
        ASSERT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* stick = SDL_JoystickOpen(index);
        ASSERT_NE(stick, nullptr);
        if (c.held != SDL_CONTROLLER_BUTTON_INVALID) SDL_JoystickSetVirtualButton(stick, c.held, 1);
        ASSERT_EQ(pump_messages(), 0);  // the platform opens the pad, the button already down
        EXPECT_EQ(prompt_device(), c.named) << c.name;
        if (c.held == SDL_CONTROLLER_BUTTON_A) {
            EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), PAD_BUTTON1) << c.name;
        }
        SDL_JoystickClose(stick);
        SDL_JoystickDetachVirtual(index);
        ASSERT_EQ(pump_messages(), 0);
    }
}

using KeyboardPadTest = SdlPlatformTest;

TEST_F(KeyboardPadTest, ArrowsNumericPadZAndX) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        int bits;
    };
    const std::vector<Case> cases = {
        {"Down", SDL_SCANCODE_DOWN, PAD_DOWN},      {"numeric 2", SDL_SCANCODE_KP_2, PAD_DOWN},
        {"Left", SDL_SCANCODE_LEFT, PAD_LEFT},      {"numeric 4", SDL_SCANCODE_KP_4, PAD_LEFT},
        {"Right", SDL_SCANCODE_RIGHT, PAD_RIGHT},   {"numeric 6", SDL_SCANCODE_KP_6, PAD_RIGHT},
        {"Up", SDL_SCANCODE_UP, PAD_UP},            {"numeric 8", SDL_SCANCODE_KP_8, PAD_UP},
        {"Z", SDL_SCANCODE_Z, PAD_BUTTON1},         {"X", SDL_SCANCODE_X, PAD_BUTTON2},
        {"numeric 5", SDL_SCANCODE_KP_5, 0},        {"Space", SDL_SCANCODE_SPACE, 0},
    };
    for (const Case& c : cases) {
        send_key(c.scancode, true);
        ASSERT_EQ(pump_messages(), 0);
        EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), c.bits) << c.name;
        send_key(c.scancode, false);
        ASSERT_EQ(pump_messages(), 0);
        EXPECT_EQ(read_pad(PAD_KEYBOARD_AND_PAD1), 0) << c.name << " released";
    }
}

}  // namespace
