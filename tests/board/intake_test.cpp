// The group commit: no entry is answered before its commit is on disk, and the entries that
// arrive while one is being flushed share the next commit but one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "board/intake.h"

namespace {

// A store that keeps only the sizes of the batches it is given, and whose flushes wait
// until the test lets them go.
class HeldStore : public Store {
public:
    std::vector<AddResult> add_entries(const std::vector<NewEntry>& batch) override {
        std::lock_guard lock(mutex_);
        batches_.push_back(batch.size());
        changed_.notify_all();
        return std::vector<AddResult>(batch.size());
    }
    void make_durable() override {
        std::unique_lock lock(mutex_);
        ++flushes_begun_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return flushes_let_go_ >= flushes_begun_; });
    }
    Ranks ranks(const Entry&) override { return {}; }
    BoardPage board(int, BoardOrder, int, int) override { return {}; }
    std::vector<GoalSummary> goals() override { return {}; }
    std::optional<Entry> entry(const std::string&) override { return std::nullopt; }
    std::optional<std::vector<Entry>> player_bests(const std::string&, const std::string&) override { return std::nullopt; }
    bool set_hidden(const std::string&, bool) override { return false; }
    void each_entry(const std::function<void(const Entry&)>&) override {}
    int schema_version() override { return BOARD_SCHEMA_VERSION; }

    // Waits (at most 10 s) until `ready` holds, then gives the batches' sizes so far.
    std::vector<std::size_t> when(const std::function<bool(const std::vector<std::size_t>&, int)>& ready) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return ready(batches_, flushes_begun_); });
        return batches_;
    }
    std::vector<std::size_t> batches() {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    void let_one_flush_go() {
        std::lock_guard lock(mutex_);
        ++flushes_let_go_;
        changed_.notify_all();
    }
    void let_all_go() {
        std::lock_guard lock(mutex_);
        flushes_let_go_ = 1 << 30;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> batches_;
    int flushes_begun_ = 0;
    int flushes_let_go_ = 0;
};

TEST(EntryWriter, AnEntryIsAnsweredOnlyOnceFlushedAndThoseArrivingMeanwhileShareACommit) {
    HeldStore store;
    std::atomic<int> answered{0};
    const auto count = [&](const AddResult* result, const StoreError*) {
        EXPECT_NE(result, nullptr);
        ++answered;
    };
    {
        EntryWriter writer(store);
        writer.add(NewEntry{}, count);
        // The first batch committed and being flushed; the second committed behind it.
        store.when([](const auto& batches, int flushes) { return batches.size() == 1 && flushes == 1; });
        writer.add(NewEntry{}, count);
        store.when([](const auto& batches, int) { return batches.size() == 2; });
        for (int i = 0; i < 5; ++i) writer.add(NewEntry{}, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(answered.load(), 0) << "answered before its commit was flushed";
        EXPECT_EQ(store.batches().size(), 2u) << "a third commit while two wait on a flush";
        store.let_one_flush_go();
        const std::vector<std::size_t> batches =
            store.when([](const auto& batches, int flushes) { return batches.size() == 3 && flushes == 2; });
        EXPECT_EQ(batches, (std::vector<std::size_t>{1, 1, 5}));
        EXPECT_EQ(answered.load(), 1);
        store.let_all_go();
    }
    EXPECT_EQ(answered.load(), 7);  // the writer answers everything before it stops
}

}  // namespace
