// tegularis-replay: runs the game headless from an input script and prints the state
// after every pass as one JSON object per line. Bad input stops it before anything runs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "replay/replay_run.h"
#include "replay/script.h"
#include "replay/settings.h"
#include "shell/game_state.h"

namespace {

constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_WRITE_FAILED = 1;

const char USAGE[] = "usage: tegularis-replay [--draw] [--quiet] [--set NAME=VALUE]... SCRIPT";

int fail(const std::string& message) {
    std::fprintf(stderr, "tegularis-replay: %s\n", message.c_str());
    return EXIT_BAD_INPUT;
}

}  // namespace

int main(int argc, char** argv) {
    ReplayOptions options;
    std::vector<std::string_view> settings;
    std::string script_path;
    bool have_script = false;
    bool options_done = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "--draw") {
            options.draw = true;
        } else if (!options_done && arg == "--quiet") {
            options.quiet = true;
        } else if (!options_done && arg == "--set") {
            if (i + 1 == argc) return fail(concat("--set needs NAME=VALUE; ", USAGE));
            settings.push_back(argv[++i]);
        } else if (!options_done && (arg == "--help" || arg == "-h")) {
            std::printf("%s\n", USAGE);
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

    for (std::string_view setting : settings) {
        std::string name;
        std::string message;
        if (!apply_setting(setting, game, name, message)) return fail(concat("--set ", name, ": ", message));
    }

    std::string text;
    Script script;
    ScriptError error;
    if (!read_script_file(script_path, text, error) || !parse_script(text, script, error)) {
        return fail(concat(printable(script_path), ":", std::to_string(error.line), ": ", error.message));
    }
    text = std::string();

    static char out_buffer[1 << 16];
    std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    int write_error = 0;  // errno of the first failed write
    ReplayDriver driver(script, options, [&write_error](std::string_view line) {
        if (write_error != 0) return;
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fputc('\n', stdout) == EOF) {
            write_error = errno != 0 ? errno : EIO;
        }
    });
    const int status = run_replay(driver, options);
    if (std::fflush(stdout) != 0 && write_error == 0) write_error = errno != 0 ? errno : EIO;
    if (write_error != 0) {
        std::fprintf(stderr, "tegularis-replay: cannot write the trace: %s\n", std::strerror(write_error));
        return EXIT_WRITE_FAILED;
    }
    return status;
}
