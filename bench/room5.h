// The heaviest frame the frame benches measure: room 5 with EasyMode, the room and its 25
// lines of sign text every frame. A run that leaves the room starts again from this state.
#pragma once

#include "state/game_state.h"

inline GameState room5_state() {
    GameState state = initial_game_state();
    state.scene = Play;
    state.room = 5;
    state.ability = EasyMode;
    state.position_set = 1;
    state.player_x = 300.0f;
    state.player_y = 100.0f;
    return state;
}
