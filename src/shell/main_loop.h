// Start-up, the main loop (one pass per presented frame, its steps in order), the key hold
// counters, the scene dispatch and shutdown. Shared by the game and the replay tool.
#pragma once

// Runs the game until the window closes or the result screen quits. Returns the process
// exit status: 0, or 1 when the platform could not start. It is the three calls below in a
// blocking loop; a host that drives the loop itself (the browser's animation frames, the
// route search) calls them one by one.
int run_game();

// Opens the platform and the window: true, or false (with the platform ended again) when
// it cannot start.
bool game_start();
// One pass of the main loop: present the last frame, pump the window's events, then the
// overlay's pass (the goals screen, a watched run) or the player's: the frame cleared,
// run_pass, the run kept. False once the loop has ended (the window closed, or the game quit).
bool game_pass();
// Ends the platform; returns the exit status of a game that started.
int game_end();

// The game's pass: count the keys, run the scene's input step, then the drawing step of
// the scene that holds after it. game_pass runs it between clear and present; check_run
// runs it unseen.
void run_pass();
