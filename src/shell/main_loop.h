// Start-up, the main loop (one pass per presented frame), the key hold counters, the
// scene dispatch and shutdown. Shared by the game and the replay tool.
#pragma once

// Runs the game until the window closes or the result screen quits. Returns the process
// exit status: 0, or 1 when the platform could not start. It is the three calls below in a
// blocking loop; a host that drives the loop itself (the browser's animation frames, the
// route search) calls them one by one.
int run_game();

// Opens the platform and the window: true, or false (with the platform ended again) when
// it cannot start.
bool game_start();
// One pass of the main loop: present the last frame, pump the window's events, clear, then
// run_pass. False once the loop has ended (the window closed, or the game quit).
bool game_pass();
// Ends the platform; returns the exit status of a game that started.
int game_end();

// One pass's middle: count the keys, run the scene's input step, then the drawing step of
// the scene that holds after it. run_game wraps it in pump, clear and present.
void run_pass();
