// tegularis-board: proves, ranks and serves the game's runs. Its command line also keeps the
// board (hide, unhide, recheck); nothing of that is reachable over HTTP.
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/api.h"
#include "board/proof.h"
#include "board/server.h"
#include "board/postgres_store.h"
#include "board/sqlite_store.h"
#include "version.h"

namespace {

// Turns the command line into Options, opens the one store they name, then either runs a keeper's
// command on it and exits or serves the board until a stop signal. Parsing refuses bad input
// before any storage is opened, and failures come back as an exit status through fail(), with a
// message on standard error. When serving, the store, the API and the server are built in that
// order, each using the one before, and are torn down in reverse. Signals are blocked before the
// store exists, so that order must hold too.
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int GRACE_S = 30;  // SIGTERM: how long the requests in hand may take to finish

const char USAGE[] =
    "usage: tegularis-board [--listen HOST:PORT] [--data DIR | --database URL] [--page DIR] [--rate N]\n"
    "                       [--per-address N]\n"
    "       tegularis-board [--data DIR | --database URL] hide ID | unhide ID | recheck [--hide]\n"
    "       tegularis-board --version | --help\n";

const char HELP[] =
    "\n"
    "Serves the game's board: every run sent to it is proven by replaying it, ranked for its\n"
    "goal, and kept for anyone to watch.\n"
    "  --listen HOST:PORT  where to listen (default 127.0.0.1:8080; port 0 takes a free one)\n"
    "  --data DIR          keep the board in DIR (default $XDG_DATA_HOME/tegularis/board)\n"
    "  --database URL      keep the board in the PostgreSQL database at URL\n"
    "  --page DIR          serve the page's files from DIR at the same address (with the\n"
    "                      compressed copies in DIR-compressed, when there)\n"
    "  --rate N            at most N runs a minute from one address (default 30)\n"
    "  --per-address N     at most N connections at once from one address (default 32)\n"
    "  hide ID, unhide ID  take an entry off the boards, or put it back\n"
    "  recheck [--hide]    prove every stored run again and list those whose figures differ\n";

// Returns the status it is given, so a caller can report and leave in one statement: return
// fail(...).
int fail(const std::string& message, int status = EXIT_FAILED) {
    std::fprintf(stderr, "tegularis-board: %s\n", message.c_str());
    return status;
}

// A relative path in either variable counts as unset, since it would move the board with the
// working directory. An empty result means no folder could be found, which open_store() turns into
// an error.
std::string default_data_folder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/tegularis/board";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.local/share/tegularis/board";
}

struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string data;
    std::string database;
    std::string page;
    int rate = 30;
    int per_address = SERVER_PER_ADDRESS;
    std::vector<std::string> command;
};

// Accepts plain digits only, so "+5", "-1" and " 5" are refused while "0080" reads as 80. At most
// nine digits means at most 999999999, which fits an int, so neither atoll nor the cast can
// overflow. `out` keeps its old value on failure.
bool whole(std::string_view text, long long low, long long high, int& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const long long value = std::atoll(std::string(text).c_str());
    if (value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// HOST:PORT, the host of an IPv6 address in brackets.
bool read_listen(std::string_view text, Options& o) {
    // The last colon parts host from port: "[::1]:8080" gives "[::1]" and "8080". A missing host,
    // as in ":8080", is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = text.substr(0, colon);
    if (host.front() == '[') {
        // Three characters is the least that holds something between the brackets, so "[]" is
        // refused.
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        // Without brackets, "::1:8080" would leave it unclear where the address ends and the port
        // begins.
        return false;
    }
    // The host is stored before the port is checked, so after a false return `o` may be half
    // changed; main() exits in that case.
    o.host = host;
    return whole(text.substr(colon + 1), 0, 65535, o.port);
}

// Opens the storage the options name.
std::unique_ptr<Store> open_store(const Options& o, std::string& error) {
    // Null goes together with a message in `error`. A StoreError thrown while opening ends here,
    // so main() has a single failure to test for.
    try {
        if (!o.database.empty()) return open_postgres_store(o.database);
        const std::string folder = o.data.empty() ? default_data_folder() : o.data;
        if (folder.empty()) {
            error = "no folder for the board: give --data DIR (neither XDG_DATA_HOME nor HOME is set)";
            return nullptr;
        }
        return open_sqlite_store(folder);
    } catch (const StoreError& e) {
        error = e.what();
        return nullptr;
    }
}

// The cores this process may run on (taskset, a cgroup's cpuset), not all the machine's:
// a proof thread for each.
int usable_cores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // The call fails when the kernel's CPU mask is larger than cpu_set_t, as on very large
    // machines; the count of all cores then serves, and 1 when even that is unknown
    // (hardware_concurrency() may give 0).
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) return CPU_COUNT(&cores);
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
}

