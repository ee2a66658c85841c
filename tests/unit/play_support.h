// Fixture for play tests: a grid written in the rooms' notation, a player placed on it,
// and play frames run with chosen pad bits.
#pragma once

#include <cstring>
#include <vector>

#include "play/tiles.h"
#include "test_support.h"

class PlayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game.scene = Play;
        game.position_set = 1;
        game.room = 16;  // no layout: the grid set by the test stays in force
        game.jump_speed = 8.0f;
        std::memset(game.tiles, 0, sizeof game.tiles);
    }

    // Rows from the top in grid notation; missing rows and columns are empty.
    static void grid(const std::vector<const char*>& rows) {
        std::memset(game.tiles, 0, sizeof game.tiles);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; rows[r][c] != '\0' && c < GRID_COLS; ++c)
                game.tiles[c + r * GRID_COLS] = static_cast<std::uint8_t>(tile_from_char(rows[r][c]));
    }

    static void put(int col, int row, int code) {
        game.tiles[col + row * GRID_COLS] = static_cast<std::uint8_t>(code);
    }

    static void place(float x, float y, int ability = Vanilla) {
        game.player_x = x;
        game.player_y = y;
        game.ability = ability;
        game.vertical_speed = 0.0f;
    }

    // One play frame through the main loop, with the keys of these pad bits held (and
    // the other keys given).
    static void frame(int pad = 0, std::vector<int> keys = {}) {
        if (pad & PAD_LEFT) keys.push_back(KEY_LEFT);
        if (pad & PAD_RIGHT) keys.push_back(KEY_RIGHT);
        if (pad & PAD_BUTTON1) keys.push_back(KEY_Z);
        if (pad & PAD_BUTTON2) keys.push_back(KEY_X);
        pass(keys);
    }
};
