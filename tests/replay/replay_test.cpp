// Tests of tegularis-replay: the script and --set parsers, the trace format, the keys as
// the game sees them, determinism with a snapshot restored mid-run, and the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../scratch_dir.h"
#include "json_reader.h"
#include "platform/platform.h"
#include "replay/replay_run.h"
#include "session/script.h"
#include "replay/settings.h"
#include "replay/trace.h"
#include "state/game_state.h"
#include "version.h"

namespace {

// Tests the replay code at two levels: inside this process, against the parsers, the trace writer
// and the driver, and as a separate program, through its arguments, streams and exit status. Runs
// in the process act on the global game: a test prepares it with initial_game_state and settings,
// run_lines plays a script through a ReplayDriver and collects the printed lines, and JsonReader
// turns them back into values to compare. Whoever runs twice must put game back in between. The
// command tests start the tool with run_command and share just the files of a ScratchDir with it.
Script parse_ok(std::string_view text) {
    Script script;
    ScriptError error;
    EXPECT_TRUE(parse_script(text, script, error)) << error.line << ": " << error.message;
    return script;
}

// Runs `script` from the current `game` and returns the printed lines.
std::vector<std::string> run_lines(const Script& script, ReplayOptions options = {},
                                   std::uint64_t first_pass = 1) {
    std::vector<std::string> lines;
    // The callback gets a view, so each line is copied into the list. first_pass is the number of
    // the first line, which lets a run resumed after pass 90 print 91 and match the lines of an
    // unbroken run.
    ReplayDriver driver(script, options, [&](std::string_view line) { lines.emplace_back(line); },
                        first_pass);
    // EXPECT rather than ASSERT, as a function with a return value cannot use ASSERT; the lines
    // gathered so far are still returned.
    EXPECT_EQ(run_replay(driver, options), 0);
    return lines;
}

// The script without its first `skip` passes.
Script drop_passes(const Script& script, std::uint64_t skip) {
    // Lines that fit into skip go whole, and the line the cut falls in keeps its remainder. For
    // lines of 30 and 60 passes and skip 40, the first goes and leaves skip 10, and the second
    // keeps 50.
    Script rest;
    // A copy, since the count is cut down below while the caller still needs the whole script.
    for (ScriptLine line : script.lines) {
        if (skip >= line.count) {
            skip -= line.count;
            continue;
        }
        // skip is smaller than this line's count here, so the cast loses nothing and at least one
        // pass remains.
        line.count -= static_cast<std::uint32_t>(skip);
        skip = 0;
        rest.lines.push_back(line);
    }
    return rest;
}

// A game-like script: into play, runs and jumps both ways, takes abilities, gives up and
// continues. It never presses Up or Down, so every menu stays on its first line: a goal
// returns to the title and the next Enter starts again, and nothing quits.
std::string play_script(unsigned seed, int segments) {
    // Picked by rng() % 10 below, so the table and that number must change together.
    static const char* const MOVES[] = {"right", "left", "right z", "left z", "z", "x", "right x",
                                        ".", "left right", "z x"};
    // The C++ standard fixes this generator's numbers for a given seed. They are reduced with
    // plain %, not with a library distribution, whose results may differ between implementations.
    std::mt19937 rng(seed);
    std::string text = "enter\n";
    for (int i = 0; i < segments; ++i) {
        // On average one segment in 30 gives up, which takes three passes; the others hold their
        // keys for 1 to 40 passes.
        if (rng() % 30 == 0) {
            text += "g\n.\nenter\n";  // game over and continue (or, after a goal, a new game)
        } else {
            text += std::to_string(1 + rng() % 40) + " " + MOVES[rng() % 10] + "\n";
        }
    }
    return text;
}

// For tests that drive the global game. It is put back before and after each test, so none depends
// on what an earlier one left there.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override { game = initial_game_state(); }
    void TearDown() override {
        headless_reset();
        game = initial_game_state();
    }
    // Prepares game by the same names and ranges that a setting on the command line has. A failed
    // ASSERT leaves just this helper: the test that called it goes on.
    static void set(const char* argument) {
        std::string name, message;
        ASSERT_TRUE(apply_setting(argument, game, name, message)) << argument << ": " << message;
    }
};

// ---------------------------------------------------------------- script parser

TEST(ScriptParse, ReadsLinesCountsAndComments) {
    struct Case {
        const char* name;
        const char* text;
        // The expected count and key bits of each line that names keys or a dot; blank and comment
        // lines leave no entry.
        std::vector<std::pair<std::uint32_t, ScriptKeys>> lines;
    };
    // A line without a count stands for 1 pass, and a dot for no key bits at all. Leading zeros do
    // not make a count octal: 007 is 7. A key named twice sets its bit once.
    const Case cases[] = {
        {"one key", "right\n", {{1, ScriptRight}}},
        {"counts", "30 right\n60 .\n", {{30, ScriptRight}, {60, 0}}},
        {"tabs and comment", "  left\tz  # jump left\n", {{1, ScriptLeft | ScriptZ}}},
        {"skipped lines, no final line end", "# note\n\n \t \n  # more\nx", {{1, ScriptX}}},
        {"comment glued to a key, DOS line end", "enter#go\r\n", {{1, ScriptEnter}}},
        {"largest count, leading zeros", "10000000 esc\n007 g\n", {{10000000, ScriptEsc}, {7, ScriptG}}},
        {"every key", "left right up down z x g enter esc",
         {{1, ScriptLeft | ScriptRight | ScriptUp | ScriptDown | ScriptZ | ScriptX | ScriptG |
                  ScriptEnter | ScriptEsc}}},
        {"a key named twice", "up up", {{1, ScriptUp}}},
        {"numeric pad", "kp8 kp4 kp6 kp2", {{1, ScriptKp8 | ScriptKp4 | ScriptKp6 | ScriptKp2}}},
        {"pad bits alone", "4 pad-up pad-down pad-left pad-right pad-a pad-b",
         {{4, ScriptPadUp | ScriptPadDown | ScriptPadLeft | ScriptPadRight | ScriptPadA | ScriptPadB}}},
        {"a key and its pad bit", "up pad-up", {{1, ScriptUp | ScriptPadUp}}},
        {"empty script", "", {}},
    };
    for (const Case& c : cases) {
        const Script script = parse_ok(c.text);
        // Must stop the test on a difference, as the loop indexes both lists by the same number.
        ASSERT_EQ(script.lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(script.lines[i].count, c.lines[i].first) << c.name;
            EXPECT_EQ(script.lines[i].keys, c.lines[i].second) << c.name;
        }
    }
    // 30 + 60 + 1: a line without a count still makes one pass.
    EXPECT_EQ(parse_ok("30 right\n60 .\nz\n").passes(), 91u);
}

