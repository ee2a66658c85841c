// The API over a store that fails on demand: the proof queue full (503 with Retry-After), the
// database gone and back (503, and one line each way to the operator), and a damaged database
// (the board's own failure: 500 with a sentence, and said on the operator's side).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "board/api.h"
#include "board/sqlite_store.h"
#include "scratch_dir.h"

namespace {

const std::string KEY = "0123456789abcdef0123456789abcdef";
const std::string ADDRESS = "\x7f\x00\x00\x01";  // as the server hands it: the raw bytes

enum class Mode { Sound, Away, Damaged, Unflushed };

// A real SQLite board that fails every call while told to, as a database does.
class FailingStore : public Store {
public:
    explicit FailingStore(const std::string& folder) : store_(open_sqlite_store(folder)) {}
    std::atomic<Mode> mode{Mode::Sound};

    std::vector<AddResult> add_entries(const std::vector<NewEntry>& batch) override { return check(), store_->add_entries(batch); }
    void make_durable() override {
        check();
        if (mode == Mode::Unflushed) throw StoreError("the board's log could not be flushed: Input/output error", true);
        store_->make_durable();
    }
    Ranks ranks(const Entry& entry) override { return check(), store_->ranks(entry); }
    BoardPage board(int goal_id, BoardOrder order, int offset, int limit) override {
        return check(), store_->board(goal_id, order, offset, limit);
    }
    std::vector<GoalSummary> goals() override { return check(), store_->goals(); }
    std::optional<Entry> entry(const std::string& id) override { return check(), store_->entry(id); }
    std::optional<std::vector<Entry>> player_bests(const std::string& name_key, const std::string& look_key) override {
        return check(), store_->player_bests(name_key, look_key);
    }
    bool set_hidden(const std::string& id, bool hidden) override { return check(), store_->set_hidden(id, hidden); }
    void each_entry(const std::function<void(const Entry&)>& visit) override { check(), store_->each_entry(visit); }
    int schema_version() override { return check(), store_->schema_version(); }

private:
    void check() const {
        if (mode == Mode::Away) throw StoreError("the board's database cannot be reached (connection refused)", true);
        if (mode == Mode::Damaged)
            throw StoreError("the board's database failed a query: database disk image is malformed", false);
    }
    std::unique_ptr<Store> store_;
};

std::string body_of(const std::string& run, const std::string& name) {
    return nlohmann::json{{"run", run}, {"name", name}, {"key", KEY}}.dump();
}

Reply submitted(BoardApi& api, const std::string& body) {
    std::promise<Reply> reply;
    api.submit(body, Language::English, ADDRESS, [&](Reply r) { reply.set_value(std::move(r)); });
    return reply.get_future().get();
}

std::string error_of(const Reply& reply) { return nlohmann::json::parse(reply.body).value("error", ""); }

class BoardApiOverAStore : public ::testing::Test {
protected:
    BoardApiOverAStore() : store_(dir_.path("board")) {}
    BoardOptions options(int threads, std::size_t queue) {
        BoardOptions o;
        o.proof_threads = threads;
        o.proof_queue = queue;
        o.rate_per_minute = 1000;
        o.version = "test";
        o.log = [this](const std::string& line) {
            std::lock_guard lock(log_mutex_);
            log_.push_back(line);
        };
        return o;
    }
    std::vector<std::string> log() {
        std::lock_guard lock(log_mutex_);
        return log_;
    }
    Reply read(BoardApi& api, const std::string& path) {
        return api.answer("GET", path, [](const char*) { return nullptr; }, Language::English);
    }

    ScratchDir dir_;
    FailingStore store_;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

TEST_F(BoardApiOverAStore, AFullProofQueueIsBusyWithRetryAfter) {
    // One thread and room for one waiting proof; each run takes an hour of passes to prove.
    BoardApi api(store_, options(1, 1));
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<Reply> replies;
    std::vector<bool> at_once;    // answered before submit returned
    std::atomic<int> in_submit{-1};  // the submission whose submit() has not returned
    for (int i = 0; i < 3; ++i) {
        in_submit = i;
        api.submit(body_of("216000 right", "ada"), Language::English, ADDRESS, [&, i](Reply r) {
            std::lock_guard lock(mutex);
            at_once.push_back(in_submit.load() == i);
            replies.push_back(std::move(r));
            answered.notify_all();
        });
        in_submit = -1;
    }
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return replies.size() == 3; });
    int busy = 0;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (replies[i].status == 503) {
            ++busy;
            EXPECT_TRUE(at_once[i]) << "a full queue is answered at once, on the asker's thread";
            EXPECT_EQ(replies[i].retry_after, RETRY_AFTER_BUSY_S);
            EXPECT_EQ(error_of(replies[i]), "The board is busy; send the run again shortly.");
        } else {
            EXPECT_EQ(replies[i].status, 422) << replies[i].body;
        }
    }
    // The first is proven whatever happens; the second waits or, taken too soon, is refused.
    EXPECT_GE(busy, 1);
    EXPECT_LE(busy, 2);
    EXPECT_TRUE(log().empty());  // a busy board is not the operator's news
}

