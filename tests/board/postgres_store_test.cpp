// What only the PostgreSQL board has to show: two board servers over one database taking the
// same runs at once, a database stopped and started again under a store that carries on, and
// a schema from a newer board refused without a word of the URL's password.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <map>
#include <thread>

#include "board/postgres_store.h"
#include "board/proof.h"
#include "postgres_server.h"

namespace {

// Drives the store against real database servers, a private one for each test, and checks its
// answers against plain SQL or a second store. entry_of derives run_hash and id from the run's
// text and key_hash from the player, so the same arguments name the same run and a player's key
// fits the name. sql_answer reads the tables over a connection of its own, past the stores; a
// store has to be opened first, since that makes the schema. Failures come as StoreError, whose
// transient() tells an outage from a refusal.
NewEntry entry_of(const std::string& player, const std::string& run, int goal, int score, int frames,
                  std::int64_t created_us) {
    NewEntry e;
    e.run_hash = sha256_hex(run);
    e.id = e.run_hash.substr(0, 16);
    e.code = "tgr1:" + run;
    e.figures = EntryFigures{goal, 10000, 0, frames, score, frames + 1};
    e.name = player;
    e.name_key = player;
    e.key_hash = sha256_hex(player);
    e.version = "test";
    e.created_us = created_us;
    return e;
}

// Gives the first field of the first row, or the connection's error text if there is no row, so
// that a failed comparison shows the database's complaint. PQexec takes several statements in one
// string but hands back only the last one's result. The field belongs to that result, so it is
// copied before PQclear.
std::string sql_answer(const std::string& url, const std::string& sql) {
    PGconn* connection = PQconnectdb(url.c_str());
    PGresult* result = PQexec(connection, sql.c_str());
    std::string answer = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0 ? PQgetvalue(result, 0, 0)
                                                                                             : PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    return answer;
}

TEST(PostgresBoard, TwoServersTakingTheSameRunsAtOnceGiveOneEntryEachAndTheSameRanks) {
    PostgresServer server;
    const std::string url = server.create_database();
    auto first = open_postgres_store(url);
    auto second = open_postgres_store(url);  // opened at once on the same, now made, schema
    // Forty runs of twelve players on three goals; each server's four threads send every run,
    // in batches of five, in an order of their own, so batches meet on runs and names.
    std::vector<NewEntry> runs;
    // As 3 divides 12, a player's runs all fall on one goal: p0 has runs 0, 12, 24 and 36 on goal
    // 0, with scores 0, 500, 300, 100 and frames 1000, 1020, 1040, 1010. Its best score is run 12
    // and its fastest is run 0, so the two boards pick different entries.
    for (int i = 0; i < 40; ++i) {
        std::string player = "p", run = "run";  // appended, not "p" + …: GCC 12 warns of an overlap that is not there
        player += std::to_string(i % 12);
        run += std::to_string(i);
        runs.push_back(entry_of(player, run, i % 3, 100 * (i % 7), 1000 + 10 * (i % 5), 1000 + i));
    }
    std::atomic<int> added{0}, again{0}, failed{0};
    auto send = [&](Store& store, int seed) {
        for (int start = 0; start < 40; start += 5) {
            std::vector<NewEntry> batch;
            // The seed turns the list by seven runs: seed 0 sends 0-4 first, seed 1 sends 7-11,
            // and its seventh batch wraps round as 37, 38, 39, 0, 1. Each seed still sends every
            // run exactly once.
            for (int k = 0; k < 5; ++k) batch.push_back(runs[(start + k + seed * 7) % 40]);
            try {
                for (const AddResult& r : store.add_entries(batch)) {
                    if (r.outcome == AddOutcome::Added) ++added;
                    else if (r.outcome == AddOutcome::AlreadyThere) ++again;
                    else ++failed;
                }
            } catch (const StoreError& e) {
                // Caught here because an exception that leaves a thread's function ends the whole
                // test program.
                ADD_FAILURE() << e.what();
                ++failed;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // std::thread copies its arguments, so the store goes in by std::ref; all four threads
        // then share one store, as a server's would.
        threads.emplace_back(send, std::ref(*first), t);
        threads.emplace_back(send, std::ref(*second), t + 4);
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(added.load(), 40);
    // Eight threads send forty runs each, 320 in all; the 40 first arrivals are Added and the
    // other 280 must be AlreadyThere.
    EXPECT_EQ(again.load(), 8 * 40 - 40);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(sql_answer(url, "SELECT COUNT(*) FROM entries"), "40");
    for (int goal = 0; goal < 3; ++goal) {
        for (BoardOrder order : {BoardOrder::Score, BoardOrder::Time}) {
            const BoardPage a = first->board(goal, order, 0, 100), b = second->board(goal, order, 0, 100);
            ASSERT_EQ(a.rows.size(), b.rows.size());
            // The limit of 100 is above the twelve players there are, so one page holds the whole
            // board and its rows must match the player count.
            EXPECT_EQ(a.players, static_cast<int>(a.rows.size()));
            for (std::size_t i = 0; i < a.rows.size(); ++i) {
                EXPECT_EQ(a.rows[i].rank, b.rows[i].rank);
                EXPECT_EQ(a.rows[i].entry.id, b.rows[i].entry.id);
                const Ranks ra = first->ranks(a.rows[i].entry), rb = second->ranks(a.rows[i].entry);
                EXPECT_EQ(ra.score, rb.score);
                EXPECT_EQ(ra.time, rb.time);
                // Only the rank in the order being read is held against the row: the same entry
                // need not be its player's best on the other board.
                EXPECT_EQ(order == BoardOrder::Score ? ra.score : ra.time, a.rows[i].rank);
            }
        }
    }
}

TEST(PostgresBoard, ADatabaseStoppedAndStartedAgainIsServedWithoutReopening) {
    PostgresServer server;
    const std::string url = server.create_database();
    auto store = open_postgres_store(url);
    ASSERT_EQ(store->add_entries({entry_of("ada", "a1", 4, 900, 2000, 1)})[0].outcome, AddOutcome::Added);
    // The second round builds on the first: bob's entry, added after the orderly stop, is what has
    // to outlive the crash.
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "crashed" : "stopped");
        server.stop(immediate);
        for (int call = 0; call < 2; ++call) {  // a pooled connection gone, then no connection to make
            try {
                store->add_entries({entry_of("bob", "b1", 4, 800, 1000, 2)});
                ADD_FAILURE() << "an entry was taken while the database was away";
            } catch (const StoreError& e) {
                EXPECT_TRUE(e.transient()) << e.what();
            }
            try {
                store->board(4, BoardOrder::Score, 0, 10);
                ADD_FAILURE() << "a board was read while the database was away";
            } catch (const StoreError& e) {
                EXPECT_TRUE(e.transient()) << e.what();
            }
        }
        server.start();
        // One row after the first stop shows that the adds refused during the outage left nothing
        // behind; two after the second show that bob's committed entry was kept.
        EXPECT_EQ(store->board(4, BoardOrder::Score, 0, 10).rows.size(), immediate ? 2u : 1u);
        const auto results = store->add_entries({entry_of("bob", "b1", 4, 800, 1000, 2)});
        EXPECT_EQ(results[0].outcome, immediate ? AddOutcome::AlreadyThere : AddOutcome::Added);
    }
}

TEST(PostgresBoard, ANewerSchemaIsRefusedAndLeftAndThePasswordNeverShown) {
    PostgresServer server;
    const std::string url = server.create_database();
    open_postgres_store(url);
    // An UPDATE alone answers no row, so the SELECT after it gives a value that shows both
    // statements ran.
    ASSERT_EQ(sql_answer(url, "UPDATE board_schema SET version = 99; SELECT 1"), "1");
    // The same database through a URL with a password (trust ignores it).
    const std::string with_password =
        "postgresql://board:s3cret-word@" + url.substr(std::string("postgresql://board@").size());
    try {
        open_postgres_store(with_password);
        ADD_FAILURE() << "a database from a newer board was opened";
    } catch (const StoreError& e) {
        // Not transient, because trying again cannot make this database readable to this board.
        EXPECT_FALSE(e.transient());
        const std::string sentence = e.what();
        EXPECT_NE(sentence.find("newer board (schema 99"), std::string::npos) << sentence;
        EXPECT_EQ(sentence.find("s3cret"), std::string::npos) << sentence;
    }
    EXPECT_EQ(sql_answer(url, "SELECT version FROM board_schema"), "99");
    // The answer "0" also shows that the table is still there, as a missing one would give an
    // error text instead.
    EXPECT_EQ(sql_answer(url, "SELECT COUNT(*) FROM entries"), "0");
    // A failed connection takes another path to its message than a refused schema does, so the
    // password is looked for there too.
    server.stop();
    try {
        open_postgres_store(with_password);
        ADD_FAILURE() << "a store opened on a stopped database";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.transient()) << e.what();
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
}

}  // namespace
