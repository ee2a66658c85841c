// The board's benchmarks that need the board's own code, one command each (run.sh runs them):
//   board_bench prove SECONDS THREADS
//       runs proven a second through prove_run, on THREADS threads at once, over the load's runs
//   board_bench fill --data DIR | --database URL ENTRIES
//       puts ENTRIES made-up entries on a fresh board straight through the store, in big batches
//   board_bench pace HOST PORT RATE SECONDS CONNECTIONS
//       submits the load's runs at RATE a second, each timed from when it was due
// The load's runs: every route with 16 passes in front on the title menu, each pass idle or
// holding Left (which the title menu ignores), so that run n is route n % 20 with the bits of
// n / 20 in front: distinct runs of the route's own figures, 16 passes longer. submit.lua
// makes the same runs for wrk.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/names.h"
#include "board/postgres_store.h"
#include "board/proof.h"
#include "board/sqlite_store.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each pass holds one bit of the run number, so 16 passes give 65,536 different prefixes for each
// route.
constexpr int PREFIX_PASSES = 16;
// With 20 routes this is 20 * 65,536 = 1,310,720 runs. The 1ll makes the shift and the product 64
// bits wide. It is a multiple of the route count, so wrapping a run number by it keeps the same
// route.
constexpr long long DISTINCT_RUNS = BOARD_GOAL_COUNT * (1ll << PREFIX_PASSES);

// Gives back 1 so that a command can end with "return fail(...)" and have that become the exit
// status through main.
int fail(const std::string& message) {
    std::fprintf(stderr, "board_bench: %s\n", message.c_str());
    return 1;
}

// The routes without their comment lines.
std::vector<std::string> read_routes() {
    // Routes are pushed in goal order, so the index is the goal number; load_run, prove and fill
    // all index by it.
    std::vector<std::string> routes;
    for (int goal = 0; goal < BOARD_GOAL_COUNT; ++goal) {
        char path[512];
        std::snprintf(path, sizeof path, "%s/goal-%02d.txt", ROUTES_DIR, goal);
        std::ifstream file(path);
        std::string text;
        // getline drops the line end and the loop puts it back, so the text ends in a newline even
        // when the file does not, and a prefix or another line can be joined to it directly.
        for (std::string line; std::getline(file, line);)
            if (!line.empty() && line[0] != '#') text += line + "\n";
        routes.push_back(text);
    }
    return routes;
}

// Run 45, for example, is route 45 % 20 = 5 with bits 45 / 20 = 2 in front: an idle pass, then
// Left, then 14 idle passes.
std::string load_run(const std::vector<std::string>& routes, long long n) {
    const long long bits = n / BOARD_GOAL_COUNT;
    std::string text;
    // The shift binds before the &, so the lowest bit becomes the first pass. Bits from the 17th
    // up are not read, so n and n + DISTINCT_RUNS give the same text.
    for (int pass = 0; pass < PREFIX_PASSES; ++pass) text += (bits >> pass & 1) != 0 ? "left\n" : ".\n";
    return text + routes[static_cast<std::size_t>(n % BOARD_GOAL_COUNT)];
}

// The player of run n: one of 1000, each with its own key (as submit.lua names them).
std::string load_body(const std::vector<std::string>& routes, long long n) {
    // 1000 is a multiple of the 20 routes, so a player's runs are all of one route: player 45
    // sends runs 45, 1045, 2045 and so on, each of them route 5.
    const int player = static_cast<int>(n % 1000);
    char key[40];
    // Zero-padded to 32 hex digits, the shortest key the API takes; player 45 gets a key ending in
    // be4c002d. The buffer has room for the digits and the closing null.
    std::snprintf(key, sizeof key, "%032x", 0xbe4c0000 + player);
    return nlohmann::json{{"run", load_run(routes, n)}, {"name", "runner " + std::to_string(player)}, {"key", key}}.dump();
}

// Sorts the caller's vector in place, and pace counts on that when it reads the last element as
// the maximum. An empty vector gives 0.
double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // The index is p times the size, cut to a whole number: of 50 values, p = 0.99 takes index 49
    // and p = 0.50 index 25. The min keeps p = 1.0 from stepping past the end.
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

// Proves the bare routes first, untimed, then lets the threads draw run numbers from one counter
// and compare each proof with the figures expected for its route.
int prove(double seconds, int threads) {
    const std::vector<std::string> routes = read_routes();
    // Each route's figures as the route itself gives them: the load's runs must give the same.
    std::vector<EntryFigures> expected;
    for (const std::string& route : routes) {
        const Proof proof = prove_run(route);
        if (proof.fault != ProofFault::None) return fail("a route does not prove: " + proof.reason);
        expected.push_back(proof.figures);
    }
    std::atomic<long long> next{0};
    std::atomic<bool> wrong{false};
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            // The clock is read only between runs, so a proof begun just before the deadline is
            // finished and counted. The rate is therefore taken over the time measured after the
            // join, not over SECONDS.
            while (Clock::now() < until) {
                const long long n = next.fetch_add(1);
                const Proof proof = prove_run(load_run(routes, n % DISTINCT_RUNS));
                // n itself can be used here although the run was wrapped, because DISTINCT_RUNS is
                // a multiple of the route count.
                EntryFigures want = expected[static_cast<std::size_t>(n % BOARD_GOAL_COUNT)];
                // The title menu ignores the prefix, so the pass count is the one figure that may
                // differ from the route's.
                want.passes += PREFIX_PASSES;
                // Workers only ever set the flag to true, so the order of their writes does not
                // matter; it is read after the join.
                if (proof.fault != ProofFault::None || proof.figures != want) wrong = true;
            }
        });
    }
    for (std::thread& t : workers) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (wrong) return fail("a load run proved to other figures than its route's");
    std::printf("proof alone, %d thread%s: %lld runs in %.2f s, %.0f runs a second\n", threads, threads == 1 ? "" : "s",
                next.load(), elapsed, static_cast<double>(next.load()) / elapsed);
    return 0;
}