TEST(ScriptParse, NamesTheFaultyLine) {
    struct Case {
        const char* text;
        std::uint64_t line;
        // The start of the expected message; the real one may go on after it.
        const char* message;
    };
    // A whole UTF-8 character is quoted as it stands, while a control byte or a cut-off sequence
    // such as E5 B7 shows up as \x escapes. Where two tokens are faulty, the first one is named.
    const Case cases[] = {
        {"right\nRight\n", 2, "unknown key 'Right'"},
        {"jump", 1, "unknown key 'jump'"},
        {"left,right", 1, "unknown key 'left,right'"},
        {"z\x01", 1, "unknown key 'z\\x01'"},
        {"左 \xe5\xb7", 1, "unknown key '左'"},
        {"\xe5\xb7 左", 1, "unknown key '\\xe5\\xb7'"},
        {". z", 1, "'.' stands for no key and cannot go with keys"},
        {"z .", 1, "'.' stands for no key and cannot go with keys"},
        {"\n# c\n0 .", 3, "count 0 is out of range (1 to 10000000)"},
        {"10000001 .", 1, "count 10000001 is out of range (1 to 10000000)"},
        {"99999999999999999999999 .", 1, "count 99999999999999999999999 is out of range"},
        {"z 3", 1, "count '3' must come first on the line"},
        {"2 3 z", 1, "count '3' must come first on the line"},
        {"-3 z", 1, "'-3' is not a count"},
        {"3x left", 1, "'3x' is not a count"},
        {"5", 1, "a count needs keys after it, or '.' for a pass with no key"},
        {"5 # wait", 1, "a count needs keys after it"},
    };
    for (const Case& c : cases) {
        Script script;
        ScriptError error;
        ASSERT_FALSE(parse_script(c.text, script, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // rfind from position 0 can match at the very start only, so this is a test for a prefix.
        EXPECT_EQ(error.message.rfind(c.message, 0), 0u) << c.text << " -> " << error.message;
        // The message ends up inside a one-line error report, so it must not bring a line end
        // along.
        EXPECT_EQ(error.message.find('\n'), std::string::npos);
    }
}

TEST(ScriptParse, FaultyTokensAreQuotedShortAndPrintable) {
    Script script;
    ScriptError error;
    const std::string long_token(500, 'q');
    // One token of 500 letters and a byte that is not UTF-8: the message has to cut it short and
    // escape that byte, so a damaged file cannot flood or garble a terminal.
    ASSERT_FALSE(parse_script("left\n" + long_token + "\xff", script, error));
    EXPECT_EQ(error.line, 2u);
    EXPECT_LT(error.message.size(), 150u);
    // Bytes above 0x7F fail this on either kind of char: signed ones are below 0x20, unsigned ones
    // above 0x7E.
    for (char c : error.message) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << error.message;
}

// The writer's lines read back as the same lines, and a pass's key table and pad bits
// become tokens that give the game the same key table and the same read_pad.
TEST(ScriptWrite, LinesAndInputsReadBackTheSame) {
    struct Case {
        const char* name;
        ScriptLine line;
        const char* text;
    };
    // The writer leaves out a count of 1 and puts the keys in table order, so z and right come out
    // as "right z". The last case sets one bit for each token, so a new token must be added to its
    // text too.
    const Case cases[] = {
        {"nothing held", {1, 0}, ".\n"},
        {"a count", {600, 0}, "600 .\n"},
        {"keys in table order", {3, ScriptZ | ScriptRight}, "3 right z\n"},
        {"the largest count", {MAX_REPEAT, ScriptEsc}, "10000000 esc\n"},
        {"every token", {2, (1u << SCRIPT_KEY_COUNT) - 1},
         "2 left right up down z x g enter esc kp8 kp4 kp6 kp2 pad-up pad-down pad-left pad-right pad-a pad-b\n"},
    };
    for (const Case& c : cases) {
        std::string text;
        append_script_line(text, c.line);
        EXPECT_EQ(text, c.text) << c.name;
        const Script back = parse_ok(text);
        ASSERT_EQ(back.lines.size(), 1u) << c.name;
        EXPECT_EQ(back.lines[0].count, c.line.count) << c.name;
        EXPECT_EQ(back.lines[0].keys, c.line.keys) << c.name;
    }

    struct Input {
        const char* name;
        std::vector<int> keys;  // key codes down
        int pad;                // the pad's own bits
        ScriptKeys tokens;
    };
    // A pad bit that a held key already produces gets no token, as the key brings it back on
    // reading. Up with PAD_UP therefore gives ScriptUp alone, while numeric 4 accounts for
    // PAD_LEFT and leaves PAD_RIGHT to pad-right.
    const Input inputs[] = {
        {"nothing", {}, 0, 0},
        {"the pad's stick up alone", {}, PAD_UP, ScriptPadUp},
        {"Up, whose pad bit needs no token", {KEY_UP}, PAD_UP, ScriptUp},
        {"numeric 4 with the stick right", {KEY_NUMPAD4}, PAD_LEFT | PAD_RIGHT, ScriptKp4 | ScriptPadRight},
        {"Z and the pad's A", {KEY_Z}, PAD_BUTTON1, ScriptZ},
        {"the pad's B alone", {}, PAD_BUTTON2, ScriptPadB},
        {"keys the game does not read", {0x39, 0x57}, 0, 0},
        {"menus and play keys", {KEY_ENTER, KEY_ESC, KEY_G, KEY_X, KEY_DOWN}, PAD_LEFT,
         ScriptEnter | ScriptEsc | ScriptG | ScriptX | ScriptDown | ScriptPadLeft},
    };
    for (const Input& c : inputs) {
        // One byte for each key code, 1 while the key is down. The zero initialiser matters, as
        // each case sets just its own keys.
        std::uint8_t table[KEY_COUNT] = {};
        for (int k : c.keys) table[k] = 1;
        const ScriptKeys tokens = script_keys_of(table, c.pad);
        EXPECT_EQ(tokens, c.tokens) << c.name;
        // As read_pad reports them, all the bits, those of the keys too, give the same tokens.
        EXPECT_EQ(script_keys_of(table, c.pad | pad_bits_of_keys(table)), c.tokens) << c.name;

        std::uint8_t again[KEY_COUNT] = {};
        const int own_pad = set_key_table(tokens, again);
        // set_key_table returns the bits of the pad tokens alone, so the bits of the keys are
        // joined on both sides before comparing: the sum is what the game would read.
        EXPECT_EQ(own_pad | pad_bits_of_keys(again), c.pad | pad_bits_of_keys(table)) << c.name;
        // Compares just the keys that have a token. Codes such as 0x39 are dropped on writing and
        // cannot come back, and pad tokens have key code 0, so no place in the table.
        for (const ScriptKeyInfo& key : SCRIPT_KEYS) {
            if (key.key_code != 0) {
                EXPECT_EQ(again[key.key_code], table[key.key_code]) << c.name << " " << key.token;
            }
        }
    }
}

TEST(ScriptFile, ReportsWhatCannotBeRead) {
    std::string text;
    ScriptError error;
    ASSERT_FALSE(read_script_file("/nonexistent/route.txt", text, error));
    EXPECT_EQ(error.line, 1u);
    EXPECT_EQ(error.message, "cannot open: No such file or directory");
    // A directory can be opened for reading on Linux but not read, so this reaches the second kind
    // of failure. The words after the colon are the system's own.
    ASSERT_FALSE(read_script_file("/", text, error));
    EXPECT_EQ(error.message, "cannot read: Is a directory");
}

// ---------------------------------------------------------------- --set

TEST(Settings, AcceptsValuesInRange) {
    struct Case {
        const char* argument;
        std::function<bool(const GameState&)> holds;
    };
    // The ends of the ranges are tried along with unusual spellings: a plus sign, ".5", "5." and
    // very long digits. Floats are compared with ==, as the text must give the very float the
    // literal gives. A number too small for a float becomes 0 instead of an error, and the range
    // is judged after the exponent: 100000000000000e-8 is exactly the limit 1000000.
    const Case cases[] = {
        {"room=15", [](const GameState& s) { return s.room == 15; }},
        {"scene=5", [](const GameState& s) { return s.scene == Result; }},
        {"ability=+9", [](const GameState& s) { return s.ability == Rockbill; }},
        {"offered_ability=109", [](const GameState& s) { return s.offered_ability == 109; }},
        {"offered_ability=0", [](const GameState& s) { return s.offered_ability == 0; }},
        {"checkpoint.offered_ability=109", [](const GameState& s) { return s.checkpoint.offered_ability == 109; }},
        {"airborne=1", [](const GameState& s) { return s.airborne == 1; }},
        {"frame_clock=2147483647", [](const GameState& s) { return s.frame_clock == 2147483647; }},
        {"goal_score=-2147483648", [](const GameState& s) { return s.goal_score == INT32_MIN; }},
        // Outside the goal table the score stays as it is and the result screen names no
        // goal: values the game handles, so they can be set.
        {"goal_id=20", [](const GameState& s) { return s.goal_id == 20; }},
        {"goal_id=-1", [](const GameState& s) { return s.goal_id == -1; }},
        {"goal_id=2147483647", [](const GameState& s) { return s.goal_id == INT32_MAX; }},
        {"goal_id=-2147483648", [](const GameState& s) { return s.goal_id == INT32_MIN; }},
        {"checkpoint.entry=12132", [](const GameState& s) { return s.checkpoint.entry == 12132; }},
        {"vanish_timer=779", [](const GameState& s) { return s.vanish_timer == 779; }},
        {"player_x=-7.7", [](const GameState& s) { return s.player_x == -7.7f; }},
        {"player_y=.5", [](const GameState& s) { return s.player_y == 0.5f; }},
        {"gravity=0.3", [](const GameState& s) { return s.gravity == 0.3f; }},
        {"vertical_speed=+0.1", [](const GameState& s) { return s.vertical_speed == 0.1f; }},
        {"jump_speed=5.", [](const GameState& s) { return s.jump_speed == 5.0f; }},
        {"checkpoint.x=1000000", [](const GameState& s) { return s.checkpoint.x == 1000000.0f; }},
        {"checkpoint.y=-1000000.000", [](const GameState& s) { return s.checkpoint.y == -1000000.0f; }},
        {"run_speed=0.00000000000000000000000000000000000000000000000001",
         [](const GameState& s) { return s.run_speed == 0.0f; }},
        // Exponents, as the trace prints them.
        {"player_x=1e3", [](const GameState& s) { return s.player_x == 1000.0f; }},
        {"player_x=1e+05", [](const GameState& s) { return s.player_x == 100000.0f; }},
        {"vertical_speed=2.3841858e-07", [](const GameState& s) { return s.vertical_speed == 2.3841858e-07f; }},
        {"vertical_speed=-7.1525574E-07", [](const GameState& s) { return s.vertical_speed == -7.1525574e-07f; }},
        {"checkpoint.x=1e6", [](const GameState& s) { return s.checkpoint.x == 1000000.0f; }},
        {"checkpoint.y=100000000000000e-8", [](const GameState& s) { return s.checkpoint.y == 1000000.0f; }},
        {"gravity=.3e0", [](const GameState& s) { return s.gravity == 0.3f; }},
        {"run_speed=1e-99999999999999999999", [](const GameState& s) { return s.run_speed == 0.0f; }},
        {"jump_speed=0e99999999999999999999", [](const GameState& s) { return s.jump_speed == 0.0f; }},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so a value left by the previous one cannot make the check
        // pass.
        GameState state = initial_game_state();
        std::string name, message;
        ASSERT_TRUE(apply_setting(c.argument, state, name, message)) << c.argument << ": " << message;
        EXPECT_TRUE(c.holds(state)) << c.argument;
    }
}

// Checks that a refused argument leaves no trace: apply_setting has to examine the whole value
// before it writes. The name is handed back even when it is unknown, since the command's error
// line quotes it.
TEST(Settings, RefusesWithoutChangingTheState) {
    struct Case {
        const char* argument;
        const char* name;
        const char* message;
    };
    // Covers names without a setting (tiles and key_frames among them), gaps inside a range such
    // as scene 3, and malformed numbers. A tiny number with e+30 shows that neither the digits nor
    // the exponent is judged alone. An overlong value is quoted shortened, with three dots.
    const Case cases[] = {
        {"rom=3", "rom", "unknown variable"},
        {"tiles=0", "tiles", "unknown variable"},
        {"key_frames=1", "key_frames", "unknown variable"},
        {"checkpoint.z=1", "checkpoint.z", "unknown variable"},
        {"room", "room", "expected NAME=VALUE"},
        {"room=16", "room", "16 is out of range (0 to 15)"},
        {"room=-1", "room", "-1 is out of range (0 to 15)"},
        {"scene=3", "scene", "3 is out of range (0, 1, 2, 4 or 5)"},
        {"ability=0", "ability", "0 is out of range (1 to 9)"},
        {"offered_ability=10", "offered_ability", "10 is out of range (0 to 9, or 109)"},
        {"goal_score=2147483648", "goal_score", "2147483648 is out of range"},
        {"goal_id=-2147483649", "goal_id", "-2147483649 is out of range (-2147483648 to 2147483647)"},
        {"continues=99999999999999999999999999", "continues", "99999999999999999999999999 is out of range"},
        {"room=1.5", "room", "'1.5' is not a decimal integer"},
        {"room=", "room", "'' is not a decimal integer"},
        {"room=0x3", "room", "'0x3' is not a decimal integer"},
        {"room= 3", "room", "' 3' is not a decimal integer"},
        {"room=+", "room", "'+' is not a decimal integer"},
        {"player_x=1e", "player_x", "'1e' is not a decimal number"},
        {"player_x=e5", "player_x", "'e5' is not a decimal number"},
        {"player_x=1e+", "player_x", "'1e+' is not a decimal number"},
        {"player_x=1e5.5", "player_x", "'1e5.5' is not a decimal number"},
        {"player_x=1e+-5", "player_x", "'1e+-5' is not a decimal number"},
        {"player_x=1e 5", "player_x", "'1e 5' is not a decimal number"},
        {"player_x=1.0000001e+06", "player_x", "1.0000001e+06 is out of range (-1000000 to 1000000)"},
        {"player_x=-1e7", "player_x", "-1e7 is out of range"},
        {"player_x=1e99999999999999999999", "player_x", "1e99999999999999999999 is out of range"},
        {"player_x=0.00000000000000000000001e+30", "player_x", "0.00000000000000000000001e+30 is out of range"},
        {"player_x=inf", "player_x", "'inf' is not a decimal number"},
        {"player_x=nan", "player_x", "'nan' is not a decimal number"},
        {"player_x=1.2.3", "player_x", "'1.2.3' is not a decimal number"},
        {"player_x=.", "player_x", "'.' is not a decimal number"},
        {"player_x=1000000.5", "player_x", "1000000.5 is out of range (-1000000 to 1000000)"},
        {"player_y=-99999999999999999999999999999999999999999999", "player_y", "-999999999999999999999999999999999999999... is out of range"},
    };
    const GameState initial = initial_game_state();
    for (const Case& c : cases) {
        GameState state = initial;
        std::string name, message;
        ASSERT_FALSE(apply_setting(c.argument, state, name, message)) << c.argument;
        EXPECT_EQ(name, c.name) << c.argument;
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.argument << " -> " << message;
        // Compares the raw bytes of the whole state, so a write to the wrong field shows as well
        // as one to the named field.
        EXPECT_EQ(std::memcmp(&state, &initial, sizeof state), 0) << c.argument;
    }
}

// Every float the routes' traces print, exponents and all, sets the variable to the same
// float again: a state read from a trace can be set back.
TEST_F(ReplayTest, EveryFloatATracePrintsCanBeSetAgain) {
    // Sets, so that a text printed on thousands of passes is tried just once for each variable.
    std::map<std::string, std::set<std::string>> printed;  // name -> texts
    // Each entry of this folder is read and parsed as a script, so a file of another kind would
    // fail the test.
    for (const auto& entry : std::filesystem::directory_iterator(ROUTES_DIR)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // run_lines goes on from whatever game holds, so each route needs its own fresh start.
        headless_reset();
        game = initial_game_state();
        for (const std::string& line : run_lines(parse_ok(text.str()))) {
            JsonValue trace;
            ASSERT_TRUE(JsonReader::parse(line, trace));
            for (int i = 0; i < SETTING_COUNT; ++i) {
                const std::string name = SETTINGS[i].name;
                if (SETTINGS[i].kind != SettingInfo::Float) continue;
                // "checkpoint." has 11 characters, so substr(11) leaves the field name:
                // checkpoint.x is looked up as x inside the checkpoint object.
                const JsonValue* shown = name.rfind("checkpoint.", 0) == 0
                                             ? trace.get("checkpoint")->get(name.substr(11))
                                             : trace.get(name);
                ASSERT_NE(shown, nullptr) << name;
                printed[name].insert(shown->text);
            }
        }
    }
    int with_exponent = 0;
    for (const auto& [name, texts] : printed) {
        for (const std::string& text : texts) {
            if (text.find('e') != std::string::npos) ++with_exponent;
            GameState state = initial_game_state();
            std::string shown_name, message;
            ASSERT_TRUE(apply_setting(name + "=" + text, state, shown_name, message)) << name << "=" << text << ": " << message;
            std::string line;
            append_trace_line(line, 1, state, nullptr);
            JsonValue trace;
            ASSERT_TRUE(JsonReader::parse(line, trace));
            const JsonValue* shown = name.rfind("checkpoint.", 0) == 0
                                         ? trace.get("checkpoint")->get(name.substr(11))
                                         : trace.get(name);
            // The texts are compared, not the numbers: the float set from the text must print
            // exactly as it did in the route's trace.
            EXPECT_EQ(shown->text, text) << name;
        }
    }
    EXPECT_GT(with_exponent, 0) << "the routes no longer print an exponent: this test shows nothing";
}

// Every settable name writes the variable the trace shows under that name, and every
// state key of the trace can be set.
TEST(Settings, EveryNameReachesItsTraceKey) {
    const GameState INITIAL_TILES = initial_game_state();
    for (int i = 0; i < SETTING_COUNT; ++i) {
        const SettingInfo& info = SETTINGS[i];
        GameState state = initial_game_state();
        std::string value;
        if (info.kind == SettingInfo::Float) {
            // This number is exact in binary, so rounding plays no part when the trace is compared
            // with it.
            value = "-123.25";
        } else {
            // An integer gets the extra value its range allows, where there is one (109 for
            // offered_ability), and its maximum otherwise. The widest value must thus come through
            // to the trace whole.
            value = std::to_string(info.extra != NO_EXTRA ? info.extra : info.max);
        }
        std::string name, message;
        ASSERT_TRUE(apply_setting(std::string(info.name) + "=" + value, state, name, message)) << info.name;
        if (info.name == std::string_view("frame_clock")) {
            EXPECT_EQ(state.frame_clock, 2147483647);  // pacing only: not in the trace
            continue;
        }
        std::string line;
        append_trace_line(line, 1, state, nullptr);
        JsonValue trace;
        ASSERT_TRUE(JsonReader::parse(line, trace));
        const std::string key = info.name;
        const JsonValue* shown = trace.get(key);
        if (key.rfind("checkpoint.", 0) == 0) shown = trace.get("checkpoint")->get(key.substr(11));
        ASSERT_NE(shown, nullptr) << key;
        EXPECT_EQ(shown->number(), std::strtod(value.c_str(), nullptr)) << key;
        // Nothing else changed: the same value set through the trace's own field only.
        EXPECT_EQ(std::memcmp(state.tiles, INITIAL_TILES.tiles, sizeof state.tiles), 0);
    }

    std::string line;
    append_trace_line(line, 1, initial_game_state(), nullptr);
    JsonValue trace;
    ASSERT_TRUE(JsonReader::parse(line, trace));
    // The opposite direction: each key the trace prints must name a setting. pass numbers the line
    // and tiles has no setting, so they are left out; draw does not appear, as no list of calls
    // was given.
    for (const auto& [key, value] : trace.keys) {
        if (key == "pass" || key == "tiles") continue;
        if (key == "checkpoint") {
            for (const auto& [field, v] : value.keys)
                EXPECT_NE(find_setting("checkpoint." + field), nullptr) << field;
        } else {
            EXPECT_NE(find_setting(key), nullptr) << key;
        }
    }
}

// ---------------------------------------------------------------- trace

TEST(Trace, KeysComeInTheDocumentedOrder) {
    std::string line;
    // An empty list still prints the draw key, with no items. A null pointer leaves the key out,
    // which the end of the test checks.
    std::vector<DrawCall> draws;
    append_trace_line(line, 7, initial_game_state(), &draws);
    JsonValue trace;
    ASSERT_TRUE(JsonReader::parse(line, trace)) << line;
    std::vector<std::string> keys;
    // This relies on JsonValue keeping the keys in the order they were read; a sorted map would
    // hide a change of order.
    for (const auto& kv : trace.keys) keys.push_back(kv.first);
    const std::vector<std::string> expected = {
        "pass", "scene", "title_cursor", "gameover_cursor", "result_cursor",
        "player_x", "player_y", "vertical_speed", "airborne", "jump_count", "ability",
        "offered_ability", "jump_speed", "gravity", "run_speed", "pad_held", "pad_pressed",
        "room", "room_frames", "position_set", "vanish_timer", "timer_a_on", "timer_a_frames",
        "timer_b_on", "timer_b_frames", "room10_timer", "switch_on", "play_frames", "continues",
        "goal_id", "goal_score", "total_score", "checkpoint", "tiles", "draw"};
    EXPECT_EQ(keys, expected);
    std::vector<std::string> fields;
    for (const auto& kv : trace.get("checkpoint")->keys) fields.push_back(kv.first);
    EXPECT_EQ(fields, (std::vector<std::string>{"entry", "room", "x", "y", "ability", "offered_ability", "switch_on"}));
    EXPECT_EQ(trace.get("pass")->text, "7");
    const JsonValue* tiles = trace.get("tiles");
    // Must stop on a difference, as the rows are indexed below.
    ASSERT_EQ(tiles->items.size(), 16u);
    for (int row = 0; row < 16; ++row) EXPECT_EQ(tiles->items[row].text, INITIAL_GRID[row]);
    EXPECT_EQ(trace.get("draw")->items.size(), 0u);

    line.clear();
    append_trace_line(line, 7, initial_game_state(), nullptr);
    EXPECT_EQ(line.find("draw"), std::string::npos);
}

TEST(Trace, FloatsReadBackExactly) {
    // The shortest text that reads back as the same float is expected: 0.3f prints as 0.3 although
    // its value is slightly larger, and 432.69998 needs all its digits. Minus zero keeps its sign.
    // JSON has no NaN or infinity, so both print null.
    const std::pair<float, const char*> cases[] = {
        {311.5f, "311.5"}, {-7.7f, "-7.7"},   {0.3f, "0.3"},         {-0.5f, "-0.5"},
        {50.0f, "50"},     {432.69998f, "432.69998"}, {1.3000021f, "1.3000021"},
        {-0.0f, "-0"},     {NAN, "null"},     {INFINITY, "null"},
    };
    for (const auto& [value, text] : cases) {
        std::string out;
        append_float(out, value);
        EXPECT_EQ(out, text);
    }
    // Shortest is also exact: random floats of every size read back bit for bit.
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) {
        // Random bits instead of random values, so tiny, huge and subnormal floats all have a
        // chance to come up. Patterns for NaN and infinity are skipped below, since they print
        // null.
        const std::uint32_t bits = rng();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        std::string out;
        append_float(out, value);
        const float back = std::strtof(out.c_str(), nullptr);
        // Compared as bytes, because == would take 0 and -0 for the same.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << out;
        JsonValue number;
        ASSERT_TRUE(JsonReader::parse(out, number)) << out;
    }
}

TEST(Trace, TilesInGridNotation) {
    GameState state = initial_game_state();
    // In order: 0 prints as a dot, 5 and 9 as digits, 11 and 12 as B and C, 100, 111 and 122 as
    // the letters with those ASCII codes, and 255 as "#". The last five have no sign of their own
    // and print "?"; each lies right beside a code that has one, so a range that is off by one
    // shows.
    const std::uint8_t codes[] = {0, 5, 9, 11, 12, 100, 111, 122, 255, 10, 13, 99, 123, 254};
    // Index GRID_COLS * 15 starts the last of the 16 rows. The 14 codes fill it from the left, and
    // the six tiles after them keep their initial value, seen as the dots at the end of the
    // expected row.
    for (std::size_t i = 0; i < sizeof codes; ++i) state.tiles[GRID_COLS * 15 + i] = codes[i];
    std::string line;
    append_trace_line(line, 1, state, nullptr);
    JsonValue trace;
    ASSERT_TRUE(JsonReader::parse(line, trace));
    EXPECT_EQ(trace.get("tiles")->items[15].text, ".59BCdoz#?????......");
}

TEST(Trace, DrawCallsAsArrays) {
    DrawCall box;
    box.x1 = -3, box.y1 = 4, box.x2 = 640, box.y2 = 480, box.r = 255, box.g = 0, box.b = 128;
    DrawCall text;
    text.kind = DrawCall::Text;
    text.x1 = 320, text.y1 = 0, text.r = text.g = text.b = 125, text.size = 16;
    text.text = "Time:\"1\"\\\n■";
    std::string line;
    const std::vector<DrawCall> draws = {box, text};
    append_trace_line(line, 1, initial_game_state(), &draws);
    const std::string tail =
        R"("draw":[["box",-3,4,640,480,255,0,128],["text",320,0,125,125,125,16,"Time:\"1\"\\\u000a■"]]})";
    // Checked first, since the subtraction below would wrap around on a shorter line.
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    JsonValue trace;
    ASSERT_TRUE(JsonReader::parse(line, trace));
    // Reading the escapes back must give the original text, so a consumer sees what was drawn.
    EXPECT_EQ(trace.get("draw")->items[1].items[7].text, text.text);
}

