// tegularis-replay: runs the game headless from an input script and prints the state
// after every pass as one JSON object per line. Bad input stops it before anything runs.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifndef REPLAY_WITHOUT_SHOTS
#include "sdl/sdl_draw_shot.h"
#endif
#include "replay/replay_run.h"
#include "replay/settings.h"
#include "session/run_code.h"
#include "session/script.h"
#include "state/game_state.h"
#include "texts/texts.h"
#include "version.h"

namespace {

// Status for anything refused before the game starts: an option, a setting, the script. fail()
// returns it, so a caller can tell refused input from a run that took place.
constexpr int EXIT_BAD_INPUT = 2;
// Covers output that did not come about: a trace or code that could not be written, a picture that
// failed, or a picture whose pass was never presented.
constexpr int EXIT_WRITE_FAILED = 1;

// Has no line end, because it is also the tail of one-line error messages; --help adds the line
// end itself.
const char USAGE[] =
    "usage: tegularis-replay [--draw] [--quiet] [--lang ja|en] [--controls keys|pad|touch] [--set NAME=VALUE]... "
    "[--shot PASS:FILE.png]... SCRIPT";

const char HELP[] =
    "       tegularis-replay --link SCRIPT\n"
    "       tegularis-replay --version | --help\n"
    "\n"
    "Plays the game without a window from the input script SCRIPT (- for standard input),\n"
    "one pass of the main loop per line, and prints the game state after every pass as one\n"
    "JSON object per line. SCRIPT may also be a run code (tgr1:...) or a whole link to one.\n"
    "  --link                print the run code of SCRIPT on one line, and run nothing\n"
    "  --draw                every line also carries the pass's drawing calls\n"
    "  --quiet               print only the line of the last pass\n"
    "  --lang ja|en          draw the texts in that language (default ja, the game's own)\n"
    "  --controls keys|pad|touch\n"
    "                        the texts name the keyboard's keys (the default), the pad's\n"
    "                        buttons or the page's touch buttons\n"
    "  --set NAME=VALUE      set a variable of the game state before the first pass\n"
    "  --shot PASS:FILE.png  write the picture the window shows after pass PASS\n"
    "  --                    end of the options\n";

// Returns the exit status so that main can report and leave in one statement. The message comes
// without a line end.
int fail(const std::string& message) {
    std::fprintf(stderr, "tegularis-replay: %s\n", message.c_str());
    return EXIT_BAD_INPUT;
}

// --shot PASS:FILE.png: the picture the window would show after that pass.
struct Shot {
    // Passes count from 1, as in the trace, so parse_shot refuses 0.
    std::uint64_t pass = 0;
    std::string file;
    // Set by on_present; main looks for shots still false once the run is over.
    bool taken = false;
};

// Splits at the first colon, so the file name may hold more of them: "12:a:b.png" is pass 12 and
// file "a:b.png". On false, `shot` may be partly filled and must be dropped.
bool parse_shot(std::string_view arg, Shot& shot) {
    const std::size_t colon = arg.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == arg.size()) return false;
    const char* end = arg.data() + colon;
    const auto [stop, ec] = std::from_chars(arg.data(), end, shot.pass);
    shot.file = std::string(arg.substr(colon + 1));
    // Requiring the number to stop at the colon refuses "12x:a.png"; a sign or a number too large
    // for 64 bits fails as well.
    return ec == std::errc() && stop == end && shot.pass >= 1;
}

// Writes the pictures of the chosen passes as those passes present their frames.
class ShotDriver : public ReplayDriver {
public:
    // Keeps a reference to the caller's shots: the vector must outlive the driver, and main reads
    // the `taken` flags from it afterwards.
    ShotDriver(std::vector<Shot>& shots, const Script& script, ReplayOptions options, TraceSink sink)
        : ReplayDriver(script, options, std::move(sink)), shots_(shots) {}

    bool next_pass(HeadlessInput& input) override {
        // The run records drawing calls only for --draw; the pictures need them too.
        if (!shots_.empty()) headless_record_draws(true);
        // Recording is switched on here, in each pass, and not in the constructor, because
        // run_replay sets it to options.draw after the driver is built. The trace still leaves the
        // calls out without --draw, since print() checks the option itself.
        return ReplayDriver::next_pass(input);
    }
    void on_present() override {
        ReplayDriver::on_present();
        for (Shot& shot : shots_) {
            // After a failure the remaining pictures are skipped, so `error` keeps the first
            // message. Two shots may name the same pass; both are written.
            if (shot.pass != pass() || !error.empty()) continue;
#ifndef REPLAY_WITHOUT_SHOTS
            shot.taken = write_frame_png(headless_draws(), shot.file, error);
#endif
        }
    }

    std::string error;  // the first picture that could not be written

private:
    std::vector<Shot>& shots_;
};

}  // namespace

