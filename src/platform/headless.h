// Controls of the headless platform, for the tests and the replay tool: the keys and pad
// bits of each pass, a virtual clock, and an optional record of every drawing call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct HeadlessInput {
    std::array<std::uint8_t, 256> keys{};  // nonzero = down, by scan code
    int pad = 0;                           // the pad's own bits; read_pad adds the keys'
};

struct DrawCall {
    enum Kind { Box, Text } kind = Box;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a box's corners; a text's position in x1, y1
    int r = 0, g = 0, b = 0;
    int size = 0;      // texts: the font size in effect
    std::string text;  // texts: after formatting, UTF-8
    bool operator==(const DrawCall&) const = default;
};

// Drives whole main-loop runs.
class HeadlessDriver {
public:
    virtual ~HeadlessDriver() = default;
    // Called by pump_messages: fill in the coming pass's input, or return false to report
    // the window as closed.
    virtual bool next_pass(HeadlessInput& input) = 0;
    // Called by present_frame once the pass has drawn (not for the first present, which
    // comes before any pass).
    virtual void on_present() {}
};

// Back to the state before platform_start: no driver, clock at 0, keys up, nothing
// recorded, recording off.
void headless_reset();
void headless_set_driver(HeadlessDriver* driver);
// The input of the following passes when no driver supplies it.
void headless_set_input(const HeadlessInput& input);
// Recording the drawing calls costs formatting; off by default.
void headless_record_draws(bool on);
const std::vector<DrawCall>& headless_draws();
void headless_clear_draws();
bool headless_started();
// The last address open_url was asked to open since the reset ("" for none); it opens nothing.
const std::string& headless_opened_url();
