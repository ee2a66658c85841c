// Shared fixture of the SDL platform tests: the real platform started on SDL's dummy
// video driver (no display needed), and key events sent the way SDL delivers them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"
#include "sdl/sdl_platform.h"
#include "virtual_pad.h"

class SdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(platform_start(), 0) << "the platform did not start";
    }
    void TearDown() override { platform_end(); }

    static void send_key(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.windowID = SDL_GetWindowID(sdl_window());
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    static int key(int code) {
        char keys[KEY_COUNT];
        read_all_keys(keys);
        return keys[code];
    }
};
