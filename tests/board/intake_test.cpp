// The group commit: no entry is answered before its commit is on disk, the entries that
// arrive while one is being flushed share the next commit but one, those on their way are
// waited for (and no longer once none is coming), and a store's several
// writers take batches at once once entries pile up behind one, created_us rising in the
// order the entries came, each entry answered once with its own result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "board/intake.h"

namespace {

// A store of which the writer uses only add_entries and make_durable.
class WritingStore : public Store {
public:
    Ranks ranks(const Entry&) override { return {}; }
    BoardPage board(int, BoardOrder, int, int) override { return {}; }
    std::vector<GoalSummary> goals() override { return {}; }
    std::optional<Entry> entry(const std::string&) override { return std::nullopt; }
    std::optional<std::vector<Entry>> player_bests(const std::string&, const std::string&) override { return std::nullopt; }
    bool set_hidden(const std::string&, bool) override { return false; }
    void each_entry(const std::function<void(const Entry&)>&) override {}
    int schema_version() override { return BOARD_SCHEMA_VERSION; }
};

// A store that keeps only the sizes of the batches it is given, and whose flushes wait
// until the test lets them go.
class HeldStore : public WritingStore {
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

TEST(EntryWriter, EntriesOnTheirWayShareACommitAndNoneIsWaitedForOnceNoneIsComing) {
    HeldStore store;
    store.let_all_go();
    std::atomic<int> answered{0};
    const auto count = [&](const AddResult*, const StoreError*) { ++answered; };
    const auto batches_are = [&](std::size_t n) {
        return store.when([n](const auto& batches, int) { return batches.size() == n; });
    };
    {
        // Gathering for 30 s at most: a writer that waits out its time fails here (each
        // check waits 10 s).
        EntryWriter writer(store, 512, std::chrono::seconds(30));
        for (int i = 0; i < 3; ++i) writer.expect();
        writer.add(NewEntry{}, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(store.batches().empty()) << "committed while two more were on their way";
        writer.add(NewEntry{}, count);
        writer.add(NewEntry{}, count);
        EXPECT_EQ(batches_are(1), (std::vector<std::size_t>{3}));
        // One of two refused in its proof: the other goes alone once that is known.
        writer.expect();
        writer.expect();
        writer.add(NewEntry{}, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        writer.forget();
        EXPECT_EQ(batches_are(2), (std::vector<std::size_t>{3, 1}));
        // Nothing announced: committed as it comes.
        writer.add(NewEntry{}, count);
        EXPECT_EQ(batches_are(3), (std::vector<std::size_t>{3, 1, 1}));
        // One still on its way when the writer stops: what waits is committed without it.
        writer.expect();
        writer.expect();
        writer.add(NewEntry{}, count);
    }
    EXPECT_EQ(answered.load(), 6);
    EXPECT_EQ(store.batches(), (std::vector<std::size_t>{3, 1, 1, 1}));
}

// Every entry is added; the batches wait until `together` of them are in add_entries at once
// (five seconds at most, once).
class OverlappingStore : public WritingStore {
public:
    explicit OverlappingStore(int together) : together_(together) {}

    std::vector<AddResult> add_entries(const std::vector<NewEntry>& batch) override {
        std::unique_lock lock(mutex_);
        ++inside_;
        most_inside_ = std::max(most_inside_, inside_);
        changed_.notify_all();
        const auto enough = [this] { return gave_up_ || most_inside_ >= together_; };
        if (!changed_.wait_for(lock, std::chrono::seconds(5), enough)) {
            gave_up_ = true;
            changed_.notify_all();
        }
        --inside_;
        std::vector<AddResult> results;
        for (const NewEntry& n : batch) {
            AddResult r;
            r.entry.id = n.id;
            r.entry.created_us = n.created_us;
            results.push_back(r);
        }
        return results;
    }
    void make_durable() override {}
    int writers() override { return together_; }
    int most_inside() {
        std::lock_guard lock(mutex_);
        return most_inside_;
    }

private:
    const int together_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int inside_ = 0;
    int most_inside_ = 0;
    bool gave_up_ = false;
};

// Two writers; each transaction waits until the test lets it go.
class HeldTransactions : public WritingStore {
public:
    std::vector<AddResult> add_entries(const std::vector<NewEntry>& batch) override {
        std::unique_lock lock(mutex_);
        batches_.push_back(batch.size());
        changed_.notify_all();
        changed_.wait(lock, [this] { return let_go_; });
        return std::vector<AddResult>(batch.size());
    }
    void make_durable() override {}
    int writers() override { return 2; }

    // Waits (at most 10 s) for `count` transactions begun, then gives their sizes.
    std::vector<std::size_t> begun(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return batches_.size() >= count; });
        return batches_;
    }
    void let_go() {
        std::lock_guard lock(mutex_);
        let_go_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> batches_;
    bool let_go_ = false;
};

TEST(EntryWriter, ASecondTransactionIsBegunBesideTheFirstOnlyOnceEnoughEntriesWaitForIt) {
    HeldTransactions store;
    std::atomic<int> answered{0};
    const auto count = [&](const AddResult* result, const StoreError*) {
        EXPECT_NE(result, nullptr);
        ++answered;
    };
    {
        EntryWriter writer(store, 512, EntryWriter::GATHER, 4);
        writer.add(NewEntry{}, count);
        EXPECT_EQ(store.begun(1), (std::vector<std::size_t>{1}));
        for (int i = 0; i < 3; ++i) writer.add(NewEntry{}, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(store.begun(1), (std::vector<std::size_t>{1})) << "a second transaction for fewer than 4";
        writer.add(NewEntry{}, count);
        EXPECT_EQ(store.begun(2), (std::vector<std::size_t>{1, 4}));
        store.let_go();
    }
    EXPECT_EQ(answered.load(), 5);
}

TEST(EntryWriter, BatchesOfSeveralWritersRiseInTheOrderTheEntriesCame) {
    constexpr int ENTRIES = 200;
    OverlappingStore store(4);
    std::mutex mutex;
    std::map<std::string, std::vector<std::int64_t>> answered;  // id: created_us of each answer
    {
        EntryWriter writer(store, 8);
        for (int i = 0; i < ENTRIES; ++i) {
            NewEntry n;
            n.id = std::to_string(i);
            writer.add(n, [&, id = n.id](const AddResult* result, const StoreError* error) {
                ASSERT_EQ(error, nullptr);
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(result->entry.id, id);
                std::lock_guard lock(mutex);
                answered[id].push_back(result->entry.created_us);
            });
        }
    }  // answers everything before it goes
    EXPECT_EQ(store.most_inside(), 4);
    ASSERT_EQ(answered.size(), static_cast<std::size_t>(ENTRIES));
    std::int64_t last = 0;
    for (int i = 0; i < ENTRIES; ++i) {
        const std::vector<std::int64_t>& times = answered[std::to_string(i)];
        ASSERT_EQ(times.size(), 1u) << i;
        EXPECT_GT(times[0], last) << i;
        last = times[0];
    }
}

}  // namespace
