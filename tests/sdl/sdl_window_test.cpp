// The SDL platform's window side on the dummy video driver: key codes, Alt+Enter and F11,
// the back buffer's boxes and texts, the text cache's bound, closing and stopping, the
// wait helper, and where the picture goes in a window of any size.
#include <sys/resource.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "sdl/window_scale.h"
#include "sdl_test_support.h"

namespace {

// The back buffer as 0xRRGGBB pixels (read between clear_frame and present_frame).
std::vector<Uint32> back_buffer() {
    std::vector<Uint32> pixels;
    const SDL_Surface* s = sdl_back_buffer();
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < SCREEN_WIDTH; ++x) pixels.push_back(row[x] & 0xFFFFFF);
    }
    return pixels;
}

Uint32 at(const std::vector<Uint32>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y * SCREEN_WIDTH + x)];
}

// The bounding box of the pixels of one colour.
struct Bounds {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;  // inclusive
    int count = 0;
};
Bounds bounds_of(const std::vector<Uint32>& pixels, Uint32 color) {
    Bounds b;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (at(pixels, x, y) == color) {
                b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
                ++b.count;
            }
    return b;
}

using KeyTest = SdlPlatformTest;

TEST_F(KeyTest, KeysArriveUnderTheGamesCodes) {
    struct Case {
        SDL_Scancode scancode;
        int code;
    };
    const std::vector<Case> cases = {
        {SDL_SCANCODE_ESCAPE, KEY_ESC},    {SDL_SCANCODE_RETURN, KEY_ENTER}, {SDL_SCANCODE_G, KEY_G},
        {SDL_SCANCODE_Z, KEY_Z},           {SDL_SCANCODE_X, KEY_X},          {SDL_SCANCODE_UP, KEY_UP},
        {SDL_SCANCODE_LEFT, KEY_LEFT},     {SDL_SCANCODE_RIGHT, KEY_RIGHT},  {SDL_SCANCODE_DOWN, KEY_DOWN},
        {SDL_SCANCODE_KP_8, KEY_NUMPAD8},  {SDL_SCANCODE_KP_4, KEY_NUMPAD4}, {SDL_SCANCODE_KP_6, KEY_NUMPAD6},
        {SDL_SCANCODE_KP_2, KEY_NUMPAD2},  {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},        {SDL_SCANCODE_F12, 0x58},
    };
    for (const Case& c : cases) {
        send_key(c.scancode, true);
        ASSERT_EQ(pump_messages(), 0);
        char keys[KEY_COUNT];
        read_all_keys(keys);
        for (int k = 0; k < KEY_COUNT; ++k)
            EXPECT_EQ(keys[k], k == c.code ? 1 : 0) << SDL_GetScancodeName(c.scancode) << " code " << k;
        EXPECT_EQ(is_key_down(c.code), 1);
        send_key(c.scancode, false);
        ASSERT_EQ(pump_messages(), 0);
        EXPECT_EQ(is_key_down(c.code), 0) << SDL_GetScancodeName(c.scancode) << " released";
    }
}

TEST_F(KeyTest, TapBetweenTwoPumpsIsNeverSeenAndRepeatsChangeNothing) {
    send_key(SDL_SCANCODE_RETURN, true);
    send_key(SDL_SCANCODE_RETURN, false);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_EQ(key(KEY_ENTER), 0);
    send_key(SDL_SCANCODE_DOWN, true);
    send_key(SDL_SCANCODE_DOWN, true, KMOD_NONE, 1);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_EQ(key(KEY_DOWN), 1);
}

TEST_F(KeyTest, AltEnterTogglesFullScreenAndItsEnterNeverReachesTheGame) {
    ASSERT_FALSE(sdl_fullscreen());
    send_key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    send_key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_TRUE(sdl_fullscreen());
    EXPECT_EQ(key(KEY_ENTER), 0);
    EXPECT_EQ(key(0x38), 1);  // the Alt itself is an ordinary key

    // Key repeat of the held Enter toggles nothing, and Alt let go first does not let the
    // held Enter through either.
    send_key(SDL_SCANCODE_RETURN, true, KMOD_LALT, 1);
    send_key(SDL_SCANCODE_LALT, false);
    send_key(SDL_SCANCODE_RETURN, true, KMOD_NONE, 1);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_TRUE(sdl_fullscreen());
    EXPECT_EQ(key(KEY_ENTER), 0);

    send_key(SDL_SCANCODE_RETURN, false);
    ASSERT_EQ(pump_messages(), 0);
    send_key(SDL_SCANCODE_RETURN, true);  // a plain Enter is the game's again
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_EQ(key(KEY_ENTER), 1);
    EXPECT_TRUE(sdl_fullscreen());

    // The numeric pad's Enter with Alt toggles back.
    send_key(SDL_SCANCODE_RETURN, false);
    send_key(SDL_SCANCODE_KP_ENTER, true, KMOD_RALT);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_FALSE(sdl_fullscreen());
    EXPECT_EQ(key(0x9C), 0);
}