// ---------------------------------------------------------------- runs

TEST_F(ReplayTest, KeysReachTheGameAsTheTableSays) {
    set("scene=1");
    set("player_x=300");
    set("player_y=200");
    // A single pass with nine keys held together.
    run_lines(parse_ok("left right up down z x g enter esc\n"));
    // The codes are written as numbers, so the test does not lean on the KEY_ names it would
    // otherwise share with the code under test.
    const int codes[] = {0xCB, 0xCD, 0xC8, 0xD0, 0x2C, 0x2D, 0x22, 0x1C, 0x01};
    for (int code : codes) EXPECT_EQ(game.key_frames[code], 1) << code;
    int held = 0;
    // Goes over the whole table, so a key pressed by mistake shows up too: exactly the nine may be
    // down.
    for (int k = 0; k < 256; ++k) held += game.key_frames[k] != 0 ? 1 : 0;
    EXPECT_EQ(held, 9);
    EXPECT_EQ(game.pad_held, 0x3F);  // the play frame read every pad bit, and G gave up
    EXPECT_EQ(game.scene, GameOver);

    game = initial_game_state();
    set("scene=1");
    set("player_x=300");
    set("player_y=200");
    // Five passes in which z is let go as left goes down. A held key's counter grows by one each
    // pass, so left ends at 2 and z is back at 0.
    run_lines(parse_ok("3 z\n2 left\n"));
    EXPECT_EQ(game.key_frames[0xCB], 2);
    EXPECT_EQ(game.key_frames[0x2C], 0);
    // Left's pad bit alone: the bit z had set is gone with the key.
    EXPECT_EQ(game.pad_held, 0x2);
}