// `command` must hold at least its name. A StoreError from any step ends the command with
// EXIT_FAILED, and an unknown name falls through to the usage text.
int keep(Store& store, const std::vector<std::string>& command) {
    const std::string& what = command[0];
    try {
        if (what == "hide" || what == "unhide") {
            if (command.size() != 2) return fail(std::string(USAGE), EXIT_USAGE);
            if (!store.set_hidden(command[1], what == "hide")) return fail("there is no entry " + command[1]);
            std::printf("%s %s\n", what == "hide" ? "hidden" : "back on the boards:", command[1].c_str());
            return 0;
        }
        if (what == "recheck") {
            // Checked before any proof runs, so a mistyped flag is refused at once rather than
            // after a long recheck that hides nothing.
            const bool hide = command.size() == 2 && command[1] == "--hide";
            if (command.size() > 2 || (command.size() == 2 && !hide)) return fail(std::string(USAGE), EXIT_USAGE);
            // Ids are gathered during the walk and hidden after it, so the store is not changed
            // while each_entry() is still reading it.
            std::vector<std::string> differing;
            int checked = 0;
            store.each_entry([&](const Entry& e) {
                ++checked;
                const Proof proof = prove_run(e.code);
                // An entry passes only when its replay succeeds and gives equal figures; a run
                // that can no longer be proven counts as differing, and its line shows the reason
                // in place of new figures.
                if (proof.fault == ProofFault::None && proof.figures == e.figures) return;
                const EntryFigures& f = proof.figures;
                if (proof.fault == ProofFault::None) {
                    std::printf("%s %s: goal %d score %d frames %d passes %lld, now goal %d score %d frames %d passes %lld\n",
                                e.id.c_str(), e.name.c_str(), e.figures.goal_id, e.figures.total_score,
                                e.figures.play_frames, static_cast<long long>(e.figures.passes), f.goal_id,
                                f.total_score, f.play_frames, static_cast<long long>(f.passes));
                } else {
                    std::printf("%s %s: goal %d score %d frames %d passes %lld, now %s\n", e.id.c_str(),
                                e.name.c_str(), e.figures.goal_id, e.figures.total_score, e.figures.play_frames,
                                static_cast<long long>(e.figures.passes), proof.reason.c_str());
                }
                differing.push_back(e.id);
            });
            if (hide) {
                for (const std::string& id : differing) store.set_hidden(id, true);
            }
            // The summary goes to standard error, leaving standard output with just the differing
            // entries for a script to read.
            std::fprintf(stderr, "tegularis-board: %d entries proven again, %zu differ%s\n", checked,
                         differing.size(), hide && !differing.empty() ? " (hidden)" : "");
            // Status 1 when anything differs, even if --hide has just hidden it.
            return differing.empty() ? 0 : 1;
        }
    } catch (const StoreError& e) {
        return fail(e.what());
    }
    return fail(std::string(USAGE), EXIT_USAGE);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option given last, without its value, matches no branch below and ends in the usage
        // text.
        const bool has_value = i + 1 < argc;
        // Everything after the command's name belongs to the command, so --data and --database
        // must come before it: "recheck --data d" reaches keep() as three words and is refused.
        if (!o.command.empty()) {
            o.command.emplace_back(arg);
        } else if (arg == "--help") {
            std::printf("%s%s", USAGE, HELP);
            return 0;
        } else if (arg == "--version") {
            std::printf("tegularis-board %s\n", TEGULARIS_VERSION);
            return 0;
        } else if (arg == "--listen" && has_value) {
            if (!read_listen(argv[++i], o)) return fail("--listen takes HOST:PORT, such as 127.0.0.1:8080", EXIT_USAGE);
        } else if (arg == "--data" && has_value) {
            o.data = argv[++i];
        } else if (arg == "--database" && has_value) {
            o.database = argv[++i];
        } else if (arg == "--page" && has_value) {
            o.page = argv[++i];
        } else if (arg == "--rate" && has_value) {
            if (!whole(argv[++i], 1, 1000000, o.rate)) return fail("--rate takes a whole number from 1", EXIT_USAGE);
        } else if (arg == "--per-address" && has_value) {
            if (!whole(argv[++i], 1, SERVER_CONNECTIONS, o.per_address))
                return fail("--per-address takes a whole number from 1 to " + std::to_string(SERVER_CONNECTIONS), EXIT_USAGE);
        } else if (arg == "hide" || arg == "unhide" || arg == "recheck") {
            o.command.emplace_back(arg);
        } else {
            std::fprintf(stderr, "%s", USAGE);
            return EXIT_USAGE;
        }
    }
    if (!o.data.empty() && !o.database.empty()) return fail("give --data or --database, not both", EXIT_USAGE);

    // SIGTERM and SIGINT are waited for on this thread alone: blocked before any thread is
    // made (the store makes some), since every thread inherits the mask and a thread that
    // does not block them would end the board at once in place of a graceful stop.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a connection the other side has closed then fails with EPIPE instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<Store> store = open_store(o, error);
    if (store == nullptr) return fail(error);
    if (!o.command.empty()) {
        pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);  // a command ends at once when told to
        return keep(*store, o.command);
    }

    BoardOptions board;
    // Replaces the default of two proof threads in BoardOptions.
    board.proof_threads = usable_cores();
    board.rate_per_minute = o.rate;
    board.version = TEGULARIS_VERSION;
    {
        // This block ends before `store` does: the server goes first, then the API, whose proofs
        // and writer still use the store while they finish.
        BoardApi api(*store, board);
        ServerOptions server_options;
        server_options.host = o.host;
        server_options.port = o.port;
        server_options.page_folder = o.page;
        server_options.per_address = o.per_address;
        BoardServer server(api, server_options);
        if (!server.start(error)) return fail(error);
        std::printf("listening on %s\n", server.address().c_str());
        // Output to a pipe or file is buffered in full, so without this the line would sit unseen
        // while sigwait() blocks.
        std::fflush(stdout);
        int signal_number = 0;
        // A stop signal that came during start-up stayed pending, being blocked, and is taken here
        // at once.
        sigwait(&stop_signals, &signal_number);
        server.stop(GRACE_S);
    }
    return 0;
}
