// Tile codes: what a cell of a room holds, whether it stops the player, whether it counts
// as ground for jumping, and its one-character notation in room grids.
#pragma once

#include <cstdint>

enum TileCode : int {
    Empty = 0,
    VanillaBlock = 1,
    DumbbellBlock = 2,
    DoubleJumpBlock = 3,
    EasyModeBlock = 4,
    BoltBlock = 5,
    SixthSenseBlock = 6,
    ChickenBlock = 7,
    SoleKingBlock = 8,
    RockbillBlock = 9,
    Blank11 = 11,
    Blank12 = 12,
    HiddenVanillaBlock = 101,
    FakeVanillaBlock = 102,
    BackdropBlock = 103,
    FakeHeavyBlock = 104,
    HeavyBlock = 105,
    FireBlock = 106,
    TriggerBlockA = 107,
    VanishingBlock = 108,
    SwitchBlock = 109,
    DeathBlock = 110,
    GoalBlock = 111,
    TriggerBlockB = 112,
    FakeDeathBlock = 113,
    FakeFireBlock = 114,
    DisguisedVanillaBlock = 115,
    DisguisedDumbbellBlock = 116,
    DisguisedDoubleJumpBlock = 117,
    DisguisedEasyModeBlock = 118,
    DisguisedBoltBlock = 119,
    DisguisedSixthSenseBlock = 120,
    DisguisedRockbillBlock = 121,
    DisguisedDeathBlock = 122,
};

// The offer that SwitchBlock leaves in offered_ability; never an ability.
constexpr int SWITCH_OFFER = 109;

// A cell's byte read as a tile code (cells are signed: 255 reads as -1).
constexpr int tile_code(std::uint8_t cell) { return static_cast<std::int8_t>(cell); }

// Stops the player and applies the cell's contact effect.
constexpr bool solid(int code) {
    return (code >= 1 && code <= 9) || code == 101 || (code >= 105 && code <= 112) ||
           (code >= 115 && code <= 122);
}

// Counts as ground (or ceiling) for the jump tests: any nonzero code.
constexpr bool support(int code) { return code != 0; }

// Grid notation: '.' 0, '1'-'9', 'B' 11, 'C' 12, 'd'-'z' 100-122, '#' 255.
// Returns -1 for a character that is not in the notation.
constexpr int tile_from_char(char ch) {
    if (ch == '.') return 0;
    if (ch >= '1' && ch <= '9') return ch - '0';
    if (ch == 'B') return 11;
    if (ch == 'C') return 12;
    if (ch >= 'd' && ch <= 'z') return ch;
    if (ch == '#') return 255;
    return -1;
}

// The character of a cell byte; '?' for a byte the notation has no character for.
constexpr char char_from_tile(std::uint8_t cell) {
    if (cell == 0) return '.';
    if (cell >= 1 && cell <= 9) return static_cast<char>('0' + cell);
    if (cell == 11) return 'B';
    if (cell == 12) return 'C';
    if (cell >= 100 && cell <= 122) return static_cast<char>(cell);
    if (cell == 255) return '#';
    return '?';
}
