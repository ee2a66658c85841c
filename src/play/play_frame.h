// One frame of play: pacing, input, jump and gravity, movement, drawing, ability
// parameters, room zones, give-up, the world steps, time text, counters and score.
#pragma once

// The Play scene's input step; it draws as well.
void play_frame();
