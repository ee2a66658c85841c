// The board on both back ends, SQLite in a folder and PostgreSQL in a private server: each
// add's outcome, ranking and ties on both boards, hiding, a database kept across a restart,
// and one from a newer board refused and left alone.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

#include "board/names.h"
#include "board/postgres_store.h"
#include "board/proof.h"
#include "board/sqlite_store.h"
#include "postgres_server.h"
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

enum class Backend { Sqlite, Postgres };
void PrintTo(Backend backend, std::ostream* out) { *out << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL"); }

// A board of the test's own on the back end of its parameter: open() opens it (again), and
// sql() runs a statement of the test's on its database and gives the first field it answers.
class BoardStore : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            server_ = std::make_unique<PostgresServer>();
            url_ = server_->create_database();
        }
    }
    std::unique_ptr<Store> open() {
        return GetParam() == Backend::Sqlite ? open_sqlite_store(dir_.path("board")) : open_postgres_store(url_);
    }
    std::string sql(const std::string& statement) {
        std::string answer;
        if (GetParam() == Backend::Sqlite) {
            sqlite3* db = nullptr;
            sqlite3_open((dir_.path("board") + "/board.sqlite3").c_str(), &db);
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, statement.c_str(), -1, &select, nullptr);
            const int step = sqlite3_step(select);
            if (step == SQLITE_ROW) answer = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            else if (step != SQLITE_DONE) answer = sqlite3_errmsg(db);
            sqlite3_finalize(select);
            sqlite3_close(db);
        } else {
            PGconn* connection = PQconnectdb(url_.c_str());
            PGresult* result = PQexec(connection, statement.c_str());
            if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) answer = PQgetvalue(result, 0, 0);
            else if (PQresultStatus(result) != PGRES_COMMAND_OK) answer = PQerrorMessage(connection);
            PQclear(result);
            PQfinish(connection);
        }
        return answer;
    }

private:
    ScratchDir dir_;
    std::unique_ptr<PostgresServer> server_;
    std::string url_;
};

INSTANTIATE_TEST_SUITE_P(Backends, BoardStore, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

TEST_P(BoardStore, OutcomesOfAnAdd) {
    auto store = open();
    NewEntry clashing = entry_of("ada", "run3", 3, 800, 900, 901, 6);
    clashing.id = entry_of("ada", "run1", 3, 800, 900, 901, 1).id;
    const auto results = store->add_entries({
        entry_of("ada", "run1", 3, 800, 900, 901, 1),
        entry_of("ada", "run1", 3, 800, 900, 901, 2),                 // the same run again, same name
        entry_of("bob", "run1", 3, 800, 900, 901, 3),                 // the same run, another name
        entry_of("ada", "run2", 3, 700, 800, 801, 4, "not ada's key"),  // ada's name, another key
        entry_of("bob", "run2", 3, 700, 800, 801, 5),
        clashing,                                                     // run3 under run1's id
    });
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0].outcome, AddOutcome::Added);
    EXPECT_EQ(results[1].outcome, AddOutcome::AlreadyThere);
    EXPECT_EQ(results[1].entry.id, results[0].entry.id);
    EXPECT_EQ(results[1].entry.created_us, 1);
    EXPECT_EQ(results[2].outcome, AddOutcome::OtherName);
    EXPECT_EQ(results[3].outcome, AddOutcome::NameTaken);
    EXPECT_EQ(results[4].outcome, AddOutcome::Added);
    EXPECT_EQ(results[5].outcome, AddOutcome::IdClash);
    EXPECT_EQ(results[0].ranks.score, 1);
    EXPECT_EQ(results[4].ranks.score, 2);  // ranked after the whole batch
    EXPECT_EQ(results[4].ranks.time, 1);
    const std::optional<Entry> stored = store->entry(results[0].entry.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->code, "tgr1:run1");
    EXPECT_EQ(stored->figures, (EntryFigures{3, 10000, 0, 900, 800, 901}));
    Entry as_stored = *stored, as_added = results[0].entry;
    as_stored.code = as_added.code = "";  // an add need not give its entry's code
    EXPECT_EQ(as_added, as_stored);
    EXPECT_FALSE(store->entry("0000000000000000"));
    // The same run and the same id against what an earlier batch stored.
    clashing.run_hash = sha256_hex("run4");
    const auto later = store->add_entries({entry_of("ada", "run1", 3, 800, 900, 901, 7), clashing});
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].outcome, AddOutcome::AlreadyThere);
    Entry again = later[0].entry;
    again.code = "";
    EXPECT_EQ(again, as_stored);
    EXPECT_EQ(later[0].ranks.score, 1);
    EXPECT_EQ(later[1].outcome, AddOutcome::IdClash);
}

