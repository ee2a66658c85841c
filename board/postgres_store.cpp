// The PostgreSQL back end: a small pool of connections made again whenever the database comes
// back, prepared statements with bound parameters only, and batches that take the database's
// advisory locks on their runs and names (in one order, so that no two servers deadlock) before
// they read, with the schema's unique keys as the last word.
#include "board/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

#include "board/schema.h"

namespace {

constexpr int POOL_SIZE = 16;
// Batches in their transactions at once, at most: each waits on the database most of its
// time. The writer begins more than one only when entries pile up behind one.
constexpr int WRITERS = 4;
// A batch that meets another server's batch (a deadlock, a serialisation failure, a unique
// key taken in between) is rolled back and taken again, this many times at most.
constexpr int BATCH_ATTEMPTS = 4;
// The advisory lock under which one server at a time creates or migrates the schema.
constexpr std::int64_t SCHEMA_LOCK = 0x7465675f62726431;  // "teg_brd1"
constexpr int EACH_ENTRY_PAGE = 500;

// A failure of one call, with what the server said (its SQLSTATE) and whether the connection
// is gone.
class PostgresFailure : public StoreError {
public:
    PostgresFailure(const std::string& sentence, bool transient, std::string state, bool lost)
        : StoreError(sentence, transient), state_(std::move(state)), lost_(lost) {}
    const std::string& state() const { return state_; }
    bool lost() const { return lost_; }
    // Another transaction got in the way; taking the batch again will do.
    bool retry() const { return state_ == "40001" || state_ == "40P01" || state_ == "23505"; }

private:
    std::string state_;
    bool lost_;
};

// States in which the database cannot serve now but will: the connection, a shutdown or
// start, too many connections or no resources, a lock or a timeout.
bool transient_state(const std::string& state) {
    return state.empty() || state.starts_with("08") || state.starts_with("53") || state.starts_with("57P") ||
           state == "40001" || state == "40P01" || state == "55P03" || state == "57014" || state == "25P03";
}

std::string first_line(const char* message) {
    std::string text = message != nullptr ? message : "";
    const auto end = text.find('\n');
    if (end != std::string::npos) text.erase(end);
    return text.empty() ? "no answer" : text;
}

// Every statement the back end prepares, by number; the number names it on each connection.
enum Sql : int {
    BEGIN,
    LOCK_KEYS,
    FIND_PLAYERS,
    RUN_ENTRY,
    ID_TAKEN,
    INSERT_PLAYER,
    ADD_ENTRY,
    OFFER_SCORE,
    OFFER_TIME,
    ENTRY_BY_ID,
    AHEAD,
    PAGE_SCORE,
    PAGE_TIME,
    PLAYERS_ON,
    FIND_PLAYER,
    PLAYER_BESTS,
    ENTRY_OWNER,
    SET_HIDDEN,
    DROP_BEST_SCORE,
    DROP_BEST_TIME,
    VISIBLE_OF_PLAYER,
    ENTRIES_AFTER,
    ENTRIES_FIRST,
    SCHEMA_VERSION,
    SQL_COUNT
};

// A statement of board_sql's with each parameter $n made $(n + by), to go into a larger one.
std::string renumbered(std::string_view sql, int by) {
    std::string text;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        text += sql[i];
        if (sql[i] != '$') continue;
        std::size_t end = i + 1;
        while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
        text += std::to_string(std::stoi(std::string(sql.substr(i + 1, end - i - 1))) + by);
        i = end - 1;
    }
    return text;
}

