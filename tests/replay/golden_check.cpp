// Checks one replay golden: runs tegularis-replay on the case file (itself a script) and
// compares the trace with the expectations written in the file's "#>" lines.
//
//   #> set NAME=VALUE           a --set for the run (any number)
//   #> expect KEY=VALUE ...     after the pass of the script line above; KEY is a trace
//                               key, checkpoint.FIELD or tiles.ROW; numbers compare by value
//   #> text "TEXT"              that pass drew this text
//   #> no-text "TEXT"           that pass drew no such text
//   #> draws N                  that pass made N drawing calls
//   #> ends N                   the game ended the run after pass N (default: every pass ran)
//
// Usage: replay_golden_check TOOL CASE
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "json_reader.h"
#include "session/script.h"

namespace {

// Turns one case file into a command line and a list of checks, runs the tool once, and holds its
// output against that list. main reads the file line by line with a running count of passes, so
// each expectation binds to the last pass scripted above it. The same file then goes to the tool
// as its script, and the JSON lines it prints are parsed and stored by pass number for lookup,
// same_value and drew_text to search. Mismatches add up in failures, while a malformed case or
// trace ends the program at once. The exit status is 0 for a match, 1 for a mismatch or a failed
// run, 2 for an unusable case.
struct Check {
    int line = 0;                 // of the case file
    std::uint64_t pass = 0;       // the pass it looks at
    std::string kind;             // expect, text, no-text, draws
    std::string key;              // expect: the key
    std::string value;            // expect: the value; text: the text; draws: the count
};

// Raised by fail and read by main's last line, so one failed check does not hide the ones after
// it.
int failures = 0;

// Counts and reports but does not end the program; a caller that cannot go on has to return by
// itself.
void fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    ++failures;
}

// The carriage return is stripped too, so a case file with DOS line ends gives the same
// directives. Blank input gives an empty string.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A double-quoted text with no escapes; the whole rest of the directive.
bool quoted(const std::string& rest, std::string& text) {
    // A lone quote is both front and back, so the length test has to refuse it; two quotes give an
    // empty text. Quotes further inside are kept as they are.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return false;
    text = rest.substr(1, rest.size() - 2);
    return true;
}

// Runs the tool and returns its standard output; `status` gets the exit status.
std::string run_tool(const std::vector<std::string>& args, int& status) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output alone goes into the pipe, so the tool's own error messages still reach
        // the test's standard error.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        // The pointers lead into args, which stays alive up to execv; execv takes char* but does
        // not write through it.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::perror("execv");
        // _exit leaves alone the exit handlers and stream buffers that fork copied from the
        // parent. 127 is the shells' usual status for a command that could not be run.
        _exit(127);
    }
    // The parent must drop its own write end first: read reports the end of the output only when
    // no write end is open, so the loop below would otherwise hang.
    close(fds[1]);
    // The output is drained before waitpid. A child with more to say than the pipe holds blocks in
    // its write, and waiting for it first would never return.
    std::string out;
    char buffer[1 << 16];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Death by a signal becomes 128 plus its number, as in shells, so signal 11 reads as 139 and
    // cannot be taken for success.
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return out;
}

// The trace value at KEY ("room", "checkpoint.x", "tiles.14"), or nullptr.
const JsonValue* lookup(const JsonValue& line, const std::string& key) {
    // The first dot splits the key: "checkpoint.x" finds x in the object checkpoint, "tiles.14"
    // the fifteenth item of the array tiles.
    const auto dot = key.find('.');
    if (dot == std::string::npos) return line.get(key);
    const JsonValue* outer = line.get(key.substr(0, dot));
    if (outer == nullptr) return nullptr;
    const std::string inner = key.substr(dot + 1);
    if (outer->type == JsonValue::Object) return outer->get(inner);
    if (outer->type == JsonValue::Array) {
        char* end = nullptr;
        const long index = std::strtol(inner.c_str(), &end, 10);
        // With 16 rows "15" is the last index taken; "16", "-1" and "1x" give nullptr.
        if (*end != '\0' || index < 0 || static_cast<std::size_t>(index) >= outer->items.size()) return nullptr;
        return &outer->items[static_cast<std::size_t>(index)];
    }
    return nullptr;
}

// Strings compare byte for byte and numbers as doubles, so an expected 1e3 matches a printed 1000.
// No tolerance is needed, as strtod reads both sides. An array or object matches nothing.
bool same_value(const JsonValue& actual, const std::string& expected) {
    if (actual.type == JsonValue::String) return actual.text == expected;
    if (actual.type == JsonValue::Number) {
        char* end = nullptr;
        const double want = std::strtod(expected.c_str(), &end);
        // strtod turns an empty string into 0 and leaves end at its terminator, so emptiness needs
        // a test of its own; *end refuses "3x".
        return !expected.empty() && *end == '\0' && want == actual.number();
    }
    return actual.type == JsonValue::Null && expected == "null";
}

