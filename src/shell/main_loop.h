// Start-up, the main loop (one pass per presented frame), the key hold counters, the
// scene dispatch and shutdown. Shared by the game and the replay tool.
#pragma once

// Runs the game until the window closes or the result screen quits. Returns the process
// exit status: 0, or 1 when the platform could not start.
int run_game();

// One pass's middle: count the keys, run the scene's input step, then the drawing step of
// the scene that holds after it. run_game wraps it in pump, clear and present.
void run_pass();