const std::string& sql_text(Sql which) {
    static const std::string entry_select = "SELECT " + std::string(board_sql::ENTRY_COLUMNS) +
                                            ", e.code FROM entries e JOIN players p ON p.name_key = e.name_key ";
    static const std::string texts[SQL_COUNT] = {
        "BEGIN",
        // The keys in the order given (sorted by the caller): unnest yields them in that order.
        "SELECT COUNT(pg_advisory_xact_lock(k)) FROM unnest($1::bigint[]) AS k",
        std::string(board_sql::NAME_PLAYERS),  // settle() picks the one
        // The entry stored for a run, with the player it belongs to.
        "SELECT " + std::string(board_sql::ENTRY_COLUMNS) +
            ", e.code, e.name_key FROM entries e JOIN players p ON p.name_key = e.name_key WHERE e.run_hash = $1",
        "SELECT COUNT(*) FROM entries WHERE id = $1",
        "INSERT INTO players (name_key, look_key, name, key_hash, created_us) VALUES ($1, $2, $3, $4, $5)",
        // The entry and the offers of it as its player's bests, in one statement: $1 to $12 the
        // entry, then the offers' own.
        "WITH added AS (INSERT INTO entries (id, run_hash, code, name_key, goal_id, goal_score, continues, "
        "play_frames, total_score, passes, version, created_us, hidden) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, 0)), by_score AS (" +
            renumbered(board_sql::OFFER_BEST_SCORE, 12) + ") " + renumbered(board_sql::OFFER_BEST_TIME, 17),
        std::string(board_sql::OFFER_BEST_SCORE),
        std::string(board_sql::OFFER_BEST_TIME),
        entry_select + "WHERE e.id = $1",
        // The rows ahead on both boards: $1 to $4 the score board's, $5 to $9 the time board's.
        "SELECT (" + std::string(board_sql::COUNT_AHEAD_SCORE) + "), (" + renumbered(board_sql::COUNT_AHEAD_TIME, 4) + ")",
        std::string(board_sql::SCORE_PAGE),
        std::string(board_sql::TIME_PAGE),
        std::string(board_sql::COUNT_PLAYERS),
        std::string(board_sql::FIND_PLAYERS),
        std::string(board_sql::PLAYER_BESTS),
        "SELECT e.name_key, e.goal_id, p.look_key FROM entries e JOIN players p ON p.name_key = e.name_key "
        "WHERE e.id = $1",
        "UPDATE entries SET hidden = $2 WHERE id = $1",
        "DELETE FROM best_by_score WHERE goal_id = $1 AND name_key = $2",
        "DELETE FROM best_by_time WHERE goal_id = $1 AND name_key = $2",
        "SELECT " + std::string(board_sql::ENTRY_COLUMNS) +
            " FROM entries e JOIN players p ON p.name_key = e.name_key"
            " WHERE e.goal_id = $1 AND e.name_key = $2 AND e.hidden = 0",
        entry_select + "WHERE e.created_us > $1 OR (e.created_us = $1 AND e.id > $2) ORDER BY e.created_us, e.id LIMIT $3",
        entry_select + "ORDER BY e.created_us, e.id LIMIT $1",
        "SELECT MAX(version) FROM board_schema",
    };
    return texts[which];
}

