// The route search: best-first over actions of a few passes each (a direction, a fresh
// jump press on the first pass, X held or not), with the game state as the node and a
// quantised copy of it to merge states that play alike.
#include "route-search/search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <queue>
#include <unordered_set>

#include "platform/headless.h"
#include "platform/platform.h"
#include "replay/replay_run.h"
#include "session/script.h"
#include "state/arith.h"
#include "shell/main_loop.h"

namespace {

// A node keeps the state without the 256 key counters: only the keys a script can hold
// ever count, so only theirs are kept.
constexpr std::size_t KEYS_AT = offsetof(GameState, key_frames);
constexpr std::size_t KEYS_END = KEYS_AT + sizeof(GameState::key_frames);
constexpr std::size_t TAIL = sizeof(GameState) - KEYS_END;
// Layout of a packed state: the bytes before key_frames, the bytes after it, then one counter for
// each script key. pack and unpack must keep to the same order and offsets.
constexpr std::size_t PACKED = KEYS_AT + TAIL + SCRIPT_KEY_COUNT * sizeof(std::int32_t);

struct Packed {
    unsigned char bytes[PACKED];
};

// Copies raw bytes, which holds only while GameState is plain data without pointers to memory of
// its own. A new field on either side of key_frames is carried along without a change here.
void pack(const GameState& state, Packed& out) {
    const auto* raw = reinterpret_cast<const unsigned char*>(&state);
    std::memcpy(out.bytes, raw, KEYS_AT);
    std::memcpy(out.bytes + KEYS_AT, raw + KEYS_END, TAIL);
    unsigned char* keys = out.bytes + KEYS_AT + TAIL;
    for (int k = 0; k < SCRIPT_KEY_COUNT; ++k) {
        std::memcpy(keys + k * sizeof(std::int32_t), &state.key_frames[SCRIPT_KEYS[k].key_code],
                    sizeof(std::int32_t));
    }
}

void unpack(const Packed& in, GameState& state) {
    auto* raw = reinterpret_cast<unsigned char*>(&state);
    std::memcpy(raw, in.bytes, KEYS_AT);
    std::memcpy(raw + KEYS_END, in.bytes + KEYS_AT, TAIL);
    // Counters of keys no script can hold come back as zero, so nothing of the state tried before
    // is left in them.
    std::memset(state.key_frames, 0, sizeof state.key_frames);
    const unsigned char* keys = in.bytes + KEYS_AT + TAIL;
    for (int k = 0; k < SCRIPT_KEY_COUNT; ++k) {
        std::memcpy(&state.key_frames[SCRIPT_KEYS[k].key_code], keys + k * sizeof(std::int32_t),
                    sizeof(std::int32_t));
    }
}

// An action: `length` passes holding a direction (and X), with Z pressed on the first.
struct Action {
    ScriptKeys first;
    ScriptKeys rest;
};

// Gives 6 actions, or 12 with X: three directions, each without and with Z. Node::action is an
// index into this list, so path_to must be given the same list in the same order.
std::vector<Action> actions_for(const SearchOptions& options) {
    std::vector<Action> actions;
    const ScriptKeys directions[] = {0, ScriptLeft, ScriptRight};
    for (int x = 0; x <= (options.use_x ? 1 : 0); ++x) {
        const ScriptKeys hold = x ? ScriptKeys{ScriptX} : 0;
        for (ScriptKeys dir : directions) {
            actions.push_back({dir | hold, dir | hold});
            // Z is down on the first pass only, so with a step of 2 or more it is up again before
            // the next action can press it. With 4 passes, right and Z make one pass of "right z"
            // and three of "right".
            actions.push_back({dir | hold | ScriptZ, dir | hold});
        }
    }
    return actions;
}

// Nodes form a tree through `parent`, an index and not a pointer because the vector moves its
// elements when it grows. `length` is below the step only for the node that reached the target;
// the command line's limit of 60 fits its byte.
struct Node {
    Packed state;
    std::int32_t parent;
    std::uint8_t action;
    std::uint8_t length;
};

struct Open {
    double f;
    double h;
    std::uint32_t g;
    std::uint32_t node;
    // priority_queue puts the greatest element on top, so the comparisons are reversed to bring up
    // the smallest f. Among equal f the smaller h wins, which is the node believed nearer to the
    // target.
    bool operator<(const Open& other) const {
        if (f != other.f) return f > other.f;
        return h > other.h;
    }
};

// Folds one value into the hash. The order of the calls matters, and a zero changes the hash too,
// so a field that is 0 still counts.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h;
}

