// Kept runs: their file text, reading them back, the two orders, and the folder of them kept
// in step with the disk (new files checked by replaying them, unreadable ones set aside).
#include "records/records.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>

#include "files/record_files.h"

namespace {

// Stores finished runs as text files and mirrors them in runs_, from which the best and fastest
// run of a goal are picked. refresh brings runs_ in line with the folder: it drops entries whose
// file is gone, then parses each new file and replays it through checker_ to get its figures. keep
// refreshes first, compares the new run with what goal returns, writes the file, and lets prune
// delete the runs it beat. The first failure to list the folder or write a file is held in
// failure_, and from then on keep refuses to work.
constexpr std::string_view MAGIC = "# TEGULARIS kept run ";
constexpr int FORMAT_VERSION = 1;
// kept_run_text writes these markers and parse_kept_run searches for them, so a changed character,
// even the trailing space, makes files already kept fail to parse.
constexpr std::string_view PLAYED = "# Played: ";
constexpr std::string_view FIRST_FOUND = "# First found: ";
// new_run_name spells this prefix and the suffix out in its own format string. The two must agree,
// or refresh would ignore a newly written file and drop its run from runs_.
constexpr std::string_view NAME_PREFIX = "goal-";
constexpr std::string_view NAME_SUFFIX = ".txt";

// Tests the shape, not the calendar. The fixed width, year first, is what lets goal and keep order
// dates by comparing plain strings.
bool is_date(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// The size must exceed the 9 characters of prefix and suffix together, so "goal-.txt" is refused.
bool is_kept_run_name(std::string_view name) {
    return name.size() > NAME_PREFIX.size() + NAME_SUFFIX.size() && name.substr(0, NAME_PREFIX.size()) == NAME_PREFIX &&
           name.substr(name.size() - NAME_SUFFIX.size()) == NAME_SUFFIX;
}

// A name no other file has: the goal, the date and time, and a random part (two copies of the
// game keeping runs in the same second still differ).
std::string new_run_name(int goal_id) {
    const std::time_t now = std::time(nullptr);
    // Stays "0" when localtime gives null: goal 3 with the random part 0xabc is then named
    // "goal-03-0-00000abc.txt", which refresh still accepts.
    char stamp[32] = "0";
    if (const std::tm* t = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", t);
    std::random_device random;
    char name[96];
    std::snprintf(name, sizeof name, "goal-%02d-%s-%08x.txt", goal_id, stamp, static_cast<unsigned>(random()));
    return name;
}

// Returns the rest of the first header line that begins with `start`. A missing line and a line
// with nothing after the marker both give an empty string, which the callers treat as damage.
std::string line_after(std::string_view text, std::string_view start) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Lets a file with CRLF line ends parse like one with plain newlines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, start.size()) == start) return std::string(line.substr(start.size()));
        if (line.empty() || line[0] != '#') break;  // the header is the comments at the top
        at = end + 1;
    }
    return "";
}

}  // namespace

std::string kept_run_text(const KeptRun& run) {
    const RunFigures& f = run.figures;
    char header[512];
    // The views are printed with an explicit length because a string_view promises no terminator.
    // The figures are for people reading the file, since parse_kept_run does not read them back;
    // the time is cut to whole seconds, so 5459 frames are written as 90.
    std::snprintf(header, sizeof header,
                  "%.*s%d\n"
                  "# Goal: %d\n"
                  "%.*s%s\n"
                  "%.*s%s\n"
                  "# Clear rank: %d\n"
                  "# Continues: %d\n"
                  "# Clear time: %d s\n"
                  "# Total score: %d\n"
                  "# Passes: %llu\n"
                  "#\n"
                  "# From the title menu to the goal; tegularis-replay replays it.\n",
                  static_cast<int>(MAGIC.size()), MAGIC.data(), FORMAT_VERSION, f.goal_id,
                  static_cast<int>(PLAYED.size()), PLAYED.data(), run.played.c_str(),
                  static_cast<int>(FIRST_FOUND.size()), FIRST_FOUND.data(), run.first_found.c_str(), f.goal_score,
                  f.continues, f.play_frames / 60, f.total_score, static_cast<unsigned long long>(f.passes));
    std::string text = header;
    for (const ScriptLine& line : run.script.lines) append_script_line(text, line);
    return text;
}