class Result {
public:
    explicit Result(PGresult* result) : result_(result, PQclear) {}
    // A null result (no memory, or the connection lost) reads as a fatal error.
    ExecStatusType status() const { return PQresultStatus(result_.get()); }
    std::string field(int code) const {
        const char* value = PQresultErrorField(result_.get(), code);
        return value != nullptr ? value : "";
    }
    int rows() const { return PQntuples(result_.get()); }
    std::string text(int row, int column) const {
        return std::string(PQgetvalue(result_.get(), row, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
    }
    std::int64_t integer(int row, int column) const {
        return std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10);
    }

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

// The entry columns of board_sql's selects, from column `at` on.
Entry entry_of(const Result& r, int row, int at = 0) {
    Entry e;
    e.id = r.text(row, at + 0);
    e.name = r.text(row, at + 1);
    e.figures.goal_id = static_cast<int>(r.integer(row, at + 2));
    e.figures.goal_score = static_cast<int>(r.integer(row, at + 3));
    e.figures.continues = static_cast<int>(r.integer(row, at + 4));
    e.figures.play_frames = static_cast<int>(r.integer(row, at + 5));
    e.figures.total_score = static_cast<int>(r.integer(row, at + 6));
    e.figures.passes = r.integer(row, at + 7);
    e.created_us = r.integer(row, at + 8);
    e.version = r.text(row, at + 9);
    e.hidden = r.integer(row, at + 10) != 0;
    return e;
}

// A parameter as the text the server reads.
struct Parameter {
    Parameter(const std::string& value) : text(value) {}
    Parameter(const char* value) : text(value) {}
    Parameter(std::int64_t number) : text(std::to_string(number)) {}
    Parameter(int number) : text(std::to_string(number)) {}
    std::string text;
};

// One statement of a pipeline.
struct Call {
    Sql which;
    std::vector<Parameter> parameters;
};

class Connection {
public:
    explicit Connection(const std::string& url) {
        // The URL's own settings win over these, which come before it.
        const char* keywords[] = {"connect_timeout", "application_name", "client_encoding", "dbname", nullptr};
        const char* values[] = {"5", "tegularis-board", "UTF8", url.c_str(), nullptr};
        pg_ = PQconnectdbParams(keywords, values, 1);
        if (pg_ == nullptr || PQstatus(pg_) != CONNECTION_OK) {
            const std::string why = first_line(pg_ != nullptr ? PQerrorMessage(pg_) : "out of memory");
            PQfinish(pg_);
            pg_ = nullptr;
            throw PostgresFailure("the board's database cannot be reached (" + why + ")", true, "08000", true);
        }
        // The server's notices (a connection ended by its shutdown) say nothing the 503 does not.
        PQsetNoticeProcessor(pg_, [](void*, const char*) {}, nullptr);
        // A stuck statement, or a board server gone quiet in a transaction, holds nothing for long.
        command("SET statement_timeout = 15000; SET idle_in_transaction_session_timeout = 60000", "to set up a connection");
    }
    ~Connection() { PQfinish(pg_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether it may serve the next call: connected and outside any transaction.
    bool sound() const {
        return !broken_ && PQstatus(pg_) == CONNECTION_OK && PQpipelineStatus(pg_) == PQ_PIPELINE_OFF &&
               PQtransactionStatus(pg_) == PQTRANS_IDLE;
    }

    Result exec(Sql which, const std::vector<Parameter>& parameters) {
        prepare(which);
        std::vector<const char*> values;
        for (const Parameter& p : parameters) values.push_back(p.text.c_str());
        return check(Result(PQexecPrepared(pg_, statement_name(which).c_str(), static_cast<int>(values.size()),
                                           values.data(), nullptr, nullptr, 0)),
                     "a query");
    }

    // Sends every call at once and then reads their results, in order: one wait on the
    // server for all of them (libpq's pipeline mode). After a failure the server skips the
    // calls that follow; the first failure is thrown.
    std::vector<Result> pipeline(const std::vector<Call>& calls) {
        for (const Call& call : calls) prepare(call.which);
        if (PQenterPipelineMode(pg_) != 1) throw lost_failure("to send queries");
        for (const Call& call : calls) {
            std::vector<const char*> values;
            for (const Parameter& p : call.parameters) values.push_back(p.text.c_str());
            if (PQsendQueryPrepared(pg_, statement_name(call.which).c_str(), static_cast<int>(values.size()),
                                    values.data(), nullptr, nullptr, 0) != 1)
                throw lost_failure("to send queries");
        }
        if (PQpipelineSync(pg_) != 1) throw lost_failure("to send queries");
        std::vector<Result> results;
        std::optional<PostgresFailure> failure;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            PGresult* next = PQgetResult(pg_);
            if (next == nullptr) throw lost_failure("a query");
            Result result(next);
            // Each call's results end with a null.
            if (PQgetResult(pg_) != nullptr || PQstatus(pg_) != CONNECTION_OK) throw lost_failure("a query");
            if (result.status() == PGRES_PIPELINE_ABORTED) continue;
            try {
                results.push_back(check(std::move(result), "a query"));
            } catch (const PostgresFailure& f) {
                if (!failure) failure = f;
            }
        }
        Result sync(PQgetResult(pg_));
        if (sync.status() != PGRES_PIPELINE_SYNC || PQexitPipelineMode(pg_) != 1) throw lost_failure("a query");
        if (failure) throw *failure;
        return results;
    }

    // A fixed statement of the back end's own, with no parameter (one or more at once).
    Result command(const std::string& sql, const char* doing) { return check(Result(PQexec(pg_, sql.c_str())), doing); }

    // Ends a transaction that failed; nothing to do when the connection is gone.
    void roll_back() {
        if (!broken_ && PQstatus(pg_) == CONNECTION_OK && PQtransactionStatus(pg_) != PQTRANS_IDLE)
            PQclear(PQexec(pg_, "ROLLBACK"));
    }

private:
    static std::string statement_name(Sql which) { return "board_" + std::to_string(static_cast<int>(which)); }

    void prepare(Sql which) {
        if (prepared_.contains(which)) return;
        check(Result(PQprepare(pg_, statement_name(which).c_str(), sql_text(which).c_str(), 0, nullptr)),
              "to prepare a query");
        prepared_.insert(which);
    }

    // The connection broke in the middle of a pipeline: it is not used again.
    PostgresFailure lost_failure(const char* doing) {
        broken_ = true;
        const std::string why = first_line(PQerrorMessage(pg_));
        return PostgresFailure("the board's database failed " + std::string(doing) + " (" + why + ")", true, "08006", true);
    }

    Result check(Result result, const char* doing) {
        const ExecStatusType status = result.status();
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
        const bool lost = PQstatus(pg_) != CONNECTION_OK;
        const std::string state = result.field(PG_DIAG_SQLSTATE);
        std::string why = result.field(PG_DIAG_MESSAGE_PRIMARY);
        if (why.empty()) why = first_line(PQerrorMessage(pg_));
        throw PostgresFailure("the board's database failed " + std::string(doing) + " (" + why + ")",
                              lost || transient_state(state), state, lost);
    }

    PGconn* pg_ = nullptr;
    bool broken_ = false;
    std::set<int> prepared_;
};

// "dbname on host" for the sentences; never the URL itself, which may hold a password.
std::string database_named(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (options == nullptr) {
        const std::string why = first_line(error != nullptr ? error : "out of memory");
        PQfreemem(error);
        throw StoreError("the board's database URL cannot be read (" + why + ")", false);
    }
    std::string dbname, host;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val == nullptr) continue;
        if (std::strcmp(o->keyword, "dbname") == 0) dbname = o->val;
        if (std::strcmp(o->keyword, "host") == 0) host = o->val;
    }
    PQconninfoFree(options);
    return (dbname.empty() ? std::string("(the default database)") : dbname) + " on " +
           (host.empty() ? std::string("the local server") : host);
}

// A key for an advisory lock: FNV-1a of what it names, so every server picks the same.
std::int64_t lock_key(std::string_view kind, const std::string& what) {
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](unsigned char c) {
        hash ^= c;
        hash *= 1099511628211ull;
    };
    for (unsigned char c : kind) mix(c);
    mix(0);
    for (unsigned char c : what) mix(c);
    return static_cast<std::int64_t>(hash);
}