TEST_F(KeyTest, F11TogglesOncePerPress) {
    send_key(SDL_SCANCODE_F11, true);
    send_key(SDL_SCANCODE_F11, true, KMOD_NONE, 1);
    send_key(SDL_SCANCODE_F11, true, KMOD_NONE, 1);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_TRUE(sdl_fullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    send_key(SDL_SCANCODE_F11, false);
    send_key(SDL_SCANCODE_F11, true);
    ASSERT_EQ(pump_messages(), 0);
    EXPECT_FALSE(sdl_fullscreen());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

using DrawTest = SdlPlatformTest;

TEST_F(DrawTest, BoxesExcludeRightAndBottomEdgesAndAreClipped) {
    const Color red = make_color(255, 0, 0), green = make_color(0, 255, 0), blue = make_color(0, 0, 255);
    ASSERT_EQ(clear_frame(), 0);
    fill_box(10, 20, 12, 23, red, 1);          // 2 x 3 pixels
    fill_box(-50, -50, 3, 2, green, 1);        // partly outside, top left
    fill_box(638, 479, 1000, 9000, blue, 1);   // partly outside, bottom right
    fill_box(INT_MIN, 100, INT_MAX, 101, red, 1);  // a whole line from far outside
    fill_box(30, 30, 30, 40, blue, 1);         // empty
    fill_box(50, 50, 40, 60, blue, 1);         // inverted: empty
    fill_box(700, 10, 800, 20, blue, 1);       // wholly outside
    const std::vector<Uint32> px = back_buffer();

    const Bounds r = bounds_of(px, 0xFF0000);
    EXPECT_EQ(r.count, 2 * 3 + SCREEN_WIDTH);
    EXPECT_EQ(at(px, 10, 20), 0xFF0000u);
    EXPECT_EQ(at(px, 11, 22), 0xFF0000u);
    EXPECT_EQ(at(px, 12, 20), 0u);
    EXPECT_EQ(at(px, 10, 23), 0u);
    const Bounds g = bounds_of(px, 0x00FF00);
    EXPECT_EQ(g.count, 3 * 2);
    EXPECT_EQ(g.x1, 0);
    EXPECT_EQ(g.y1, 0);
    const Bounds b = bounds_of(px, 0x0000FF);
    EXPECT_EQ(b.count, 2);  // (638, 479) and (639, 479)
    EXPECT_EQ(b.x1, 638);
    EXPECT_EQ(b.y1, 479);
    EXPECT_EQ(at(px, 100, 100), 0xFF0000u);
    EXPECT_EQ(at(px, 100, 101), 0u);
}

TEST_F(DrawTest, TextIsSolidAtItsTopLeftCornerInTheFixedPitch) {
    const Color yellow = make_color(255, 255, 0);
    ASSERT_EQ(clear_frame(), 0);
    set_font_size(16);
    draw_text(100, 200, "AAAA", yellow, 0);
    draw_text_fmt(100, 300, yellow, "%s%d", "あ", 1);
    std::vector<Uint32> px = back_buffer();
    // Solid: every drawn pixel is exactly the text's colour; nothing is blended.
    for (Uint32 p : px) ASSERT_TRUE(p == 0 || p == 0xFFFF00) << std::hex << p;
    const Bounds t = bounds_of(px, 0xFFFF00);
    ASSERT_GT(t.count, 0);
    EXPECT_GE(t.x1, 100);
    EXPECT_GE(t.y1, 200);
    // Four half-width letters span 4 x 8 pixels (emboldening may add one); the Japanese line
    // is its own, 16 pixels further per full-width letter.
    int last_x_first_line = -1;
    for (int y = 200; y < 216; ++y)
        for (int x = 100; x < 160; ++x)
            if (at(px, x, y) == 0xFFFF00) last_x_first_line = std::max(last_x_first_line, x);
    EXPECT_GE(last_x_first_line, 100 + 3 * 8);
    EXPECT_LT(last_x_first_line, 100 + 4 * 8 + 1);
    int kana_right = -1;
    for (int y = 300; y < 316; ++y)
        for (int x = 100; x < 140; ++x)
            if (at(px, x, y) == 0xFFFF00) kana_right = std::max(kana_right, x);
    EXPECT_GE(kana_right, 116);  // the "1" after a 16-pixel "あ"
    EXPECT_LT(kana_right, 125);

    // At size 40 the same text is larger.
    ASSERT_EQ(clear_frame(), 0);
    set_font_size(40);
    draw_text(0, 0, "AAAA", yellow, 0);
    const Bounds big = bounds_of(back_buffer(), 0xFFFF00);
    EXPECT_GE(big.x2 - big.x1, 3 * 20);
    EXPECT_GE(big.y2 - big.y1, 20);
}

TEST_F(DrawTest, TextsAreCachedPerTextColourAndSizeWithinABound) {
    ASSERT_EQ(clear_frame(), 0);
    set_font_size(16);
    const Color white = make_color(255, 255, 255);
    for (int frame = 0; frame < 3; ++frame) {
        draw_text(0, 0, "ゲーム", white, 0);
        draw_text(0, 20, "ゲーム", make_color(255, 0, 0), 0);
        draw_text_fmt(0, 40, white, "%s", "ゲーム");
    }
    EXPECT_EQ(sdl_cached_texts(), 2u);
    set_font_size(40);
    draw_text(0, 0, "ゲーム", white, 0);
    EXPECT_EQ(sdl_cached_texts(), 3u);
    set_font_size(16);
    for (int i = 0; i < 5000; ++i) draw_text_fmt(0, 60, white, "time %d", i);
    EXPECT_LE(sdl_cached_texts(), 512u);
    EXPECT_GT(sdl_cached_texts(), 100u);
}

using LifecycleTest = SdlPlatformTest;

TEST_F(LifecycleTest, ClosingTheWindowEndsTheLoopAndEndingTwiceIsHarmless) {
    EXPECT_EQ(set_window_title("TEGULARIS"), 0);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window()), "TEGULARIS");
    EXPECT_EQ(draw_to_back_buffer(BACK_BUFFER), 0);
    EXPECT_EQ(present_frame(), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;  // what SDL makes of the close button, SIGINT and SIGTERM
    SDL_PushEvent(&quit);
    EXPECT_NE(pump_messages(), 0);
    EXPECT_NE(pump_messages(), 0);

    EXPECT_EQ(platform_end(), 0);
    EXPECT_EQ(platform_end(), 0);
    // After the end: drawing does nothing, presenting and the loop's calls fail.
    EXPECT_EQ(fill_box(0, 0, 10, 10, make_color(1, 2, 3), 1), 0);
    EXPECT_EQ(draw_text(0, 0, "ゲーム終了", make_color(255, 255, 255), 0), 0);
    EXPECT_EQ(draw_text_fmt(0, 0, make_color(255, 255, 255), "%d", 1), 0);
    EXPECT_NE(present_frame(), 0);
    EXPECT_NE(pump_messages(), 0);
    EXPECT_NE(clear_frame(), 0);
    EXPECT_EQ(sdl_window(), nullptr);

    // And it starts again cleanly.
    ASSERT_EQ(platform_start(), 0);
    EXPECT_EQ(pump_messages(), 0);
    EXPECT_EQ(present_frame(), 0);
}

double cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

TEST(WaitTest, WaitsAtLeastTheTimeAndSleepsInsteadOfSpinning) {
    for (int min_ms : {0, 1, 16, 100}) {
        const int since = now_ms();
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = cpu_ms();
        wait_since_ms(since, min_ms);
        const double cpu = cpu_ms() - cpu0;
        const auto wall = std::chrono::steady_clock::now() - wall0;
        EXPECT_GE((now_ms() - since) & 0x7FFFFFFF, min_ms);
        EXPECT_LT(wall, std::chrono::milliseconds(min_ms + 50));
        // Polling covers only the last couple of milliseconds, in small sleeps.
        if (min_ms >= 16) {
            EXPECT_LT(cpu, min_ms * 0.3) << min_ms << " ms wait used " << cpu << " ms of CPU";
        }
    }
    // A reading taken before the clock wrapped still counts the time since it.
    const int since = (now_ms() - 5) & 0x7FFFFFFF;
    wait_since_ms(since, 1);
}

void expect_rect(const PictureRect& r, const PictureRect& expected, const char* name) {
    EXPECT_EQ(r.scale, expected.scale) << name;
    EXPECT_EQ(r.x, expected.x) << name;
    EXPECT_EQ(r.y, expected.y) << name;
    EXPECT_EQ(r.w, expected.w) << name;
    EXPECT_EQ(r.h, expected.h) << name;
}

TEST(PictureRectTest, WholeMultiplesCentredWithBlackBorders) {
    struct Case {
        const char* name;
        int w, h;
        PictureRect r;
    };
    const std::vector<Case> cases = {
        {"the window as opened", 640, 480, {0, 0, 640, 480, 1}},
        {"a little larger", 800, 600, {80, 60, 640, 480, 1}},
        {"just short of double", 1279, 959, {319, 239, 640, 480, 1}},
        {"exactly double", 1280, 960, {0, 0, 1280, 960, 2}},
        {"full HD", 1920, 1080, {320, 60, 1280, 960, 2}},
        {"wide, height decides", 3000, 1000, {860, 20, 1280, 960, 2}},
        {"tall, width decides", 1300, 3000, {10, 1020, 1280, 960, 2}},
        {"4K: height decides, 2160 / 480 = 4.5", 3840, 2160, {640, 120, 2560, 1920, 4}},
        {"high-DPI window of 640 x 480 logical pixels", 1280, 960, {0, 0, 1280, 960, 2}},
        {"smaller than the picture: scale 1, cropped", 600, 400, {-20, -40, 640, 480, 1}},
        {"nothing", 0, 0, {-320, -240, 640, 480, 1}},
    };
    for (const Case& c : cases) expect_rect(picture_rect(c.w, c.h), c.r, c.name);
}

}  // namespace