// Fills only the dates and the script, leaving name and figures alone. On false, run may be partly
// filled and should be dropped, as refresh does.
bool parse_kept_run(std::string_view text, KeptRun& run, std::string& error) {
    if (text.size() > MAX_RUN_TEXT) {
        error = "larger than a kept run can be";
        return false;
    }
    if (text.substr(0, MAGIC.size()) != MAGIC) {
        error = "not a run kept by this game";
        return false;
    }
    const std::string version = line_after(text, MAGIC);
    // At most six digits and nothing else, so stoi below can neither throw nor overflow.
    if (version.empty() || version.size() > 6 || !std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        error = "not a run kept by this game";
        return false;
    }
    // Tested before the dates, so that a file in a later layout is reported as newer and not as
    // damaged.
    if (std::stoi(version) > FORMAT_VERSION) {
        error = "kept by a newer version of the game";
        return false;
    }
    run.played = line_after(text, PLAYED);
    run.first_found = line_after(text, FIRST_FOUND);
    if (!is_date(run.played) || !is_date(run.first_found)) {
        error = "its dates are damaged";
        return false;
    }
    ScriptError script_error;
    if (!parse_script(text, run.script, script_error)) {
        error = "line " + std::to_string(script_error.line) + ": " + script_error.message;
        return false;
    }
    // refresh replays a script only after this function accepts it, so this limit also bounds the
    // length of that replay.
    if (run.script.passes() > MAX_RUN_PASSES) {
        error = "longer than ten hours of play";
        return false;
    }
    return true;
}

// With equal scores of 900, a run of 5000 passes comes before one of 5200. The name as last resort
// makes the choice independent of the order in runs_.
bool better_run(const KeptRun& a, const KeptRun& b) {
    if (a.figures.total_score != b.figures.total_score) return a.figures.total_score > b.figures.total_score;
    if (a.figures.passes != b.figures.passes) return a.figures.passes < b.figures.passes;
    return a.name < b.name;
}

bool faster_run(const KeptRun& a, const KeptRun& b) {
    if (a.figures.passes != b.figures.passes) return a.figures.passes < b.figures.passes;
    if (a.figures.total_score != b.figures.total_score) return a.figures.total_score > b.figures.total_score;
    return a.name < b.name;
}

// Only the first message is kept and printed. Nothing clears failure_ afterwards, so keep stays
// off for the life of this object.
void Records::fail(const std::string& message) {
    if (!failure_.empty()) return;
    failure_ = message;
    std::fprintf(stderr, "tegularis: %s; the game goes on without keeping records\n", message.c_str());
}

bool Records::refresh() {
    if (!record_files_ready()) return false;
    std::vector<std::string> names;
    std::string error;
    if (!record_files_list(names, error)) {
        fail(error);
        return false;
    }
    // Files with other names are skipped here, so they are neither parsed nor set aside.
    std::erase_if(names, [](const std::string& n) { return !is_kept_run_name(n); });
    const std::set<std::string> present(names.begin(), names.end());
    std::erase_if(runs_, [&](const KeptRun& r) { return !present.contains(r.name); });
    for (const std::string& name : names) {
        // The name alone identifies a run already loaded, which spares a second replay.
        if (std::any_of(runs_.begin(), runs_.end(), [&](const KeptRun& r) { return r.name == name; })) continue;
        KeptRun run;
        run.name = name;
        std::string text;
        // Each test runs only if the one before it passed, so error holds the reason of the first
        // that failed.
        bool readable = record_file_read(name, text, error) && parse_kept_run(text, run, error);
        if (readable && !checker_(run.script, run.figures)) {
            error = "its run reaches no goal";
            readable = false;
        }
        if (!readable) {
            // A bad file costs only itself: the loop goes on and refresh still returns true.
            const std::string where = record_file_set_aside(name);
            std::fprintf(stderr, "tegularis: the record %s cannot be read (%s); %s\n", record_file_path(name).c_str(),
                         error.c_str(), where.empty() ? "it is left where it is" : ("moved aside to " + where).c_str());
            continue;
        }
        runs_.push_back(std::move(run));
    }
    return true;
}

