// The browser's side of the SDL platform: the time of the animation frame being run, and
// the input the page hands the game (SDL itself sees no page): keys, focus, and the pad
// for a game in a worker (where the browser shows it no pad).
#pragma once

// Called at the start of each animation frame with the frame's own time (milliseconds of
// the page's clock); now_ms reads it until the next frame.
void web_begin_frame(double time_ms);

// A key going down or up, by SDL's scan code (out of range: nothing), as SDL would report it;
// `touch` when one of the page's touch buttons sends it, so the texts name those buttons.
void web_key(int scancode, bool down, bool touch);
// The page gaining or losing the player's focus, as the window's would.
void web_focus(bool focused);
// The first pad as the page sees it: plugged in or not, bit i of `buttons` set while button
// i of the browser's standard layout is pressed, its left stick from -1 to 1. It reaches
// the game as a game controller of SDL's, as a pad on the desktop does.
void web_set_pad(bool plugged, unsigned buttons, double x, double y);
