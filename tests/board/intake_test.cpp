// The group-commit writer over a store of the test's own that takes several batches at once:
// the batches are in their transactions together, created_us rises in the order the entries
// came, and each entry is answered once, with its own result.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "board/intake.h"

namespace {

// Every entry is added; the batches wait until `together` of them are in add_entries at once
// (five seconds at most, once).
class OverlappingStore : public Store {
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
    Ranks ranks(const Entry&) override { return {}; }
    BoardPage board(int, BoardOrder, int, int) override { return {}; }
    std::vector<GoalSummary> goals() override { return {}; }
    std::optional<Entry> entry(const std::string&) override { return std::nullopt; }
    std::optional<std::vector<Entry>> player_bests(const std::string&, const std::string&) override { return std::nullopt; }
    bool set_hidden(const std::string&, bool) override { return false; }
    void each_entry(const std::function<void(const Entry&)>&) override {}
    int schema_version() override { return BOARD_SCHEMA_VERSION; }

private:
    const int together_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int inside_ = 0;
    int most_inside_ = 0;
    bool gave_up_ = false;
};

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