// best and fastest point into runs_, so the result must not be used after refresh, keep or prune
// has changed that vector. With no run for the goal, both stay null and the date empty.
GoalRecord Records::goal(int goal_id) const {
    GoalRecord record;
    for (const KeptRun& run : runs_) {
        if (run.figures.goal_id != goal_id) continue;
        if (record.best == nullptr || better_run(run, *record.best)) record.best = &run;
        if (record.fastest == nullptr || faster_run(run, *record.fastest)) record.fastest = &run;
        if (record.first_found.empty() || run.first_found < record.first_found) record.first_found = run.first_found;
    }
    return record;
}

int Records::found() const {
    int count = 0;
    for (int id = 0; id < GOAL_COUNT; ++id) count += goal(id).best != nullptr ? 1 : 0;
    return count;
}

bool Records::keep(const Script& run, const RunFigures& figures, const std::string& today) {
    if (!record_files_ready() || !failure_.empty()) return false;
    if (figures.goal_id < 0 || figures.goal_id >= GOAL_COUNT) return false;
    refresh();  // another copy of the game may have kept runs meanwhile
    KeptRun kept;
    kept.name = new_run_name(figures.goal_id);
    kept.played = today;
    kept.figures = figures;
    kept.script = run;
    // Taken after refresh and used only before the push_back below, which may move the runs its
    // pointers refer to.
    const GoalRecord before = goal(figures.goal_id);
    // The earliest date is copied into the new run because prune may delete the file that carried
    // it.
    kept.first_found = before.first_found.empty() || today < before.first_found ? today : before.first_found;
    const bool better = before.best == nullptr || better_run(kept, *before.best);
    const bool faster = before.fastest == nullptr || faster_run(kept, *before.fastest);
    // A run no better and no faster than those kept (a tie included) changes nothing.
    const bool same_as_kept = before.best != nullptr && kept.figures.total_score == before.best->figures.total_score &&
                              kept.figures.passes == before.best->figures.passes;
    // same_as_kept is needed because names settle ties: a run equal to the best in score and
    // passes could still count as better through its name. True here means that nothing failed,
    // not that a file was written.
    if ((!better && !faster) || same_as_kept) return true;
    std::string error;
    // Writing comes before the list changes and before prune, so a failed write leaves the older
    // runs in place.
    if (!record_file_write(kept.name, kept_run_text(kept), error)) {
        fail(error);
        return false;
    }
    runs_.push_back(std::move(kept));
    prune(figures.goal_id);
    return true;
}

// Removes the goal's runs that are neither its best nor its fastest. Only runs this game has
// read and replayed are ever removed, and only for a better one it has seen: the best and the
// fastest of all the runs any copy of the game kept stay.
void Records::prune(int goal_id) {
    const GoalRecord record = goal(goal_id);
    // Names are collected first because erasing shifts the elements that record points to. With
    // runs of 900 points in 5000 passes, 700 in 3000 and 800 in 4000, only the third is listed.
    std::vector<std::string> beaten;
    for (const KeptRun& run : runs_) {
        if (run.figures.goal_id == goal_id && &run != record.best && &run != record.fastest) beaten.push_back(run.name);
    }
    for (const std::string& name : beaten) {
        record_file_remove(name);
        std::erase_if(runs_, [&](const KeptRun& r) { return r.name == name; });
    }
}

std::string today_date() {
    const std::time_t now = std::time(nullptr);
    // The preset value remains if localtime gives null, so the result still has the form is_date
    // accepts.
    char date[16] = "1970-01-01";
    if (const std::tm* t = std::localtime(&now)) std::strftime(date, sizeof date, "%Y-%m-%d", t);
    return date;
}