// Takes the exact bits, so values that differ at all stay apart; memcpy reads them without
// breaking the aliasing rules.
std::uint64_t float_bits(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// floor rounds down on both sides of zero: with a cell of 1, 0.5 falls in cell 0 and -0.5 in cell
// -1, where a plain cast would merge them.
std::int64_t cell_of(float v, float cell) { return static_cast<std::int64_t>(std::floor(v / cell)); }

// States that agree here play the same from now on, up to a position error of one cell.
std::uint64_t state_key(const GameState& s, const SearchOptions& options) {
    std::uint64_t h = 0;
    h = mix(h, static_cast<std::uint64_t>(s.scene));
    h = mix(h, static_cast<std::uint64_t>(s.room));
    h = mix(h, static_cast<std::uint64_t>(cell_of(s.player_x, options.cell)));
    h = mix(h, static_cast<std::uint64_t>(cell_of(s.player_y, options.cell)));
    // Speeds are compared in quarters: 1.1 gives 4.4 and so 4, 1.2 gives 4.8 and so 5.
    h = mix(h, static_cast<std::uint64_t>(std::lround(s.vertical_speed * 4.0f)));
    h = mix(h, s.airborne);
    h = mix(h, static_cast<std::uint64_t>(s.jump_count));
    h = mix(h, static_cast<std::uint64_t>(s.ability));
    h = mix(h, static_cast<std::uint64_t>(s.offered_ability));
    h = mix(h, float_bits(s.jump_speed));
    h = mix(h, float_bits(s.gravity));
    h = mix(h, float_bits(s.run_speed));
    // Counts from 11 up are treated as one: 11 and 500 merge, 10 and 11 do not.
    h = mix(h, static_cast<std::uint64_t>(std::min(s.room_frames, 11)));
    h = mix(h, static_cast<std::uint64_t>(s.timer_a_on));
    h = mix(h, static_cast<std::uint64_t>(s.timer_b_on));
    if (!options.ignore_clocks) {
        h = mix(h, static_cast<std::uint64_t>(s.vanish_timer));
        // The count enters only while the timer is on, so a leftover count does not split states
        // that otherwise agree.
        h = mix(h, static_cast<std::uint64_t>(s.timer_a_on ? s.timer_a_frames : 0));
        h = mix(h, static_cast<std::uint64_t>(s.timer_b_frames));
        h = mix(h, static_cast<std::uint64_t>(s.room10_timer));
    }
    h = mix(h, static_cast<std::uint64_t>(s.switch_on));
    h = mix(h, static_cast<std::uint64_t>(s.pad_held & PAD_BUTTON1));
    // Only whether the counter is zero is kept, not how long Z has been held: counts of 1 and 40
    // merge.
    h = mix(h, static_cast<std::uint64_t>(s.key_frames[KEY_Z] == 0));
    h = mix(h, static_cast<std::uint64_t>(s.checkpoint.entry));
    // The grid still holds the room the player left in the frame after an exit.
    if (!options.ignore_clocks) {
        std::uint64_t grid = 0;
        // The place of each tile matters: 1 then 2 gives 133, 2 then 1 gives 263. Overflow wraps,
        // as unsigned arithmetic does.
        for (std::uint8_t cell : s.tiles) grid = grid * 131 + cell;
        h = mix(h, grid);
    }
    return h;
}

// Distance to a range, zero inside it: for 20 to 30, 12 gives 8, 33 gives 3 and 25 gives 0.
float gap(float v, float low, float high) {
    if (v < low) return low - v;
    if (v > high) return v - high;
    return 0.0f;
}

// Passes still needed, roughly: running at full speed and climbing a jump's worth at a time.
double estimate(const GameState& s, const Target& t) {
    // The floor of 5 avoids a division by zero when run_speed is 0.
    const double run = std::max(5.0f, s.run_speed);
    const bool in_room = t.room < 0 || s.room == t.room;
    if (in_room && t.has_box) {
        const double dx = gap(s.player_x, t.x1, t.x2);
        const double dy = gap(s.player_y, t.y1, t.y2);
        // Both movements happen at once, so the longer one counts. With 100 pixels across at speed
        // 5 and 60 up, that is max(20, 10), or 20 passes.
        return std::max(dx / run, dy / 6.0);
    }
    // The aim has no effect here: it counts only while a wanted room has not been reached.
    if (in_room) return 0.0;
    if (t.has_aim) {
        const double dx = std::fabs(s.player_x - t.aim_x);
        const double dy = std::fabs(s.player_y - t.aim_y);
        // The 10 added passes keep a state at the aim point, but still in the wrong room, from
        // looking finished.
        return std::max(dx / run, dy / 6.0) + 10.0;
    }
    return 60.0;
}

bool room_allowed(int room, const SearchOptions& options) {
    if (options.rooms.empty()) return true;
    return std::find(options.rooms.begin(), options.rooms.end(), room) != options.rooms.end();
}

// Walks from the hit back to node 0, whose own index ends the loop, so the start adds no passes.
// Each node's passes are pushed last first, and the reversal puts the whole list in playing order.
std::vector<ScriptKeys> path_to(const std::vector<Node>& nodes, std::int32_t index,
                                const std::vector<Action>& actions) {
    std::vector<ScriptKeys> passes;
    for (; index > 0; index = nodes[static_cast<std::size_t>(index)].parent) {
        const Node& node = nodes[static_cast<std::size_t>(index)];
        const Action& action = actions[node.action];
        for (int i = node.length - 1; i >= 0; --i) passes.push_back(i == 0 ? action.first : action.rest);
    }
    std::reverse(passes.begin(), passes.end());
    return passes;
}

}  // namespace