// Tokens of pad bits alone reach play, never the menus; the numeric pad's keys run.
TEST_F(ReplayTest, PadBitsAloneAndTheNumericPad) {
    struct Case {
        const char* name;
        const char* start;  // --set of the first pass
        const char* script;
        const char* key;    // what the last pass must show
        const char* value;  // as the trace prints it
    };
    // From x 300, four passes of running give 320 or 280, that is 5 a pass, and opposite
    // directions cancel even when one comes from the pad and the other from the numeric pad. On
    // the title the same bits must move nothing.
    const Case cases[] = {
        {"pad-up on the title does not move the cursor", "scene=0", "pad-up\n", "title_cursor", "0"},
        {"pad-down on the title does not move the cursor", "scene=0", "pad-down\n", "title_cursor", "0"},
        {"up on the title moves it", "scene=0", "up\n", "title_cursor", "1"},
        {"kp8 on the title does not move it", "scene=0", "kp8\n", "title_cursor", "0"},
        {"pad-a held is no Enter", "scene=0", "pad-a\n", "scene", "0"},
        {"nothing held: the player falls", "scene=1", ".\n", "vertical_speed", "0.3"},
        {"pad-a jumps in play", "scene=1", "pad-a\n", "vertical_speed", "-8.7"},
        {"pad-b is the take bit", "scene=1", "pad-b\n", "pad_held", "32"},
        {"pad-right runs", "scene=1", "4 pad-right\n", "player_x", "320"},
        {"kp6 runs right", "scene=1", "4 kp6\n", "player_x", "320"},
        {"kp4 runs left", "scene=1", "4 kp4\n", "player_x", "280"},
        {"kp4 and kp6 cancel", "scene=1", "4 kp4 kp6\n", "player_x", "300"},
        {"pad-left with kp6 cancel", "scene=1", "4 pad-left kp6\n", "player_x", "300"},
    };
    for (const Case& c : cases) {
        game = initial_game_state();
        set(c.start);
        set("position_set=1");
        set("player_x=300");
        set("player_y=200");
        // The options are draw and quiet, in this order. Quiet keeps the last pass alone, which is
        // the one a case describes.
        const std::vector<std::string> lines = run_lines(parse_ok(c.script), {false, true});
        ASSERT_EQ(lines.size(), 1u) << c.name;
        JsonValue last;
        ASSERT_TRUE(JsonReader::parse(lines.back(), last)) << c.name;
        ASSERT_NE(last.get(c.key), nullptr) << c.name;
        // Compared as printed text, so a fall of 0.3 must come out as 0.3 and not as a longer form
        // of the same float.
        EXPECT_EQ(last.get(c.key)->text, c.value) << c.name;
    }
    // The X key takes the offered ability; the pad bit alone does not.
    for (const char* take : {"x", "pad-b"}) {
        game = initial_game_state();
        set("scene=1");
        set("position_set=1");
        set("player_x=300");
        set("player_y=200");
        set("offered_ability=3");
        run_lines(parse_ok(std::string(take) + "\n"));
        // The table above shows that pad-b does reach pad_held; the ability still stays Vanilla,
        // so taking must go by the key itself.
        EXPECT_EQ(game.ability, std::string(take) == "x" ? DoubleJump : Vanilla) << take;
    }
}