std::string bigint_array(const std::vector<std::int64_t>& keys) {
    std::string text = "{";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(keys[i]);
    }
    return text + "}";
}

class PostgresStore : public Store {
public:
    explicit PostgresStore(std::string url) : url_(std::move(url)), where_(database_named(url_)) {
        Lease lease(*this);
        Connection& c = lease.connection();
        try {
            c.command("BEGIN", "to begin");
            c.exec(LOCK_KEYS, {bigint_array({SCHEMA_LOCK})});
            Result has = c.command("SELECT to_regclass('board_schema') IS NOT NULL", "to look for the schema");
            int version = 0;
            if (has.text(0, 0) == "t") {
                Result v = c.exec(SCHEMA_VERSION, {});
                version = v.rows() > 0 ? static_cast<int>(v.integer(0, 0)) : 0;
            }
            if (version > BOARD_SCHEMA_VERSION)
                throw StoreError("the board's database " + where_ + " was made by a newer board (schema " +
                                     std::to_string(version) + ", this one knows " +
                                     std::to_string(BOARD_SCHEMA_VERSION) + "), and is left as it is",
                                 false);
            if (version == 0) {
                for (const std::string_view statement : BOARD_SCHEMA_V1) c.command(std::string(statement), "to create the schema");
            }
            c.command("COMMIT", "to commit the schema");
        } catch (...) {
            c.roll_back();
            throw;
        }
    }

