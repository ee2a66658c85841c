// The SQLite board: each add's outcome, ranking and ties on both boards, hiding, a
// database kept across a restart, and one from a newer board refused and left alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "board/proof.h"
#include "board/sqlite_store.h"
#include "scratch_dir.h"

namespace {

// An entry of `player` (the name is its own sameness key; the key is the player's) with
// the given figures; `run` tells runs apart.
NewEntry entry_of(const std::string& player, const std::string& run, int goal, int score, int frames,
                  std::int64_t passes, std::int64_t created_us, const std::string& key = "") {
    NewEntry e;
    e.run_hash = sha256_hex(run);
    e.id = e.run_hash.substr(0, 16);
    e.code = "tgr1:" + run;
    e.figures = EntryFigures{goal, 10000, 0, frames, score, passes};
    e.name = player;
    e.name_key = player;
    e.key_hash = sha256_hex(key.empty() ? player : key);
    e.version = "test";
    e.created_us = created_us;
    return e;
}

std::vector<std::string> names_on(Store& store, int goal, BoardOrder order, int offset = 0, int limit = 100) {
    std::vector<std::string> names;
    for (const BoardRow& row : store.board(goal, order, offset, limit).rows) {
        names.push_back(std::to_string(row.rank) + ":" + row.entry.name);
    }
    return names;
}

TEST(BoardStore, OutcomesOfAnAdd) {
    ScratchDir dir;
    auto store = open_sqlite_store(dir.path("board"));
    const auto results = store->add_entries({
        entry_of("ada", "run1", 3, 800, 900, 901, 1),
        entry_of("ada", "run1", 3, 800, 900, 901, 2),                 // the same run again, same name
        entry_of("bob", "run1", 3, 800, 900, 901, 3),                 // the same run, another name
        entry_of("ada", "run2", 3, 700, 800, 801, 4, "not ada's key"),  // ada's name, another key
        entry_of("bob", "run2", 3, 700, 800, 801, 5),
    });
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0].outcome, AddOutcome::Added);
    EXPECT_EQ(results[1].outcome, AddOutcome::AlreadyThere);
    EXPECT_EQ(results[1].entry.id, results[0].entry.id);
    EXPECT_EQ(results[1].entry.created_us, 1);
    EXPECT_EQ(results[2].outcome, AddOutcome::OtherName);
    EXPECT_EQ(results[3].outcome, AddOutcome::NameTaken);
    EXPECT_EQ(results[4].outcome, AddOutcome::Added);
    EXPECT_EQ(results[0].ranks.score, 1);
    EXPECT_EQ(results[4].ranks.score, 2);  // ranked after the whole batch
    EXPECT_EQ(results[4].ranks.time, 1);
    const std::optional<Entry> stored = store->entry(results[0].entry.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->code, "tgr1:run1");
    EXPECT_EQ(stored->figures, (EntryFigures{3, 10000, 0, 900, 800, 901}));
    EXPECT_FALSE(store->entry("0000000000000000"));
}

TEST(BoardStore, RankingAndTiesGoToTheEarlierEntry) {
    ScratchDir dir;
    auto store = open_sqlite_store(dir.path("board"));
    store->add_entries({
        entry_of("cy", "c1", 7, 500, 1000, 1001, 10),
        entry_of("ada", "a1", 7, 900, 2000, 2001, 20),
        entry_of("bob", "b1", 7, 900, 1000, 1005, 15),  // ties ada's score, earlier: ahead
        entry_of("ada", "a2", 7, 100, 900, 901, 30),    // ada's fastest, not her best score
        entry_of("dee", "d1", 7, 900, 1000, 1001, 40),  // ties cy on time and passes, later
        entry_of("zed", "z1", 8, 999, 1, 2, 5),         // another goal
    });
    EXPECT_EQ(names_on(*store, 7, BoardOrder::Score), (std::vector<std::string>{"1:bob", "2:ada", "3:dee", "4:cy"}));
    EXPECT_EQ(names_on(*store, 7, BoardOrder::Time), (std::vector<std::string>{"1:ada", "2:cy", "3:dee", "4:bob"}));
    EXPECT_EQ(names_on(*store, 7, BoardOrder::Score, 1, 2), (std::vector<std::string>{"2:ada", "3:dee"}));
    EXPECT_EQ(store->board(7, BoardOrder::Score, 0, 1).players, 4);

    const std::vector<GoalSummary> goals = store->goals();
    ASSERT_EQ(goals.size(), static_cast<std::size_t>(BOARD_GOAL_COUNT));
    EXPECT_EQ(goals[7].players, 4);
    EXPECT_EQ(goals[7].best->name, "bob");
    EXPECT_EQ(goals[7].fastest->name, "ada");
    EXPECT_EQ(goals[8].players, 1);
    EXPECT_EQ(goals[0].players, 0);
    EXPECT_FALSE(goals[0].best);

    const auto ada = store->player_bests("ada");
    ASSERT_TRUE(ada);
    ASSERT_EQ(ada->size(), 1u);
    EXPECT_EQ((*ada)[0].figures.total_score, 900);
    EXPECT_FALSE(store->player_bests("nobody"));
}

TEST(BoardStore, HiddenEntriesLeaveTheBoardsAndComeBack) {
    ScratchDir dir;
    auto store = open_sqlite_store(dir.path("board"));
    const auto added = store->add_entries({
        entry_of("ada", "a1", 2, 900, 2000, 2001, 1),
        entry_of("ada", "a2", 2, 800, 1500, 1501, 2),
        entry_of("bob", "b1", 2, 850, 1800, 1801, 3),
    });
    ASSERT_TRUE(store->set_hidden(added[0].entry.id, true));
    EXPECT_EQ(names_on(*store, 2, BoardOrder::Score), (std::vector<std::string>{"1:bob", "2:ada"}));
    EXPECT_EQ(store->board(2, BoardOrder::Score, 0, 10).rows[1].entry.id, added[1].entry.id);
    EXPECT_TRUE(store->entry(added[0].entry.id)->hidden);  // kept, as evidence
    ASSERT_TRUE(store->set_hidden(added[0].entry.id, false));
    EXPECT_EQ(names_on(*store, 2, BoardOrder::Score), (std::vector<std::string>{"1:ada", "2:bob"}));
    EXPECT_FALSE(store->set_hidden("ffffffffffffffff", true));
    int seen = 0;
    store->each_entry([&](const Entry&) { ++seen; });
    EXPECT_EQ(seen, 3);
}

TEST(BoardStore, KeptAcrossARestartAndANewerSchemaRefused) {
    ScratchDir dir;
    const std::string folder = dir.path("board");
    {
        auto store = open_sqlite_store(folder);
        store->add_entries({entry_of("ada", "a1", 1, 900, 2000, 2001, 1)});
    }
    {
        auto store = open_sqlite_store(folder);
        EXPECT_EQ(store->schema_version(), BOARD_SCHEMA_VERSION);
        EXPECT_EQ(store->board(1, BoardOrder::Time, 0, 10).rows.size(), 1u);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/board.sqlite3").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE board_schema SET version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        open_sqlite_store(folder);
        ADD_FAILURE() << "a database from a newer board was opened";
    } catch (const StoreError& e) {
        EXPECT_FALSE(e.transient());
        EXPECT_NE(std::string(e.what()).find("newer board"), std::string::npos) << e.what();
    }
    ASSERT_EQ(sqlite3_open((folder + "/board.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT version FROM board_schema", -1, &select, nullptr);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(select, 0), 99);  // left as it was
    sqlite3_finalize(select);
    sqlite3_close(db);
}

}  // namespace