bool drew_text(const JsonValue& line, const std::string& text) {
    const JsonValue* draw = line.get("draw");
    if (draw == nullptr) return false;
    for (const JsonValue& call : draw->items) {
        // Box calls have 8 items as well, so item 0 must tell the kinds apart: in
        // ["text",320,0,125,125,125,16,"Time"] item 7 is the text, in a box it is the blue part of
        // the colour.
        if (call.items.size() == 8 && call.items[0].text == "text" && call.items[7].text == text) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: replay_golden_check TOOL CASE\n");
        return 2;
    }
    const std::string tool = argv[1];
    const std::string case_path = argv[2];
    std::ifstream in(case_path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", case_path.c_str());
        return 2;
    }

    std::vector<std::string> args = {tool, "--draw"};
    std::vector<Check> checks;
    // Passes scripted so far, which an expectation copies at its own line: below "30 right" and
    // "60 ." it is 90, so the check looks at pass 90.
    std::uint64_t passes = 0;
    std::uint64_t ends = 0;
    bool ends_given = false;
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string where = case_path + ":" + std::to_string(number);
        const std::string line = trim(raw);
        if (line.rfind("#>", 0) != 0) {
            Script one;
            ScriptError error;
            // Each line is parsed as a script of its own to learn its passes; blank and plain
            // comment lines add 0. The error's own line number would be of no use here, so where
            // supplies the one in the case file.
            if (!parse_script(raw, one, error)) {
                fail(where, "not a script line: " + error.message);
                return 2;
            }
            passes += one.passes();
            continue;
        }
        std::istringstream words(line.substr(2));
        std::string verb;
        words >> verb;
        std::string rest;
        // Takes the rest of the line whole, so blanks inside a quoted text survive.
        std::getline(words, rest);
        rest = trim(rest);
        if (verb == "set") {
            args.push_back("--set");
            args.push_back(rest);
        } else if (verb == "ends") {
            ends = std::strtoull(rest.c_str(), nullptr, 10);
            ends_given = true;
        } else if (verb == "expect" || verb == "text" || verb == "no-text" || verb == "draws") {
            // Passes count from 1, so at 0 there is nothing yet to look at.
            if (passes == 0) {
                fail(where, "an expectation needs a script line above it");
                return 2;
            }
            if (verb == "expect") {
                std::istringstream pairs(rest);
                std::string pair;
                // Pairs are split at blanks, so a value here cannot contain one; it may contain
                // "=", as the first one ends the key.
                while (pairs >> pair) {
                    const auto eq = pair.find('=');
                    if (eq == std::string::npos) {
                        fail(where, "expected KEY=VALUE, got '" + pair + "'");
                        return 2;
                    }
                    checks.push_back({number, passes, verb, pair.substr(0, eq), pair.substr(eq + 1)});
                }
            } else if (verb == "draws") {
                if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) {
                    fail(where, "draws needs a count, got '" + rest + "'");
                    return 2;
                }
                checks.push_back({number, passes, verb, "", rest});
            } else {
                std::string text;
                if (!quoted(rest, text)) {
                    fail(where, "the text goes in double quotes");
                    return 2;
                }
                checks.push_back({number, passes, verb, "", text});
            }
        } else {
            fail(where, "unknown directive '" + verb + "'");
            return 2;
        }
    }
    // Without a check the case would pass whatever the trace held. Lines with set or ends do not
    // count as checks.
    if (checks.empty()) {
        fail(case_path, "the case expects nothing");
        return 2;
    }
    // A case in which the game quits early must say so; otherwise each scripted pass has to print
    // a line.
    if (!ends_given) ends = passes;

    // The directives do no harm in the tool's script, as "#" starts a comment there.
    args.push_back(case_path);
    int status = 0;
    const std::string out = run_tool(args, status);
    if (status != 0) {
        fail(case_path, "tegularis-replay exited with status " + std::to_string(status));
        return 1;
    }

    std::map<std::uint64_t, JsonValue> lines;
    std::istringstream trace(out);
    std::string text;
    std::uint64_t count = 0;
    while (std::getline(trace, text)) {
        ++count;
        JsonValue value;
        if (!JsonReader::parse(text, value)) {
            fail(case_path, "trace line " + std::to_string(count) + " is not JSON");
            return 1;
        }
        const JsonValue* pass = value.get("pass");
        // Line n must carry pass n, so a skipped, repeated or reordered pass stops here, and count
        // can serve as the map key below.
        if (pass == nullptr || pass->number() != static_cast<double>(count)) {
            fail(case_path, "trace line " + std::to_string(count) + " has the wrong pass number");
            return 1;
        }
        lines[count] = std::move(value);
    }
    // Reported without stopping, so a run that ended early also names the expectations it did not
    // reach.
    if (count != ends) {
        fail(case_path, "the run printed " + std::to_string(count) + " passes, expected " + std::to_string(ends));
    }

    for (const Check& check : checks) {
        const std::string where = case_path + ":" + std::to_string(check.line) + ": pass " + std::to_string(check.pass);
        const auto it = lines.find(check.pass);
        if (it == lines.end()) {
            fail(where, "no such pass in the trace");
            continue;
        }
        if (check.kind == "expect") {
            const JsonValue* actual = lookup(it->second, check.key);
            if (actual == nullptr) {
                fail(where, "no key " + check.key + " in the trace");
            } else if (!same_value(*actual, check.value)) {
                // A null value has empty text, so the word is put in by hand.
                fail(where, check.key + " is " + (actual->type == JsonValue::Null ? "null" : actual->text) +
                                ", expected " + check.value);
            }
        } else if (check.kind == "text" && !drew_text(it->second, check.value)) {
            fail(where, "no text \"" + check.value + "\" drawn");
        } else if (check.kind == "no-text" && drew_text(it->second, check.value)) {
            fail(where, "text \"" + check.value + "\" drawn");
        } else if (check.kind == "draws") {
            const JsonValue* draw = it->second.get("draw");
            const std::size_t made = draw == nullptr ? 0 : draw->items.size();
            if (made != std::strtoull(check.value.c_str(), nullptr, 10)) {
                fail(where, std::to_string(made) + " drawing calls, expected " + check.value);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