TEST_F(ReplayTest, QuietPrintsTheLastLineOfTheFullTrace) {
    const Script script = parse_ok(play_script(3, 60));
    const std::vector<std::string> full = run_lines(script, {true, false});
    // A script from play_script does not quit the game, so each of its passes has to print a line.
    ASSERT_EQ(full.size(), script.passes());
    game = initial_game_state();
    const std::vector<std::string> quiet = run_lines(script, {true, true});
    ASSERT_EQ(quiet.size(), 1u);
    // Quiet may leave lines out but must not change the one it prints, drawing calls included.
    EXPECT_EQ(quiet[0], full.back());

    game = initial_game_state();
    // Without a pass there is no last line, so quiet prints nothing at all instead of an empty
    // line.
    EXPECT_TRUE(run_lines(parse_ok("# nothing\n"), {false, true}).empty());
}

TEST_F(ReplayTest, QuitEndsTheRunWithThatPassPrinted) {
    for (bool quiet : {false, true}) {
        game = initial_game_state();
        set("scene=5");
        set("result_cursor=1");
        // Passes 1 and 2 wait, Enter on pass 3 quits from the result screen, and the 50 passes
        // after it must not run.
        const std::vector<std::string> lines = run_lines(parse_ok("2 .\nenter\n50 .\n"), {true, quiet});
        // Three lines in full, or just the third of them when quiet.
        ASSERT_EQ(lines.size(), quiet ? 1u : 3u);
        JsonValue last;
        ASSERT_TRUE(JsonReader::parse(lines.back(), last));
        EXPECT_EQ(last.get("pass")->text, "3");
        EXPECT_EQ(last.get("draw")->items.size(), 0u);  // the stopped platform drew nothing
        // Quitting must also have stopped the headless platform, not merely ended the loop.
        EXPECT_FALSE(headless_started());
    }
}