    std::vector<AddResult> add_entries(const std::vector<NewEntry>& batch) override {
        if (batch.empty()) return {};
        // Every run and name of the batch, locked in one order: a server whose batch shares one
        // waits for the other's commit and then sees it.
        std::vector<std::int64_t> keys;
        for (const NewEntry& n : batch) {
            keys.push_back(lock_key("run", n.id));
            keys.push_back(lock_key("name", n.name_key));
            keys.push_back(lock_key("look", n.look_key.empty() ? n.name_key : n.look_key));
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        const std::string locks = bigint_array(keys);

        for (int attempt = 1;; ++attempt) {
            Lease lease(*this);
            Connection& c = lease.connection();
            bool committing = false;
            try {
                // The locks, then what the database holds of each entry's name, run and id.
                std::vector<Call> calls = {{BEGIN, {}}, {LOCK_KEYS, {locks}}};
                for (const NewEntry& n : batch) {
                    calls.push_back({FIND_PLAYERS, {n.name_key, look_key_of(n)}});
                    calls.push_back({RUN_ENTRY, {n.run_hash}});
                    calls.push_back({ID_TAKEN, {n.id}});
                }
                const std::vector<Settled> settled = settle(batch, c.pipeline(calls), 2);
                // The entries added, then where each entry stands once they are in.
                calls.clear();
                for (std::size_t i = 0; i < batch.size(); ++i) {
                    if (settled[i].result.outcome != AddOutcome::Added) continue;
                    const NewEntry& n = batch[i];
                    const std::string& name_key = settled[i].name_key;
                    if (settled[i].new_player)
                        calls.push_back({INSERT_PLAYER, {n.name_key, look_key_of(n), n.name, n.key_hash, n.created_us}});
                    const EntryFigures& f = n.figures;
                    calls.push_back({ADD_ENTRY, {n.id, n.run_hash, n.code, name_key, f.goal_id, f.goal_score, f.continues,
                                                 f.play_frames, f.total_score, f.passes, n.version, n.created_us,
                                                 f.goal_id, name_key, n.id, f.total_score, n.created_us,
                                                 f.goal_id, name_key, n.id, f.play_frames, f.passes, n.created_us}});
                }
                const std::size_t writes = calls.size();
                std::vector<AddResult> results;
                for (const Settled& s : settled) {
                    results.push_back(s.result);
                    if (s.result.outcome == AddOutcome::Added || s.result.outcome == AddOutcome::AlreadyThere)
                        calls.push_back(rank_call(s.result.entry));
                }
                if (!calls.empty()) {
                    const std::vector<Result> done = c.pipeline(calls);
                    std::size_t at = writes;
                    for (AddResult& r : results) {
                        if (r.outcome != AddOutcome::Added && r.outcome != AddOutcome::AlreadyThere) continue;
                        r.ranks = ranks_of(done[at++]);
                    }
                }
                committing = true;
                c.command("COMMIT", "to commit");
                return results;
            } catch (const PostgresFailure& failure) {
                c.roll_back();
                if (committing && failure.lost())
                    // Committed or not, no one can say: the client sends the run again and
                    // finds it there, or adds it then.
                    throw PostgresFailure("the board's database went away as the entries were committed", true,
                                          failure.state(), true);
                if ((failure.retry() || lease.stale(failure)) && attempt < BATCH_ATTEMPTS) continue;
                // Other servers' batches kept getting in the way: busy, not damaged.
                if (failure.retry()) throw PostgresFailure(failure.what(), true, failure.state(), failure.lost());
                throw;
            } catch (...) {
                c.roll_back();
                throw;
            }
        }
    }

    void make_durable() override {}  // a commit is durable once it returns

    int writers() override { return WRITERS; }

    Ranks ranks(const Entry& entry) override {
        return read([&](Connection& c) { return ranks_in(c, entry); });
    }

    BoardPage board(int goal_id, BoardOrder order, int offset, int limit) override {
        return read([&](Connection& c) {
            BoardPage page;
            page.players = static_cast<int>(c.exec(PLAYERS_ON, {goal_id}).integer(0, 0));
            Result rows = c.exec(order == BoardOrder::Score ? PAGE_SCORE : PAGE_TIME, {goal_id, limit, offset});
            for (int row = 0; row < rows.rows(); ++row) page.rows.push_back({offset + row + 1, entry_of(rows, row)});
            return page;
        });
    }

    std::vector<GoalSummary> goals() override {
        return read([&](Connection& c) {
            // One snapshot for the twenty goals.
            c.command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", "to begin");
            std::vector<GoalSummary> goals;
            for (int goal = 0; goal < BOARD_GOAL_COUNT; ++goal) {
                GoalSummary summary;
                summary.goal_id = goal;
                summary.players = static_cast<int>(c.exec(PLAYERS_ON, {goal}).integer(0, 0));
                Result best = c.exec(PAGE_SCORE, {goal, 1, 0});
                if (best.rows() > 0) summary.best = entry_of(best, 0);
                Result fastest = c.exec(PAGE_TIME, {goal, 1, 0});
                if (fastest.rows() > 0) summary.fastest = entry_of(fastest, 0);
                goals.push_back(std::move(summary));
            }
            c.command("COMMIT", "to end a read");
            return goals;
        });
    }

    std::optional<Entry> entry(const std::string& id) override {
        return read([&](Connection& c) { return entry_in(c, id); });
    }

    std::optional<std::vector<Entry>> player_bests(const std::string& name_key, const std::string& look_key) override {
        return read([&](Connection& c) -> std::optional<std::vector<Entry>> {
            Result player = c.exec(FIND_PLAYER, {name_key, look_key.empty() ? name_key : look_key});
            if (player.rows() == 0) return std::nullopt;
            Result rows = c.exec(PLAYER_BESTS, {player.text(0, 0)});
            std::vector<Entry> bests;
            for (int row = 0; row < rows.rows(); ++row) bests.push_back(entry_of(rows, row));
            return bests;
        });
    }

    bool set_hidden(const std::string& id, bool hidden) override {
        for (int attempt = 1;; ++attempt) {
            Lease lease(*this);
            Connection& c = lease.connection();
            try {
                c.command("BEGIN", "to begin");
                Result owner = c.exec(ENTRY_OWNER, {id});
                if (owner.rows() == 0) {
                    c.command("COMMIT", "to commit");
                    return false;
                }
                const std::string name_key = owner.text(0, 0);
                const int goal_id = static_cast<int>(owner.integer(0, 1));
                // The player's locks, as a batch takes them (a batch naming this player shares
                // one of the two): their bests change under no one's feet.
                std::vector<std::int64_t> player_locks = {lock_key("name", name_key), lock_key("look", owner.text(0, 2))};
                std::sort(player_locks.begin(), player_locks.end());
                c.exec(LOCK_KEYS, {bigint_array(player_locks)});
                c.exec(SET_HIDDEN, {id, hidden ? 1 : 0});
                // The player's bests on this goal, made again from their visible entries.
                c.exec(DROP_BEST_SCORE, {goal_id, name_key});
                c.exec(DROP_BEST_TIME, {goal_id, name_key});
                Result visible = c.exec(VISIBLE_OF_PLAYER, {goal_id, name_key});
                std::vector<Call> offers;
                for (int row = 0; row < visible.rows(); ++row) {
                    const Entry e = entry_of(visible, row);
                    offer_best_calls(offers, name_key, e.id, e.figures, e.created_us);
                }
                if (!offers.empty()) c.pipeline(offers);
                c.command("COMMIT", "to commit");
                return true;
            } catch (const PostgresFailure& failure) {
                c.roll_back();
                // Hiding twice is hiding once: taken again whatever became of the first try.
                if ((failure.retry() || lease.stale(failure)) && attempt < BATCH_ATTEMPTS) continue;
                throw;
            } catch (...) {
                c.roll_back();
                throw;
            }
        }
    }

    void each_entry(const std::function<void(const Entry&)>& visit) override {
        // A page at a time, the connection given back between pages: `visit` may hide an entry.
        std::optional<std::pair<std::int64_t, std::string>> after;
        for (;;) {
            std::vector<Entry> page = read([&](Connection& c) {
                Result rows = after ? c.exec(ENTRIES_AFTER, {after->first, after->second, EACH_ENTRY_PAGE})
                                    : c.exec(ENTRIES_FIRST, {EACH_ENTRY_PAGE});
                std::vector<Entry> entries;
                for (int row = 0; row < rows.rows(); ++row) {
                    Entry e = entry_of(rows, row);
                    e.code = rows.text(row, 11);
                    entries.push_back(std::move(e));
                }
                return entries;
            });
            for (const Entry& e : page) visit(e);
            if (page.size() < static_cast<std::size_t>(EACH_ENTRY_PAGE)) return;
            after = std::make_pair(page.back().created_us, page.back().id);
        }
    }

    int schema_version() override {
        return read([&](Connection& c) {
            Result v = c.exec(SCHEMA_VERSION, {});
            return v.rows() > 0 ? static_cast<int>(v.integer(0, 0)) : 0;
        });
    }

private:
    // A connection of the pool for the length of one call: a pooled one when there is one, a
    // new one otherwise, at most POOL_SIZE at once. Given back only when sound.
    class Lease {
    public:
        explicit Lease(PostgresStore& store) : store_(store) {
            std::unique_lock lock(store.pool_mutex_);
            store.pool_free_.wait(lock, [&] { return !store.idle_.empty() || store.open_ < POOL_SIZE; });
            if (!store.idle_.empty()) {
                connection_ = std::move(store.idle_.back());
                store.idle_.pop_back();
                pooled_ = true;
                return;
            }
            ++store.open_;
            lock.unlock();
            try {
                connection_ = std::make_unique<Connection>(store.url_);
            } catch (...) {
                give_back();
                throw;
            }
        }
        ~Lease() { give_back(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Connection& connection() { return *connection_; }

        // True when the failure was the pool's connection gone stale (the database was
        // restarted since it was last used): the pool is emptied, and the call may be taken
        // again, once, on a new connection.
        bool stale(const PostgresFailure& failure) {
            if (!failure.lost() || !pooled_) return false;
            std::lock_guard lock(store_.pool_mutex_);
            store_.open_ -= static_cast<int>(store_.idle_.size());
            store_.idle_.clear();
            store_.pool_free_.notify_all();
            return true;
        }

    private:
        void give_back() {
            std::lock_guard lock(store_.pool_mutex_);
            if (connection_ != nullptr && connection_->sound()) {
                store_.idle_.push_back(std::move(connection_));
            } else {
                --store_.open_;
            }
            connection_.reset();
            store_.pool_free_.notify_one();
        }

        PostgresStore& store_;
        std::unique_ptr<Connection> connection_;
        bool pooled_ = false;
    };

    template <class Read>
    std::invoke_result_t<Read&, Connection&> read(Read&& body) {
        for (int attempt = 1;; ++attempt) {
            Lease lease(*this);
            try {
                return body(lease.connection());
            } catch (const PostgresFailure& failure) {
                lease.connection().roll_back();
                if (lease.stale(failure) && attempt < BATCH_ATTEMPTS) continue;
                throw;
            } catch (...) {
                lease.connection().roll_back();
                throw;
            }
        }
    }

    static std::optional<Entry> entry_in(Connection& c, const std::string& id) {
        Result r = c.exec(ENTRY_BY_ID, {id});
        if (r.rows() == 0) return std::nullopt;
        Entry e = entry_of(r, 0);
        e.code = r.text(0, 11);
        return e;
    }

    static const std::string& look_key_of(const NewEntry& n) { return n.look_key.empty() ? n.name_key : n.look_key; }

    static void offer_best_calls(std::vector<Call>& calls, const std::string& name_key, const std::string& id,
                                 const EntryFigures& f, std::int64_t created_us) {
        calls.push_back({OFFER_SCORE, {f.goal_id, name_key, id, f.total_score, created_us}});
        calls.push_back({OFFER_TIME, {f.goal_id, name_key, id, f.play_frames, f.passes, created_us}});
    }

    static Call rank_call(const Entry& e) {
        const EntryFigures& f = e.figures;
        return {AHEAD, {f.goal_id, f.total_score, e.created_us, e.id, f.goal_id, f.play_frames, f.passes, e.created_us, e.id}};
    }

    static Ranks ranks_of(const Result& ahead) {
        return {static_cast<int>(ahead.integer(0, 0)) + 1, static_cast<int>(ahead.integer(0, 1)) + 1};
    }

    static Ranks ranks_in(Connection& c, const Entry& e) {
        const Call call = rank_call(e);
        return ranks_of(c.exec(call.which, call.parameters));
    }

    // An entry of a batch as settled before the writes: its outcome, and when added, the
    // player it goes to and whether that player is new.
    struct Settled {
        AddResult result;
        std::string name_key;
        bool new_player = false;
    };

    // Each entry of a batch in order, from what the database held of it once the batch's locks
    // were taken (FIND_PLAYERS, RUN_ENTRY and ID_TAKEN for each, from found[at] on) and what
    // the entries before it in the batch add: the second of two with the same run sees the
    // first, a name sees the player an earlier entry made.
    static std::vector<Settled> settle(const std::vector<NewEntry>& batch, const std::vector<Result>& found,
                                       std::size_t at) {
        struct Player {
            std::string name_key, look_key, key_hash, name;
        };
        std::vector<Player> new_players;
        std::map<std::string, std::size_t> new_runs;  // run_hash: the entry of the batch that adds it
        std::set<std::string> new_ids;
        std::vector<Settled> settled(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i, at += 3) {
            const NewEntry& n = batch[i];
            const std::string& look_key = look_key_of(n);
            AddResult& result = settled[i].result;
            std::vector<Player> players;
            const Result& stored = found[at];
            for (int row = 0; row < stored.rows(); ++row)
                players.push_back({stored.text(row, 0), "", stored.text(row, 1), stored.text(row, 2)});
            for (const Player& p : new_players)
                if (p.name_key == n.name_key || p.look_key == look_key) players.push_back(p);
            if (std::any_of(players.begin(), players.end(), [&](const Player& p) { return p.key_hash != n.key_hash; })) {
                result.outcome = AddOutcome::NameTaken;
                continue;
            }
            // The player the name is: the one sharing its name_key, else the one sharing its look_key.
            auto player = std::find_if(players.begin(), players.end(),
                                       [&](const Player& p) { return p.name_key == n.name_key; });
            if (player == players.end()) player = players.begin();
            const bool known = player != players.end();
            const std::string name_key = known ? player->name_key : n.name_key;

            const Result& run = found[at + 1];
            const auto earlier = new_runs.find(n.run_hash);
            if (run.rows() > 0 || earlier != new_runs.end()) {
                const std::string& owner = run.rows() > 0 ? run.text(0, 12) : settled[earlier->second].name_key;
                if (owner != name_key) {
                    result.outcome = AddOutcome::OtherName;
                    continue;
                }
                result.outcome = AddOutcome::AlreadyThere;
                if (run.rows() > 0) {
                    result.entry = entry_of(run, 0);
                    result.entry.code = run.text(0, 11);
                } else {
                    result.entry = settled[earlier->second].result.entry;
                }
                continue;
            }
            if (found[at + 2].integer(0, 0) != 0 || new_ids.contains(n.id)) {
                result.outcome = AddOutcome::IdClash;
                continue;
            }
            if (!known) new_players.push_back({n.name_key, look_key, n.key_hash, n.name});
            new_runs.emplace(n.run_hash, i);
            new_ids.insert(n.id);
            settled[i].name_key = name_key;
            settled[i].new_player = !known;
            result.outcome = AddOutcome::Added;
            result.entry = {n.id, known ? player->name : n.name, n.figures, n.created_us, n.version, false, n.code};
        }
        return settled;
    }

    std::string url_;
    std::string where_;
    std::mutex pool_mutex_;
    std::condition_variable pool_free_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;
};

}  // namespace

std::unique_ptr<Store> open_postgres_store(const std::string& url) { return std::make_unique<PostgresStore>(url); }