// The order counts: `game` is assigned before game_start(), as an assignment after it would wipe
// whatever that call sets in `game`.
void start_headless() {
    headless_reset();
    game = initial_game_state();
    game_start();
    present_frame();  // the present before the first pass
}

// The input is built anew for each pass, so no key stays down from the pass before. The search
// puts back only `game` between tries, so what a pass does must depend on nothing but `game` and
// `keys`.
void step_pass(ScriptKeys keys) {
    HeadlessInput input;
    set_script_keys(input, keys);
    headless_set_input(input);
    pump_messages();
    clear_frame();
    run_pass();
    present_frame();
}

bool reached(const GameState& s, const Target& t) {
    // A goal is looked for on the result screen and everything else during play, so one of the two
    // scenes is required before the other conditions are compared.
    if (t.goal >= 0) {
        if (s.scene != Result || s.goal_id != t.goal) return false;
    } else if (s.scene != Play) {
        return false;
    }
    if (t.room >= 0 && s.room != t.room) return false;
    if (t.has_box && (s.player_x < t.x1 || s.player_x > t.x2 || s.player_y < t.y1 || s.player_y > t.y2))
        return false;
    if (t.ability >= 0 && s.ability != t.ability) return false;
    if (t.offered >= 0 && s.offered_ability != t.offered) return false;
    if (t.switch_on >= 0 && s.switch_on != t.switch_on) return false;
    if (t.timer_a_on >= 0 && s.timer_a_on != t.timer_a_on) return false;
    if (t.timer_b_on >= 0 && s.timer_b_on != t.timer_b_on) return false;
    if (t.grounded && (s.airborne != 0 || s.vertical_speed != 0.0f)) return false;
    return true;
}