// ENTRIES entries by ENTRIES / 5 players, each on 5 goals, with made-up figures and the
// route's code of that goal (the board's reads never prove them).
int fill(const std::string& option, const std::string& where, long long count) {
    std::unique_ptr<Store> store;
    try {
        store = option == "--database" ? open_postgres_store(where) : open_sqlite_store(where);
    } catch (const StoreError& e) {
        return fail(e.what());
    }
    const std::vector<std::string> routes = read_routes();
    std::vector<std::string> codes;
    for (const std::string& route : routes) codes.push_back(prove_run(route).code);
    // At least one player, so that the remainder and division by players below are defined for
    // fewer than 5 entries.
    const long long players = std::max(1ll, count / 5);
    std::vector<PlayerName> names(static_cast<std::size_t>(players));
    for (long long p = 0; p < players; ++p) {
        // Names go through the same reader as submitted ones, which fills the shown name and both
        // keys the entries carry. It is done before the clock starts, so it is not part of the
        // printed time.
        if (read_name("player " + std::to_string(p), names[static_cast<std::size_t>(p)]) != NameFault::None)
            return fail("a made-up name is refused");
    }
    const auto start = Clock::now();
    std::int64_t created = 1'700'000'000'000'000;
    std::vector<NewEntry> batch;
    for (long long i = 0; i < count; ++i) {
        const long long p = i % players;
        // Each further round over the players moves a player on by 3 goals. With 100 entries and
        // 20 players, entry 47 is player 7 in round 2: goal (7 + 6) % 20 = 13. As 3 and 20 share
        // no factor, a player's goals do not repeat within 20 rounds.
        const int goal = static_cast<int>((p + (i / players) * 3) % BOARD_GOAL_COUNT);
        const PlayerName& name = names[static_cast<std::size_t>(p)];
        NewEntry e;
        // The hash depends only on the entry's number, so entries differ within one fill but are
        // the same from one fill to the next. The id is its first 16 digits, as BoardApi::submit
        // makes it.
        e.run_hash = sha256_hex("made-up entry " + std::to_string(i));
        e.id = e.run_hash.substr(0, 16);
        e.code = codes[static_cast<std::size_t>(goal)];
        // Unsigned multiplication wraps at 32 bits, which scatters neighbouring entries while
        // giving the same figures on every fill.
        const unsigned mix = static_cast<unsigned>(i) * 2654435761u;
        // The fourth and the last figure share mix % 20000, so the last is always 100 above the
        // fourth: a remainder of 500 gives 3500 and 3600.
        e.figures = {goal, 1000, static_cast<int>(mix % 4), static_cast<int>(3000 + mix % 20000),
                     static_cast<int>(mix % 100000), static_cast<std::int64_t>(3100 + mix % 20000)};
        e.name = name.shown;
        e.name_key = name.same_key;
        e.look_key = name.look_key;
        // Made from the player and not the entry, so that all entries under one name carry one
        // key.
        e.key_hash = sha256_hex("key " + std::to_string(p));
        e.version = "fill";
        // One microsecond apart, so no two entries share a creation time.
        e.created_us = ++created;
        batch.push_back(std::move(e));
        // The second condition sends the last, shorter batch: 4500 entries go as 2000, 2000 and
        // 500.
        if (batch.size() == 2000 || i + 1 == count) {
            try {
                for (const AddResult& r : store->add_entries(batch))
                    if (r.outcome != AddOutcome::Added) return fail("a made-up entry was not added");
            } catch (const StoreError& e) {
                return fail(e.what());
            }
            batch.clear();
        }
    }
    std::printf("filled the board with %lld entries by %lld players in %.1f s (straight through the store)\n", count,
                players, std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

// One keep-alive connection to the board.
class Connection {
public:
    // Does not throw: a failed connect leaves fd_ at -1, which open() reports and which keeps the
    // destructor from closing the descriptor again.
    Connection(const std::string& host, int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        // Takes a numeric IPv4 address only; host names are not looked up.
        inet_pton(AF_INET, host.c_str(), &to.sin_addr);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(fd_);
            fd_ = -1;
        }
        // Without this, the kernel may hold back a small last piece of a request until earlier
        // data is acknowledged, and that wait would show up in the latencies.
        const int one = 1;
        if (fd_ >= 0) setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Connection() {
        if (fd_ >= 0) close(fd_);
    }
    bool open() const { return fd_ >= 0; }
    // The status of the answer to `request`, 0 when the connection failed.
    int ask(const std::string& request) {
        // send may take only part of the request, so it goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a signal that would end
        // the process.
        for (std::size_t sent = 0; sent < request.size();) {
            const ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return 0;
            sent += static_cast<std::size_t>(n);
        }
        std::string got;
        std::size_t end = std::string::npos;
        char buffer[16384];
        // Reads to the blank line that ends the head; got may by then already hold some of the
        // body.
        while ((end = got.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        // In "HTTP/1.1 201 Created" the status starts at index 9.
        const int status = got.size() > 12 ? std::atoi(got.c_str() + 9) : 0;
        std::size_t length = 0;
        std::string head = got.substr(0, end);
        // Header names may come in any case. Lowering changes no lengths, and the search text
        // begins with a line end so that it matches only at the start of a header; 17 is its
        // length.
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::size_t at = head.find("\r\ncontent-length:");
        if (at != std::string::npos) length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
        // The body is read to its end so that its rest is not taken for the start of the next
        // answer on this connection. With the head ending at 150 and a length of 40, 194 bytes are
        // needed.
        while (got.size() < end + 4 + length) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return status;
    }

private:
    int fd_ = -1;
};

// Run n is due at start + n / rate; its time runs from then, so a late start counts.
int pace(const std::string& host, int port, double rate, double seconds, int connections) {
    const std::vector<std::string> routes = read_routes();
    const long long total = static_cast<long long>(rate * seconds);
    std::atomic<long long> next{0};
    std::mutex mutex;
    std::vector<double> latencies_ms;
    std::map<int, long long> statuses;
    // A start 100 ms ahead gives the threads time to connect before the first run is due.
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    std::vector<std::thread> clients;
    for (int c = 0; c < connections; ++c) {
        clients.emplace_back([&] {
            Connection connection(host, port);
            std::vector<double> mine;
            std::map<int, long long> my_statuses;
            // The connection is tested first, so a thread that could not connect takes no run
            // number and leaves the runs to the others.
            for (long long n; connection.open() && (n = next.fetch_add(1)) < total;) {
                const std::string body = load_body(routes, n);
                const std::string request = "POST /api/runs HTTP/1.1\r\nHost: " + host +
                                            "\r\nContent-Type: application/json\r\nContent-Length: " +
                                            std::to_string(body.size()) + "\r\n\r\n" + body;
                // At 200 a second, run 300 is due 1.5 s after the start; answered at 1.52 s it
                // counts 20 ms, even if its connection was busy until 1.51 s. The request is built
                // before the sleep, so a thread that is on time does not count that work.
                const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(static_cast<double>(n) / rate));
                std::this_thread::sleep_until(due);
                const int status = connection.ask(request);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                ++my_statuses[status];
                // A failed exchange is counted under status 0 and ends this thread; its run is not
                // sent again, and the other connections take the remaining ones.
                if (status == 0) break;
            }
            // Each thread gathers its own results and merges them once at its end, so the lock is
            // never waited for between requests.
            std::lock_guard lock(mutex);
            latencies_ms.insert(latencies_ms.end(), mine.begin(), mine.end());
            for (const auto& [status, count] : my_statuses) statuses[status] += count;
        });
    }
    for (std::thread& t : clients) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::ostringstream answers;
    for (const auto& [status, count] : statuses) answers << " " << count << "x" << status;
    const long long sent = static_cast<long long>(latencies_ms.size());
    const double p50 = percentile(latencies_ms, 0.50);
    const double p99 = percentile(latencies_ms, 0.99);
    std::printf("paced at %.0f runs a second for %.0f s over %d connections: %lld sent in %.1f s, answers%s; "
                "p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                rate, seconds, connections, sent, elapsed, answers.str().c_str(), p50, p99,
                latencies_ms.empty() ? 0.0 : latencies_ms.back());
    // Passes only when every run was sent and each was answered 201. A run already on the board is
    // answered 200 and fails the command, so it needs a board without the load's runs.
    return sent == total && statuses.size() == 1 && statuses.count(201) == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "prove") return prove(std::atof(args[1].c_str()), std::atoi(args[2].c_str()));
    if (args.size() == 4 && args[0] == "fill" && (args[1] == "--data" || args[1] == "--database"))
        return fill(args[1], args[2], std::atoll(args[3].c_str()));
    if (args.size() == 6 && args[0] == "pace")
        return pace(args[1], std::atoi(args[2].c_str()), std::atof(args[3].c_str()), std::atof(args[4].c_str()),
                    std::atoi(args[5].c_str()));
    std::fprintf(stderr,
                 "usage: board_bench prove SECONDS THREADS\n"
                 "       board_bench fill --data DIR | --database URL ENTRIES\n"
                 "       board_bench pace HOST PORT RATE SECONDS CONNECTIONS\n");
    // 2 marks a wrong command line, apart from the 1 of a benchmark that failed.
    return 2;
}
