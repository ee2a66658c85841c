// Where the 640 x 480 picture goes in a window of any size: the largest whole multiple
// that fits (nearest pixel, never blurred), centred, black borders for the rest.
#pragma once

#include "platform/platform.h"

struct PictureRect {
    int x = 0, y = 0;  // top-left corner in the window's real pixels
    int w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
    int scale = 1;
};

// drawable_w x drawable_h are real pixels (on high-DPI displays more than the window's
// logical size). A drawable smaller than the picture keeps scale 1, centred and cropped.
constexpr PictureRect picture_rect(int drawable_w, int drawable_h) {
    if (drawable_w < 0) drawable_w = 0;
    if (drawable_h < 0) drawable_h = 0;
    const int sx = drawable_w / SCREEN_WIDTH;
    const int sy = drawable_h / SCREEN_HEIGHT;
    PictureRect r;
    r.scale = sx < sy ? sx : sy;
    if (r.scale < 1) r.scale = 1;
    r.w = SCREEN_WIDTH * r.scale;
    r.h = SCREEN_HEIGHT * r.scale;
    r.x = (drawable_w - r.w) / 2;
    r.y = (drawable_h - r.h) / 2;
    return r;
}
