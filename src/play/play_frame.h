// One frame of play: pacing, input, jump and gravity, movement, drawing, ability
// parameters, room zones, give-up, the world steps, time text, counters and score.
#pragma once

// A play frame starts at least this long after the one before (the Play scene's pacing).
constexpr int MIN_FRAME_MS = 16;

// The Play scene's input step; it draws as well.
void play_frame();