// A name shares one of its two keys with a player's: that player's name, whichever key it is.
TEST_P(BoardStore, ANameAlikeByEitherKeyIsThePlayers) {
    auto store = open();
    const auto named = [](const char* text, const std::string& run, const std::string& key, std::int64_t at) {
        PlayerName name;
        EXPECT_EQ(read_name(text, name), NameFault::None) << text;
        NewEntry e = entry_of(name.shown, run, 4, 500, 1000, 1001, at, key);
        e.name_key = name.same_key;
        e.look_key = name.look_key;
        return e;
    };
    const auto results = store->add_entries({
        named("Ill", "r1", "key a", 1),
        named("lll", "r2", "key b", 2),  // looks like Ill: only its folded skeleton says so
        named("iLL", "r3", "key b", 3),  // Ill but for case: only its folded name's skeleton says so
        named("lll", "r4", "key a", 4),  // Ill's own key: Ill's entry
        named("ILL", "r5", "key a", 5),
        named("Ada", "r6", "key b", 6),
    });
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0].outcome, AddOutcome::Added);
    EXPECT_EQ(results[1].outcome, AddOutcome::NameTaken);
    EXPECT_EQ(results[2].outcome, AddOutcome::NameTaken);
    EXPECT_EQ(results[3].outcome, AddOutcome::Added);
    EXPECT_EQ(results[3].entry.name, "Ill");
    EXPECT_EQ(results[4].outcome, AddOutcome::Added);
    EXPECT_EQ(results[4].entry.name, "Ill");
    EXPECT_EQ(results[5].outcome, AddOutcome::Added);
    EXPECT_EQ(store->board(4, BoardOrder::Score, 0, 10).players, 2);
    for (const char* text : {"Ill", "lll", "ill"}) {
        PlayerName name;
        ASSERT_EQ(read_name(text, name), NameFault::None);
        const auto bests = store->player_bests(name.same_key, name.look_key);
        ASSERT_TRUE(bests) << text;
        ASSERT_EQ(bests->size(), 1u) << text;
        EXPECT_EQ((*bests)[0].name, "Ill") << text;
    }
    // The same run again from the look-alike: already there, under the player it names.
    EXPECT_EQ(store->add_entries({named("lll", "r4", "key a", 7)})[0].outcome, AddOutcome::AlreadyThere);
}

TEST_P(BoardStore, RankingAndTiesGoToTheEarlierEntry) {
    auto store = open();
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

    const auto ada = store->player_bests("ada", "ada");
    ASSERT_TRUE(ada);
    ASSERT_EQ(ada->size(), 1u);
    EXPECT_EQ((*ada)[0].figures.total_score, 900);
    EXPECT_FALSE(store->player_bests("nobody", "nobody"));
}

TEST_P(BoardStore, HiddenEntriesLeaveTheBoardsAndComeBack) {
    auto store = open();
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

TEST_P(BoardStore, KeptAcrossARestartAndANewerSchemaRefused) {
    {
        auto store = open();
        // A name no statement's text could take in as its own: the parameters are bound.
        store->add_entries({entry_of("a'); DROP TABLE entries; --", "a1", 1, 900, 2000, 2001, 1)});
    }
    {
        auto store = open();
        EXPECT_EQ(store->schema_version(), BOARD_SCHEMA_VERSION);
        const BoardPage page = store->board(1, BoardOrder::Time, 0, 10);
        ASSERT_EQ(page.rows.size(), 1u);
        EXPECT_EQ(page.rows[0].entry.name, "a'); DROP TABLE entries; --");
    }
    ASSERT_EQ(sql("UPDATE board_schema SET version = 99"), "");
    try {
        open();
        ADD_FAILURE() << "a database from a newer board was opened";
    } catch (const StoreError& e) {
        EXPECT_FALSE(e.transient());
        EXPECT_NE(std::string(e.what()).find("newer board"), std::string::npos) << e.what();
    }
    EXPECT_EQ(sql("SELECT version FROM board_schema"), "99");  // left as it was
    EXPECT_EQ(sql("SELECT COUNT(*) FROM entries"), "1");
}

// Entries that keep coming: the log is copied into the database while they do, without the
// writer, and it starts again from its beginning, so that it stays small.
TEST(SqliteStore, TheLogIsCopiedIntoTheDatabaseWhileEntriesKeepComing) {
    constexpr off_t PAGE = 4096;  // SQLite's page size
    ScratchDir dir;
    const std::string database = dir.path("board") + "/board.sqlite3";
    const auto size_of = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_size : off_t{0};
    };
    auto store = open_sqlite_store(dir.path("board"));
    const off_t empty = size_of(database);
    int n = 0;
    const auto add_batch = [&] {
        std::vector<NewEntry> batch;
        for (int i = 0; i < 4; ++i, ++n) {
            batch.push_back(entry_of("p" + std::to_string(n % 100), "run " + std::to_string(n), n % 20, n, 5000 - n % 977,
                                     6000, n + 1));
        }
        store->add_entries(batch);
        store->make_durable();
    };
    while (size_of(database + "-wal") < (SQLITE_LOG_COPY_PAGES + 100) * PAGE) add_batch();
    // The copy is the store's own thread's: it comes with no more commits, long before the
    // writer would copy the log itself.
    for (int i = 0; i < 200 && size_of(database) == empty; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(size_of(database), empty) << "the log was not copied into the database";
    while (n < 6000) add_batch();  // some 12,000 pages of log in all
    EXPECT_LT(size_of(database + "-wal"), (SQLITE_LOG_PAGES_AT_MOST + 1000) * PAGE) << "the log kept growing";
    int kept = 0;
    store->each_entry([&](const Entry&) { ++kept; });
    EXPECT_EQ(kept, n);
}

}  // namespace
