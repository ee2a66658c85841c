// tegularis-route-search: plays a recorded script, then searches for the inputs of the next
// leg of a route and prints them as script lines (or appends them to the script).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "session/script.h"
#include "route-search/search.h"
#include "state/game_state.h"

namespace {

// The exit status tells a search that ended without a route (1) from arguments or files that could
// not be used (2); a route found gives 0.
constexpr int EXIT_NOT_FOUND = 1;
constexpr int EXIT_BAD_INPUT = 2;

const char USAGE[] =
    "usage: tegularis-route-search [--step N] [--weight W] [--max-nodes N] [--x] [--rooms R,R...]\n"
    "                              [--cell PIXELS] [--ignore-clocks] [--append] [--verbose] SCRIPT CONDITION...\n"
    "conditions: room=R box=X1,Y1,X2,Y2 goal=N ability=A offered=O switch=0|1\n"
    "            timer_a=0|1 timer_b=0|1 grounded aim=X,Y";

// Returns the exit status, so that main can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "tegularis-route-search: %s\n", message.c_str());
    return EXIT_BAD_INPUT;
}

// The whole text must be a number: "12a" stops strtol at the a and is refused. A value too large
// for long comes back as the limit of long, which lies outside the ranges used here. On failure
// `out` keeps its old value.
bool parse_int(std::string_view text, long low, long high, int& out) {
    if (text.empty()) return false;
    // strtol needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (*end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

bool parse_floats(std::string_view text, std::vector<float>& out) {
    out.clear();
    std::size_t pos = 0;
    // With <= the empty part after a trailing comma is still looked at, so "1," fails, and so does
    // an empty text. For "1,2" the position goes 0, 2, 4 and the loop ends with two numbers.
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string part(text.substr(pos, comma - pos));
        char* end = nullptr;
        const float value = std::strtof(part.c_str(), &end);
        // An empty part needs its own test, since strtof stops at its end as it does after a good
        // number. The negated range also refuses NaN, for which both comparisons are false.
        if (part.empty() || *end != '\0' || !(value > -100000.0f && value < 100000.0f)) return false;
        out.push_back(value);
        pos = comma + 1;
    }
    return true;
}

// Sets one condition in `t` and leaves the others alone, so several arguments add up and a
// repeated one replaces the earlier value. The lower bounds are 0 or more because -1 in Target
// means that the condition is not set.
bool parse_condition(std::string_view arg, Target& t) {
    const std::size_t eq = arg.find('=');
    // Without '=' the position is npos and the name is the whole argument. The value is then
    // empty, which the number parsers refuse, so a bare "room" fails.
    const std::string_view name = arg.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : arg.substr(eq + 1);
    std::vector<float> numbers;
    // The one condition without a value; "grounded=1" matches nothing below and is refused.
    if (name == "grounded" && eq == std::string_view::npos) {
        t.grounded = true;
        return true;
    }
    if (name == "room") return parse_int(value, 0, 15, t.room);
    if (name == "goal") return parse_int(value, 0, 19, t.goal);
    if (name == "ability") return parse_int(value, 1, 9, t.ability);
    if (name == "offered") return parse_int(value, 0, 109, t.offered);
    if (name == "switch") return parse_int(value, 0, 1, t.switch_on);
    if (name == "timer_a") return parse_int(value, 0, 1, t.timer_a_on);
    if (name == "timer_b") return parse_int(value, 0, 1, t.timer_b_on);
    if (name == "box") {
        if (!parse_floats(value, numbers) || numbers.size() != 4) return false;
        t.has_box = true;
        t.x1 = numbers[0];
        t.y1 = numbers[1];
        t.x2 = numbers[2];
        t.y2 = numbers[3];
        return true;
    }
    if (name == "aim") {
        if (!parse_floats(value, numbers) || numbers.size() != 2) return false;
        t.has_aim = true;
        t.aim_x = numbers[0];
        t.aim_y = numbers[1];
        return true;
    }
    return false;
}

}  // namespace