int main(int argc, char** argv) {
    ReplayOptions options;
    // Views into argv, which lasts as long as main; they are applied only after the whole command
    // line has been accepted.
    std::vector<std::string_view> settings;
    std::vector<Shot> shots;
    std::string script_path;
    // Kept apart from script_path because an empty argument also counts as a SCRIPT.
    bool have_script = false;
    bool options_done = false;
    bool link = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "--draw") {
            options.draw = true;
        } else if (!options_done && arg == "--link") {
            link = true;
        } else if (!options_done && arg == "--quiet") {
            options.quiet = true;
        } else if (!options_done && arg == "--lang") {
            if (i + 1 == argc) return fail(concat("--lang needs a language; ", USAGE));
            const std::string_view code = argv[++i];
            if (!set_text_language(code)) {
                return fail(concat("--lang ", printable(code), ": no such language (the languages are ",
                                   language_names(), ")"));
            }
        } else if (!options_done && arg == "--controls") {
            if (i + 1 == argc) return fail(concat("--controls needs keys, pad or touch; ", USAGE));
            const std::string_view device = argv[++i];
            if (device == "keys") {
                set_prompt_device(PromptDevice::Keyboard);
            } else if (device == "pad") {
                set_prompt_device(PromptDevice::Pad);
            } else if (device == "touch") {
                set_prompt_device(PromptDevice::Touch);
            } else {
                return fail(concat("--controls ", printable(device), ": no such device (keys, pad or touch)"));
            }
        } else if (!options_done && arg == "--set") {
            if (i + 1 == argc) return fail(concat("--set needs NAME=VALUE; ", USAGE));
            settings.push_back(argv[++i]);
        } else if (!options_done && arg == "--shot") {
#ifdef REPLAY_WITHOUT_SHOTS
            // The build for node has no font and no PNG writer: pictures come from Linux.
            return fail(concat("--shot: this build draws no pictures; ", USAGE));
#endif
            Shot shot;
            if (i + 1 == argc || !parse_shot(argv[i + 1], shot)) return fail(concat("--shot needs PASS:FILE.png; ", USAGE));
            ++i;
            shots.push_back(std::move(shot));
        } else if (!options_done && (arg == "--help" || arg == "-h")) {
            // Acts as soon as it is reached: a bad option before it has already failed, and
            // whatever follows it is not looked at.
            std::printf("%s\n%s", USAGE, HELP);
            return 0;
        } else if (!options_done && arg == "--version") {
            std::printf("tegularis-replay %s\n", TEGULARIS_VERSION);
            // The size test lets a lone "-" through as the SCRIPT that means standard input.
            return 0;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            return fail(concat("unknown option '", printable(arg), "'; ", USAGE));
        } else if (have_script) {
            return fail(concat("only one SCRIPT may be given; ", USAGE));
        } else {
            script_path = std::string(arg);
            have_script = true;
        }
    }
    if (!have_script) return fail(concat("no SCRIPT given; ", USAGE));
    // Applied in command-line order to the global `game`, so the later of two settings of one name
    // stands: jump_count=1 and then jump_count=2 leaves 2.
    for (std::string_view setting : settings) {
        std::string name;
        std::string message;
        if (!apply_setting(setting, game, name, message)) return fail(concat("--set ", name, ": ", message));
    }

    Script script;
    std::string error;
    if (!read_run_argument(script_path, script, error)) return fail(error);
    if (link) {
        if (options.draw || options.quiet || !settings.empty() || !shots.empty())
            return fail("--link prints the run's code and plays nothing: it takes SCRIPT alone");
        const std::string code = run_code(script, &error);
        if (code.empty()) return fail(concat(printable(script_path), ": ", error));
        // The flush brings a failed write to light here, while it can still change the exit
        // status.
        if (std::printf("%s\n", code.c_str()) < 0 || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "tegularis-replay: cannot write the code: %s\n", std::strerror(errno));
            return EXIT_WRITE_FAILED;
        }
        return 0;
    }

    // Static because stdout goes on using the buffer until it is closed, after main has returned.
    // It must be installed before the first output to stdout; the paths that print earlier have
    // all returned by now.
    static char out_buffer[1 << 16];
    std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    int write_error = 0;  // errno of the first failed write
    ShotDriver driver(shots, script, options, [&write_error](std::string_view line) {
        // After the first failed write the lines are dropped, but the game still runs to its end.
        if (write_error != 0) return;
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fputc('\n', stdout) == EOF) {
            // A non-zero value marks the failure, so EIO stands in when errno was left at 0.
            write_error = errno != 0 ? errno : EIO;
        }
    });
    const int status = run_replay(driver, options);
    // The last part of the trace may still be in the buffer, so only this flush shows whether it
    // went out. An earlier error is kept.
    if (std::fflush(stdout) != 0 && write_error == 0) write_error = errno != 0 ? errno : EIO;
    if (write_error != 0) {
        std::fprintf(stderr, "tegularis-replay: cannot write the trace: %s\n", std::strerror(write_error));
        return EXIT_WRITE_FAILED;
    }
    if (!driver.error.empty()) {
        std::fprintf(stderr, "tegularis-replay: --shot: %s\n", driver.error.c_str());
        return EXIT_WRITE_FAILED;
    }
    // A shot for pass 500 of a run that ended at pass 300 is caught here. A last pass that was
    // never presented still gets its trace line from finish(), but no picture.
    for (const Shot& shot : shots) {
        if (!shot.taken) {
            std::fprintf(stderr, "tegularis-replay: --shot %llu: the run presented no such pass\n",
                         static_cast<unsigned long long>(shot.pass));
            return EXIT_WRITE_FAILED;
        }
    }
    return status;
}
