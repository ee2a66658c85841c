// Where the 640 x 480 picture goes in a window of any size: the largest whole multiple
// that fits (nearest pixel, never blurred), centred, black borders for the rest; or, where
// the target asks for it (a phone held upright), as large as fits, still nearest pixel.
#pragma once

#include "platform/platform.h"

struct PictureRect {
    int x = 0, y = 0;  // top-left corner in the window's real pixels
    int w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
    int scale = 1;  // 0: fitted, not a whole multiple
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

// The picture as large as fits, in its own proportions, centred: sharp (nearest pixel) but
// a little uneven where the size is not a whole multiple.
constexpr PictureRect picture_rect_fitted(int drawable_w, int drawable_h) {
    if (drawable_w < 0) drawable_w = 0;
    if (drawable_h < 0) drawable_h = 0;
    PictureRect r;
    if (static_cast<long long>(drawable_w) * SCREEN_HEIGHT <= static_cast<long long>(drawable_h) * SCREEN_WIDTH) {
        r.w = drawable_w;  // the width decides
        r.h = static_cast<int>(static_cast<long long>(drawable_w) * SCREEN_HEIGHT / SCREEN_WIDTH);
    } else {
        r.h = drawable_h;
        r.w = static_cast<int>(static_cast<long long>(drawable_h) * SCREEN_WIDTH / SCREEN_HEIGHT);
    }
    r.scale = r.w % SCREEN_WIDTH == 0 && r.h % SCREEN_HEIGHT == 0 && r.w > 0 ? r.w / SCREEN_WIDTH : 0;
    r.x = (drawable_w - r.w) / 2;
    r.y = (drawable_h - r.h) / 2;
    return r;
}