// Runs in three stages that share the global `game`: the arguments are read, the script is played
// to bring `game` to the start of the leg, and search_leg goes on from there. With no condition
// given, a script that ends in play already meets the target and the leg has no passes.
int main(int argc, char** argv) {
    SearchOptions options;
    Target target;
    std::string script_path;
    bool append = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but stands last matches none of its branches and ends in
        // the "cannot use" message.
        const bool has_value = i + 1 < argc;
        int number = 0;
        if (arg == "--step" && has_value) {
            if (!parse_int(argv[++i], 1, 60, options.step)) return fail("--step takes 1 to 60");
        } else if (arg == "--weight" && has_value) {
            options.weight = std::atof(argv[++i]);
            if (!(options.weight >= 0.0 && options.weight <= 100.0)) return fail("--weight takes 0 to 100");
        } else if (arg == "--max-nodes" && has_value) {
            if (!parse_int(argv[++i], 1, 100000000, number)) return fail("--max-nodes takes 1 to 100000000");
            options.max_nodes = static_cast<std::size_t>(number);
        } else if (arg == "--cell" && has_value) {
            std::vector<float> cell;
            // parse_floats takes lists, so the count is checked here. The lower bound also keeps
            // the later division by the cell size away from zero.
            if (!parse_floats(argv[++i], cell) || cell.size() != 1 || !(cell[0] >= 0.125f))
                return fail("--cell takes a size of at least 0.125 pixels");
            options.cell = cell[0];
        } else if (arg == "--rooms" && has_value) {
            std::vector<float> rooms;
            if (!parse_floats(argv[++i], rooms)) return fail("--rooms takes room numbers separated by commas");
            for (float room : rooms) options.rooms.push_back(static_cast<int>(room));
        } else if (arg == "--x") {
            options.use_x = true;
        } else if (arg == "--ignore-clocks") {
            options.ignore_clocks = true;
        } else if (arg == "--append") {
            append = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", USAGE);
            // Returns at once, without looking at the arguments after it.
            return 0;
        } else if (script_path.empty() && !arg.empty() && arg[0] != '-') {
            // The first argument that is neither an option nor starts with '-' is the script, so
            // conditions have to come after it; a "room=4" in front would be taken as the path.
            script_path = std::string(arg);
        } else if (!script_path.empty() && parse_condition(arg, target)) {
            continue;
        } else {
            return fail("cannot use '" + printable(arg) + "'\n" + USAGE);
        }
    }
    if (script_path.empty()) return fail(std::string("no SCRIPT given\n") + USAGE);

    std::string text;
    Script script;
    ScriptError error;
    // The file is parsed only if it could be read; whichever step fails has its error printed as
    // path:line: message.
    if (!read_script_file(script_path, text, error) || !parse_script(text, script, error)) {
        return fail(printable(script_path) + ":" + std::to_string(error.line) + ": " + error.message);
    }

    start_headless();
    std::uint64_t passes = 0;
    ScriptCursor at(script);
    // The script is played with the same step_pass the search uses, so the passes found continue
    // it under the same conditions. `passes` counts them for the summary.
    for (ScriptKeys keys = 0; at.next(keys); ++passes) step_pass(keys);
    // Progress and results meant for the reader go to stderr; stdout gets only the script lines
    // and can be redirected into a file.
    std::fprintf(stderr, "start: pass %llu, scene %d, room %d at (%g, %g), ability %d\n",
                 static_cast<unsigned long long>(passes), game.scene, game.room, game.player_x,
                 game.player_y, game.ability);

    const Leg leg = search_leg(target, options);
    if (!leg.found) {
        std::fprintf(stderr, "not found after %zu nodes\n", leg.nodes);
        return EXIT_NOT_FOUND;
    }
    const GameState& e = leg.end;
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "# -> pass %llu: room %d at (%g, %g), ability %d, offered %d, play_frames %d\n",
                  static_cast<unsigned long long>(passes + leg.passes.size()), e.room, e.player_x,
                  e.player_y, e.ability, e.offered_ability, e.play_frames);
    const std::string lines = script_text(leg.passes) + summary;
    std::fprintf(stderr, "found: %zu passes, %zu nodes\n", leg.passes.size(), leg.nodes);
    // Appending comes before printing, so a script that cannot be opened for writing ends the run
    // with status 2 and nothing on stdout. Once the leg is appended, the next run with the same
    // script starts where it ended.
    if (append) {
        std::ofstream out(script_path, std::ios::app);
        out << lines;
        if (!out) return fail("cannot append to " + printable(script_path));
    }
    std::fputs(lines.c_str(), stdout);
    return 0;
}