TEST_F(ReplayTest, SameScriptGivesTheSameTrace) {
    const Script script = parse_ok(play_script(11, 150));
    const std::vector<std::string> first = run_lines(script, {true, false});
    // Nothing but game is put back between the two runs, so state kept elsewhere would show as a
    // difference.
    game = initial_game_state();
    const std::vector<std::string> second = run_lines(script, {true, false});
    EXPECT_EQ(first, second);
    // Keeps the comparison meaningful: two runs that broke off early would be equal as well.
    EXPECT_GT(first.size(), 1000u);
}

// A snapshot of `game` taken at pass k, restored after the run, and run on from there
// prints what the whole run printed: no state of the game lives outside `game`.
TEST_F(ReplayTest, SnapshotRestoredRepeatsTheRest) {
    struct Case {
        const char* name;
        unsigned seed;
        std::vector<const char*> settings;
        // Passes after which to take the snapshot; each one gets its own full run and its own
        // resumed run.
        std::vector<std::uint64_t> snapshot_passes;
    };
    const Case cases[] = {
        {"from the title", 5, {}, {1, 2, 997}},
        {"room 4 with its timers", 8, {"scene=1", "room=4", "player_x=100", "player_y=300", "vanish_timer=700"}, {90, 1000}},
        {"room 10 flooded", 9, {"scene=1", "room=10", "player_x=320", "player_y=100", "timer_a_on=1", "room10_timer=300"}, {361}},
        {"room 7 train", 12, {"scene=1", "room=7", "player_x=200", "player_y=200", "timer_b_on=1"}, {1200}},
    };
    // Takes a copy of game in the middle of a run. The base class handles the present first, so
    // when pass() equals at, the copy holds the state from which pass at + 1 goes on.
    class SnapshotDriver : public ReplayDriver {
    public:
        using ReplayDriver::ReplayDriver;
        // Passes count from 1, so 0 means that no snapshot is taken.
        std::uint64_t at = 0;
        GameState snapshot{};
        void on_present() override {
            ReplayDriver::on_present();
            if (pass() == at) snapshot = game;
        }
    };
    for (const Case& c : cases) {
        const Script script = parse_ok(play_script(c.seed, 100));
        for (std::uint64_t k : c.snapshot_passes) {
            // At the last pass nothing would be left to compare.
            ASSERT_LT(k, script.passes());
            game = initial_game_state();
            for (const char* s : c.settings) set(s);
            std::vector<std::string> whole;
            const ReplayOptions options{true, false};
            // Built by hand, because run_lines creates a plain ReplayDriver and would give no
            // access to the snapshot.
            SnapshotDriver driver(script, options, [&](std::string_view l) { whole.emplace_back(l); });
            driver.at = k;
            ASSERT_EQ(run_replay(driver, options), 0);
            ASSERT_EQ(whole.size(), script.passes()) << c.name;

            // The first run has gone on to the end of the script by now, and nothing but game is
            // put back. Anything later passes left outside it would spoil the lines below.
            game = driver.snapshot;
            // The first k passes are dropped and the numbering starts at k + 1, so rest[i] belongs
            // to whole[k + i]. For k = 90, rest[0] and whole[90] are both pass 91.
            const std::vector<std::string> rest = run_lines(drop_passes(script, k), options, k + 1);
            ASSERT_EQ(rest.size(), whole.size() - k) << c.name << " at " << k;
            for (std::size_t i = 0; i < rest.size(); ++i)
                ASSERT_EQ(rest[i], whole[k + i]) << c.name << ": snapshot at " << k << ", pass " << k + 1 + i;
        }
    }
}

