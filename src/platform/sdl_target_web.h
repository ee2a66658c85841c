// The browser's side of the SDL platform: the time of the animation frame being run.
#pragma once

// Called at the start of each animation frame with the frame's own time (milliseconds of
// the page's clock); now_ms reads it until the next frame.
void web_begin_frame(double time_ms);
