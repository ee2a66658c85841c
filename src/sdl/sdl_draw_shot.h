// Pictures of frames without a display: a pass's recorded drawing calls drawn by the
// window's own drawing code and font onto a picture in memory, written out as a PNG.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/headless.h"

class Canvas;

// Draws these calls in order on `canvas`, cleared to black first: the picture the window
// would show for them (write_frame_png writes it; the font checks compare two of them).
void paint_frame(Canvas& canvas, const std::vector<DrawCall>& calls);

// The picture the window would show for these calls (drawn in order on black), as a PNG
// file. False with a one-line reason (no font, a file that cannot be written).
bool write_frame_png(const std::vector<DrawCall>& calls, const std::string& path, std::string& error);

// Any RGB888 surface as an 8-bit RGB PNG file.
bool write_png(const SDL_Surface* picture, const std::string& path, std::string& error);