TEST_F(BoardApiOverAStore, TheOperatorHearsOnceWhenTheDatabaseGoesAndOnceWhenItIsBack) {
    BoardApi api(store_, options(2, 16));
    const std::string route = read_file(std::string(ROUTES_DIR) + "/goal-03.txt");
    store_.mode = Mode::Away;
    for (int i = 0; i < 3; ++i) {
        const Reply reply = read(api, "/api/goals/3");
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.retry_after, RETRY_AFTER_BUSY_S);
    }
    const Reply kept_back = submitted(api, body_of(route, "ada"));
    EXPECT_EQ(kept_back.status, 503);
    EXPECT_EQ(kept_back.retry_after, RETRY_AFTER_BUSY_S);
    EXPECT_EQ(error_of(kept_back), "The board's database cannot be reached; send the run again shortly.");
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0], "the board's database cannot be reached (connection refused); answering 503 until it is back");

    read(api, "/api/nothing");  // no call to the store: says nothing of it
    EXPECT_EQ(log().size(), 1u);
    store_.mode = Mode::Sound;
    EXPECT_EQ(submitted(api, body_of(route, "ada")).status, 201);  // the client sent it again
    EXPECT_EQ(read(api, "/api/goals/3").status, 200);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[1], "the board's database is back");

    store_.mode = Mode::Away;
    read(api, "/api/goals");
    store_.mode = Mode::Sound;
    read(api, "/api/goals");
    EXPECT_EQ(log().size(), 4u);  // gone and back again: two more lines
    for (const std::string& line : log()) {
        EXPECT_EQ(line.find(ADDRESS), std::string::npos);
        EXPECT_EQ(line.find("ada"), std::string::npos);
    }
}

TEST_F(BoardApiOverAStore, ACommitNotOnDiskIsNotAcknowledged) {
    BoardApi api(store_, options(2, 16));
    const std::string route = read_file(std::string(ROUTES_DIR) + "/goal-07.txt");
    store_.mode = Mode::Unflushed;
    const Reply unsure = submitted(api, body_of(route, "ada"));
    EXPECT_EQ(unsure.status, 503) << unsure.body;
    EXPECT_EQ(unsure.retry_after, RETRY_AFTER_BUSY_S);
    store_.mode = Mode::Sound;
    const Reply again = submitted(api, body_of(route, "ada"));  // as the client sends it again
    EXPECT_EQ(again.status, 200) << again.body;                  // committed all along
}

TEST_F(BoardApiOverAStore, ADamagedDatabaseIsTheBoardsFailureNotTheAskers) {
    BoardApi api(store_, options(2, 16));
    const std::string route = read_file(std::string(ROUTES_DIR) + "/goal-05.txt");
    store_.mode = Mode::Damaged;
    const std::string sentence = "The board's database failed; the fault is the board's, not the request's.";
    for (const char* path : {"/api/goals", "/api/goals/5", "/api/runs/0123456789abcdef", "/api/players/ada"}) {
        const Reply reply = read(api, path);
        EXPECT_EQ(reply.status, 500) << path;
        EXPECT_EQ(reply.retry_after, 0) << path;  // not "try again later"
        EXPECT_EQ(error_of(reply), sentence) << path;
    }
    const Reply submission = submitted(api, body_of(route, "ada"));
    EXPECT_EQ(submission.status, 500);
    EXPECT_EQ(error_of(submission), sentence);
    const Reply japanese = api.answer("GET", "/api/goals", [](const char*) { return nullptr; }, Language::Japanese);
    EXPECT_EQ(error_of(japanese), "ボードのデータベースが故障しました。リクエストではなくボードの不具合です。");
    // Said on the operator's side, the same fault not over and over (once a minute at most).
    const std::vector<std::string> lines = log();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "the board's database failed a query: database disk image is malformed; answering 500");
    // What a client sends wrong is still the client's, damaged database or not.
    EXPECT_EQ(read(api, "/api/goals/20").status, 404);
    EXPECT_EQ(submitted(api, "{\"run\": 1}").status, 400);
}

}  // namespace