// ---------------------------------------------------------------- command line

struct CommandResult {
    // Stays negative when the tool did not exit by itself, so a crash matches no status a test
    // expects.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool with `input` on its standard input; its output and errors go to files in
// `dir`.
CommandResult run_command(const ScratchDir& dir, std::vector<std::string> args, const std::string& input = "") {
    // Files instead of pipes: the child cannot block on a full pipe, so the parent may simply wait
    // and read afterwards. The three names are used again by each call with the same dir, which is
    // why the texts are copied into the result.
    const std::string in_path = dir.write("in.txt", input);
    const std::string out_path = dir.path("out.txt");
    const std::string err_path = dir.path("err.txt");
    // args is this function's own copy, so the tool's path can go in front as argv[0] and data()
    // can hand execv writable pointers.
    args.insert(args.begin(), REPLAY_TOOL);
    const pid_t pid = fork();
    if (pid == 0) {
        // Done after fork, so the redirection touches the child alone and the test's own output
        // stays where it was.
        if (!std::freopen(in_path.c_str(), "rb", stdin) || !std::freopen(out_path.c_str(), "wb", stdout) ||
            !std::freopen(err_path.c_str(), "wb", stderr)) {
            // _exit, so that the child does not flush the test program's copied buffers or run its
            // exit handlers a second time.
            _exit(127);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    CommandResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

// A refusal comes before any pass is run: nothing on standard output, a single line on standard
// error, and status 2, which keeps it apart from the status 1 of a failed --shot.
TEST(ReplayCommand, BadInputIsOneLineAndStatusTwo) {
    const ScratchDir dir;
    // A script the tool accepts, so where it is used the refusal can come from the options alone.
    const std::string good = dir.write("good.txt", "3 .\n");
    const std::string bad = dir.write("bad.txt", "enter\n# fine\njump\n");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string error;  // the whole line on standard error, or its start
    };
    const Case cases[] = {
        {{"--set", "room=16", good}, "", "tegularis-replay: --set room: 16 is out of range (0 to 15)\n"},
        {{"--set", "roomx=1", good}, "", "tegularis-replay: --set roomx: unknown variable"},
        {{"--set", "player_x=abc", good}, "", "tegularis-replay: --set player_x: 'abc' is not a decimal number\n"},
        {{bad}, "", "tegularis-replay: " + bad + ":3: unknown key 'jump'"},
        {{"-"}, "right\n0 .\n", "tegularis-replay: -:2: count 0 is out of range (1 to 10000000)\n"},
        {{"/nonexistent/route.txt"}, "", "tegularis-replay: /nonexistent/route.txt:1: cannot open: No such file or directory\n"},
        {{}, "", "tegularis-replay: no SCRIPT given; usage: tegularis-replay"},
        {{good, good}, "", "tegularis-replay: only one SCRIPT may be given"},
        {{"--fast", good}, "", "tegularis-replay: unknown option '--fast'"},
        {{good, "--set"}, "", "tegularis-replay: --set needs NAME=VALUE"},
        {{"--controls", "mouse", good}, "", "tegularis-replay: --controls mouse: no such device (keys, pad or touch)\n"},
        {{good, "--controls"}, "", "tegularis-replay: --controls needs keys, pad or touch"},
    };
    for (const Case& c : cases) {
        const CommandResult r = run_command(dir, c.args, c.input);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.out, "") << c.error;
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
        // Exactly one line end, so a usage error cannot spill the whole help text.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(ReplayCommand, VersionAndHelpAnswerWithoutRunning) {
    const ScratchDir dir;
    const CommandResult version = run_command(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    // Taken from the version header, so a new version needs no change here.
    EXPECT_EQ(version.out, std::string("tegularis-replay ") + TEGULARIS_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    // Before anything else is read: a script that would be refused is not looked at.
    const CommandResult help = run_command(dir, {"--help", "/nonexistent/route.txt"});
    EXPECT_EQ(help.status, 0);
    // Just the start and one option are pinned, which leaves the rest of the help free to change.
    EXPECT_EQ(help.out.rfind("usage: tegularis-replay [--draw]", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--shot PASS:FILE.png"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
}

// A --shot the run cannot take (a pass past its last, a file that cannot be made) ends with
// status 1 after the trace, as the manual page says; the run's last pass can be taken.
TEST(ReplayCommand, AShotItCannotTakeIsStatusOne) {
    const ScratchDir dir;
    const std::string script = dir.write("three.txt", "3 .\n");
    struct Case {
        std::string shot;
        int status;
        const char* error;
    };
    // Pass 3 is the last of the script and can be taken, and 4 is one too many. The third case
    // names a folder that does not exist, so its file cannot be created.
    const Case cases[] = {
        {"3:" + dir.path("last.png"), 0, ""},
        {"4:" + dir.path("past.png"), 1, "tegularis-replay: --shot 4: the run presented no such pass\n"},
        {"2:" + dir.path("no-such-folder/two.png"), 1, "tegularis-replay: --shot: "},
    };
    for (const Case& c : cases) {
        const CommandResult r = run_command(dir, {"--quiet", "--shot", c.shot, script});
        EXPECT_EQ(r.status, c.status) << c.shot << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
        // The trace must come out even when the shot fails; under --quiet that is the line of pass
        // 3.
        EXPECT_NE(r.out.find("\"pass\":3"), std::string::npos) << c.shot;
    }
    // The shots are judged by their files as well: the one that succeeded exists, and the one past
    // the end left nothing behind.
    EXPECT_TRUE(std::filesystem::exists(dir.path("last.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("past.png")));
}

// --controls: the drawn texts name the keys (as without it), the pad's buttons or the
// page's touch buttons; the state is the same whichever they name.
TEST(ReplayCommand, ControlsChoosesTheDeviceTheTextsName) {
    const ScratchDir dir;
    // Down and Enter lead from the title to the screen whose texts explain the controls.
    const std::string controls_screen = "down\nenter\n";
    struct Case {
        std::vector<std::string> args;
        const char* give_up_line;
    };
    // The first case gives no option and must name the keys, which are thus the default. The last
    // two combine the device with another language, once in each order.
    const Case cases[] = {
        {{}, "Gキー：自害"},
        {{"--controls", "keys"}, "Gキー：自害"},
        {{"--controls", "pad"}, "Xボタン：自害"},
        {{"--controls", "touch"}, "「自害」ボタン：自害"},
        {{"--controls", "pad", "--lang", "en"}, "X: Self-destruct"},
        {{"--lang", "en", "--controls", "touch"}, "Self-destruct button: Self-destruct"},
    };
    std::string keyboard_state;
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--quiet");
        args.push_back("--draw");
        args.push_back("-");
        const CommandResult r = run_command(dir, args, controls_screen);
        SCOPED_TRACE(c.give_up_line);
        EXPECT_EQ(r.status, 0) << r.err;
        // The quotes on both sides make this match a whole drawn text, not a part of a longer one.
        EXPECT_NE(r.out.find(std::string("\"") + c.give_up_line + "\""), std::string::npos) << r.out;
        // draw is the last key of a trace line, so the part before it is the complete state
        // without the texts, which are meant to differ.
        const std::string state = r.out.substr(0, r.out.find("\"draw\""));
        // The first case, run without options, supplies the state that the others are held
        // against.
        if (keyboard_state.empty()) keyboard_state = state;
        EXPECT_EQ(state, keyboard_state);
    }
}

TEST(ReplayCommand, RunsAScriptFromAFileOrStandardInput) {
    // Four passes: one for Down, one for Enter and two for Esc. The comment at the end of the last
    // line must not count.
    const std::string script = "down\nenter\n2 esc # back\n";
    const ScratchDir dir;
    const std::string path = dir.write("run.txt", script);

    const CommandResult file = run_command(dir, {"--draw", path});
    const CommandResult piped = run_command(dir, {"--draw", "-"}, script);
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.err, "");
    // Where the script comes from must not show anywhere in the output.
    EXPECT_EQ(file.out, piped.out);
    std::istringstream lines(file.out);
    std::string line;
    std::vector<JsonValue> trace;
    while (std::getline(lines, line)) {
        trace.emplace_back();
        ASSERT_TRUE(JsonReader::parse(line, trace.back())) << line;
    }
    // Must stop on a difference, as fixed places in the list are read below.
    ASSERT_EQ(trace.size(), 4u);
    // Index 1 is pass 2, the pass of Enter, which shows the controls screen at once.
    EXPECT_EQ(trace[1].get("scene")->text, "2");
    EXPECT_EQ(trace[1].get("draw")->items.size(), 8u);  // the controls screen's lines
    EXPECT_EQ(trace[3].get("pass")->text, "4");
    // Esc has led back to the title, where its second pass changed nothing more.
    EXPECT_EQ(trace[3].get("scene")->text, "0");

    // "--" ends the options, so what follows is taken as the script. The setting moves the
    // starting cursor, which makes the same keys lead somewhere else than in the runs above.
    const CommandResult quiet = run_command(dir, {"--quiet", "--draw", "--set", "title_cursor=1", "--", path});
    EXPECT_EQ(quiet.status, 0);
    JsonValue last;
    // The final line end is cut off. A second trace line would be refused as trailing bytes, so
    // this also shows that quiet printed just one.
    ASSERT_TRUE(JsonReader::parse(quiet.out.substr(0, quiet.out.size() - 1), last)) << quiet.out;
    EXPECT_EQ(last.get("pass")->text, "4");
    EXPECT_EQ(last.get("title_cursor")->text, "0");  // Down from 1 wrapped to 0
    EXPECT_EQ(last.get("scene")->text, "1");         // so Enter started the game
}

}  // namespace