// Expands the node with the lowest passes spent plus weighted estimate, trying every action from
// it. The first state to meet the target ends the search, so the route is not promised to be the
// shortest. Without a hit, `found` stays false once the queue is empty or the node limit is
// reached.
Leg search_leg(const Target& target, const SearchOptions& options) {
    Leg leg;
    if (reached(game, target)) {
        leg.found = true;
        leg.end = game;
        return leg;
    }
    const std::vector<Action> actions = actions_for(options);
    std::vector<Node> nodes;
    // Reserves room for at most 1048576 nodes at the start; a larger search grows the vector as it
    // goes.
    nodes.reserve(std::min<std::size_t>(options.max_nodes, 1u << 20));
    std::unordered_set<std::uint64_t> seen;
    std::priority_queue<Open> open;

    nodes.push_back(Node{});
    pack(game, nodes[0].state);
    nodes[0].parent = -1;
    seen.insert(state_key(game, options));
    open.push({options.weight * estimate(game, target), estimate(game, target), 0, 0});

    GameState from;
    // The limit is tested between expansions, so the last one may pass it by a few nodes.
    while (!open.empty() && nodes.size() < options.max_nodes) {
        const Open current = open.top();
        open.pop();
        unpack(nodes[current.node].state, from);
        for (std::size_t a = 0; a < actions.size(); ++a) {
            // step_pass changes the global `game`, so each action has to start again from the
            // unpacked copy.
            game = from;
            int done = 0;
            bool alive = true;
            bool hit = false;
            for (int i = 0; i < options.step; ++i) {
                step_pass(i == 0 ? actions[a].first : actions[a].rest);
                ++done;
                // Tested before the scene and room checks: a goal is reached outside Play, and
                // those checks would throw the arrival away. The target may also lie in a room
                // missing from the allowed list.
                if (reached(game, target)) {
                    hit = true;
                    break;
                }
                if (game.scene != Play || !room_allowed(game.room, options)) {
                    alive = false;
                    break;
                }
            }
            if (!hit && !alive) continue;
            // A hit skips the merging, because a state just outside the box can share its key with
            // one just inside. Otherwise the first arrival keeps the key, and later ones are
            // dropped even if they took fewer passes.
            if (!hit && !seen.insert(state_key(game, options)).second) continue;

            Node node;
            pack(game, node.state);
            node.parent = static_cast<std::int32_t>(current.node);
            node.action = static_cast<std::uint8_t>(a);
            node.length = static_cast<std::uint8_t>(done);
            nodes.push_back(node);
            const auto index = static_cast<std::uint32_t>(nodes.size() - 1);
            if (hit) {
                leg.found = true;
                leg.passes = path_to(nodes, static_cast<std::int32_t>(index), actions);
                leg.nodes = nodes.size();
                leg.end = game;
                return leg;
            }
            const std::uint32_t g = current.g + static_cast<std::uint32_t>(done);
            const double h = estimate(game, target);
            open.push({g + options.weight * h, h, g, index});
        }
        // One expansion adds at most actions.size() nodes, so the count cannot jump over this
        // window at each 100000: from 99999 with 6 actions it reaches 100005 at most, which is
        // still inside.
        if (options.verbose && nodes.size() % 100000 < actions.size()) {
            std::fprintf(stderr, "route-search: %zu nodes, open %zu, g %u h %.1f\n", nodes.size(),
                         open.size(), current.g, current.h);
        }
    }
    leg.nodes = nodes.size();
    return leg;
}

std::string script_text(const std::vector<ScriptKeys>& passes) {
    Script script;
    // Each pass goes in as a line of length 1 and append_passes joins equal neighbours, so a run
    // that spans two actions still comes out as one line.
    for (ScriptKeys keys : passes) append_passes(script, ScriptLine{1, keys});
    std::string text;
    for (const ScriptLine& line : script.lines) append_script_line(text, line);
    return text;
}
