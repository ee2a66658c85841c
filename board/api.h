// The board's API, apart from the HTTP library: the routes, the submissions' checks, the
// answers in JSON and their sentences in the asker's language. The server hands it each
// request whole; the tests and the fuzzers call it directly.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "board/intake.h"
#include "board/store.h"

constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;
constexpr int PAGE_DEFAULT_LIMIT = 20;
constexpr int PAGE_MAX_LIMIT = 100;
constexpr int RETRY_AFTER_BUSY_S = 5;  // the queue full or the database away

enum class Language { English, Japanese };
// The language an Accept-Language header prefers of the two the board speaks.
Language language_of(std::string_view accept_language);

struct Reply {
    int status = 200;
    std::string body;  // JSON
    int retry_after = 0;  // seconds; 0 = no Retry-After
    std::string allow;    // 405: the methods the path takes
};

struct BoardOptions {
    int proof_threads = 2;
    std::size_t proof_queue = 256;
    int rate_per_minute = 30;
    std::string version;  // the game's, recorded with each entry
    // Where the operator's lines go (the database gone and back, a damaged database); by
    // default standard error. Never a word of the asker.
    std::function<void(const std::string& line)> log;
};

// Reads a query parameter by name: null when absent.
using QueryLookup = std::function<const char*(const char* name)>;

class BoardApi {
public:
    BoardApi(Store& store, BoardOptions options);
    ~BoardApi();

    // Every request but a POST to /api/runs: the reads, and the 404 and 405 of every path
    // under /api/.
    Reply answer(std::string_view method, std::string_view path, const QueryLookup& query, Language language);

    // A POST to /api/runs, its body whole. `done` is called exactly once: at once on this
    // thread for a refusal that needs no proof, else later on a proof or the writer's thread.
    // `address` is only counted in memory for --rate.
    void submit(std::string_view body, Language language, const std::string& address, std::function<void(Reply)> done);

    // Whether `path` is the API's (the rest is the page's).
    static bool is_api_path(std::string_view path);

private:
    bool over_rate(const std::string& address);
    // A store call failed: 503 while the database is away (one line to the operator when it
    // goes), 500 when it is damaged (a line for each new fault, at most one a minute).
    Reply store_failed(const StoreError& error, Language language);
    // A store call succeeded: one line to the operator when the database is back.
    void store_sound();
    void tell_operator(const std::string& line);

    Store& store_;
    BoardOptions options_;
    std::mutex rate_mutex_;
    std::int64_t rate_minute_ = 0;
    std::unordered_map<std::string, int> rate_counts_;  // this minute's submissions, by address
    std::atomic<bool> store_away_{false};
    std::mutex fault_mutex_;
    std::string last_fault_;
    std::int64_t last_fault_minute_ = 0;
    // The answers last given for board pages (goal, order, offset, limit), each with the
    // page it was made from: a page the store gives again unchanged is answered with the
    // same text, not written out anew.
    std::mutex answers_mutex_;
    std::map<std::tuple<int, BoardOrder, int, int>, std::pair<BoardPage, std::string>> page_answers_;
    std::unique_ptr<EntryWriter> writer_;
    std::unique_ptr<ProofPool> proofs_;  // after the writer: stopped first
};
