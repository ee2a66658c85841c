// The route search: best-first search over short held-key actions with the whole game
// state as the node, driving the real main loop over the headless platform pass by pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "session/script.h"
#include "state/game_state.h"

// What a leg of a route must reach. Every condition that is set must hold at once.
struct Target {
    int room = -1;  // -1: any room
    bool has_box = false;
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;  // the player's centre, bounds included
    int goal = -1;          // the result screen with this goal_id
    int ability = -1;
    int offered = -1;
    int switch_on = -1;
    int timer_a_on = -1;
    int timer_b_on = -1;
    bool grounded = false;  // standing: airborne 0 and vertical speed 0
    // Where to head for while not yet in the target room (pixels of the room left).
    bool has_aim = false;
    float aim_x = 0.0f, aim_y = 0.0f;
};

struct SearchOptions {
    int step = 4;             // passes per action
    double weight = 2.0;      // weight of the estimate against the passes already spent
    std::size_t max_nodes = 3000000;
    bool use_x = false;       // actions that hold X (taking abilities)
    std::vector<int> rooms;   // rooms the search may enter; empty: any
    float cell = 1.0f;        // size of the position grid that merges states, pixels
    // Merge states whatever the room clocks say (room 4's cycle, room 10's blinkers, the
    // traps): far fewer nodes, at the price of missing routes that wait for a block.
    bool ignore_clocks = false;
    bool verbose = false;
};

struct Leg {
    bool found = false;
    std::vector<ScriptKeys> passes;  // ScriptKey bits of each pass
    std::size_t nodes = 0;
    GameState end;
};

// The platform started and the first present made, with `game` at its initial values:
// the state of the program before its first pass.
void start_headless();
// One main-loop pass holding `keys` (ScriptKey bits), as the replay tool runs it.
void step_pass(ScriptKeys keys);

bool reached(const GameState& state, const Target& target);
// Searches from the current `game`, which holds whatever state was tried last afterwards.
Leg search_leg(const Target& target, const SearchOptions& options);

// The passes as script lines, run-length encoded ("12 right z").
std::string script_text(const std::vector<ScriptKeys>& passes);
