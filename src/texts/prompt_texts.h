// The game's texts that name a control, each with what it says for a pad and for the
// page's touch buttons. Read by texts.cpp at every drawing call while a pad or touch is
// the device in use; with the keyboard every text stays the game's own.
#pragma once

// The device whose controls the texts name: the keyboard's keys (the game's own texts), a
// pad's buttons (the standard layout's A, B, X, Start, Back) or the page's touch buttons.
enum class PromptDevice { Keyboard, Pad, Touch };

// The Japanese text to draw in place of the game's `text` for `device`: its variant for
// that device, or `text` itself when it names no control (or the device is the keyboard).
const char* prompt_text(const char* text, PromptDevice device);

// For the checks: the game's texts that have variants, in the table's order.
struct PromptText {
    const char* keyboard;  // the game's own text, which names the keyboard's keys
    const char* pad;       // null: the same as the keyboard's
    const char* touch;
};
extern const PromptText PROMPT_TEXTS[];
extern const int PROMPT_TEXT_COUNT;
