// The SQLite back end: one connection for the writes (the group commit's writer, hide and
// unhide), one that copies the write-ahead log into the database on a thread of its own,
// and a small pool of read-only connections for the boards, all on one WAL file.
#include "board/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "board/schema.h"

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr const char* DATABASE_FILE = "board.sqlite3";
constexpr std::size_t KEPT_PAGES = 256;  // board pages a connection keeps between commits

bool transient_code(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL || primary == SQLITE_IOERR ||
           primary == SQLITE_NOMEM;
}

[[noreturn]] void fail(sqlite3* db, int code, const std::string& doing) {
    throw StoreError("the board's database failed " + doing + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code)),
                     transient_code(code));
}

// One connection to the database, with the statements it has prepared: each query's text is
// parsed once per connection and its statement reused (reset) from then on.
class Connection {
public:
    Connection(const std::string& path, bool writer) {
        const int flags = writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        const int code = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (code != SQLITE_OK) {
            const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
            sqlite3_close(db_);
            throw StoreError("cannot open the board's database " + path + ": " + why, transient_code(code));
        }
        sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
        sqlite3_extended_result_codes(db_, 1);
    }
    ~Connection() {
        for (auto& [sql, prepared] : prepared_) sqlite3_finalize(prepared.stmt);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* db() const { return db_; }

    // A prepared statement, whether it is taken, and the index of each of its $N parameters
    // ([N], 0 when it has none), looked up once when it is prepared.
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        bool in_use = false;
        std::vector<int> parameters;
    };

    // The statement for `sql`, ready to bind, marked taken. When that query's statement is
    // already in use (a query inside another of the same text), a new one, in `spare`, which
    // the caller finalizes when it gives it back.
    Prepared* take(std::string_view sql, Prepared& spare) {
        auto found = prepared_.find(sql);
        if (found != prepared_.end() && !found->second.in_use) {
            found->second.in_use = true;
            return &found->second;
        }
        sqlite3_stmt* stmt = nullptr;
        const bool keep = found == prepared_.end();
        const int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                            keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
        if (code != SQLITE_OK) fail(db_, code, "to prepare a query");
        Prepared& taken = keep ? prepared_.emplace(std::string(sql), Prepared{}).first->second : spare;
        taken.stmt = stmt;
        taken.in_use = true;
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt, i);
            const int n = name != nullptr && name[0] == '$' ? std::atoi(name + 1) : 0;
            if (n <= 0) continue;
            if (static_cast<std::size_t>(n) >= taken.parameters.size()) taken.parameters.resize(static_cast<std::size_t>(n) + 1);
            taken.parameters[static_cast<std::size_t>(n)] = i;
        }
        return &taken;
    }
    // Gives back what take() gave.
    void give_back(Prepared* taken, const Prepared& spare) {
        if (taken == &spare) {
            sqlite3_finalize(taken->stmt);
            return;
        }
        sqlite3_reset(taken->stmt);
        sqlite3_clear_bindings(taken->stmt);
        taken->in_use = false;
    }

private:
    sqlite3* db_ = nullptr;
    std::map<std::string, Prepared, std::less<>> prepared_;

public:
    // The board pages this connection has read, while the database stays as it was when
    // they were read (`pages_version`: SQLite's data_version, which moves with every commit
    // of any other connection, in this process or another).
    std::int64_t pages_version = -1;
    std::map<std::tuple<int, BoardOrder, int, int>, BoardPage> pages;
};

// One prepared statement, its parameters bound by their $N names.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql)
        : connection_(connection), taken_(connection.take(sql, spare_)), stmt_(taken_->stmt) {}
    ~Statement() { connection_.give_back(taken_, spare_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int n, std::int64_t value) {
        const int at = index(n);
        if (at != 0) check(sqlite3_bind_int64(stmt_, at, value));
        return *this;
    }
    Statement& bind(int n, const std::string& value) {
        const int at = index(n);
        if (at != 0) check(sqlite3_bind_text(stmt_, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row.
    bool step() {
        const int code = sqlite3_step(stmt_);
        if (code == SQLITE_ROW) return true;
        if (code == SQLITE_DONE) return false;
        fail(connection_.db(), code, "a query");
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }

private:
    int index(int n) const {
        const std::vector<int>& at = taken_->parameters;
        return n > 0 && static_cast<std::size_t>(n) < at.size() ? at[static_cast<std::size_t>(n)] : 0;
    }
    void check(int code) const {
        if (code != SQLITE_OK) fail(connection_.db(), code, "to bind a parameter");
    }
    Connection& connection_;
    Connection::Prepared spare_;  // initialised before taken_, which take() may make it
    Connection::Prepared* taken_;
    sqlite3_stmt* stmt_;
};

void run(Connection& db, std::string_view sql) {
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

// The entry columns of board_sql's selects, from column `at` on.
Entry entry_of(const Statement& row, int at = 0) {
    Entry e;
    e.id = row.text(at + 0);
    e.name = row.text(at + 1);
    e.figures.goal_id = static_cast<int>(row.integer(at + 2));
    e.figures.goal_score = static_cast<int>(row.integer(at + 3));
    e.figures.continues = static_cast<int>(row.integer(at + 4));
    e.figures.play_frames = static_cast<int>(row.integer(at + 5));
    e.figures.total_score = static_cast<int>(row.integer(at + 6));
    e.figures.passes = row.integer(at + 7);
    e.created_us = row.integer(at + 8);
    e.version = row.text(at + 9);
    e.hidden = row.integer(at + 10) != 0;
    return e;
}

const std::string ENTRY_SELECT = "SELECT " + std::string(board_sql::ENTRY_COLUMNS) +
                                 ", e.code FROM entries e JOIN players p ON p.name_key = e.name_key ";

// A write transaction, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& db) : db_(db) { run(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        run(db_, "COMMIT");
        done_ = true;
    }

private:
    Connection& db_;
    bool done_ = false;
};

void offer_best(Connection& db, const std::string& name_key, const std::string& id, const EntryFigures& f,
                std::int64_t created_us) {
    Statement(db, board_sql::OFFER_BEST_SCORE)
        .bind(1, f.goal_id)
        .bind(2, name_key)
        .bind(3, id)
        .bind(4, f.total_score)
        .bind(5, created_us)
        .step();
    Statement(db, board_sql::OFFER_BEST_TIME)
        .bind(1, f.goal_id)
        .bind(2, name_key)
        .bind(3, id)
        .bind(4, f.play_frames)
        .bind(5, f.passes)
        .bind(6, created_us)
        .step();
}

Ranks ranks_in(Connection& db, const Entry& e) {
    Ranks ranks;
    Statement score(db, board_sql::COUNT_AHEAD_SCORE);
    score.bind(1, e.figures.goal_id).bind(2, e.figures.total_score).bind(3, e.created_us).bind(4, e.id);
    ranks.score = score.step() ? static_cast<int>(score.integer(0)) + 1 : 1;
    Statement time(db, board_sql::COUNT_AHEAD_TIME);
    time.bind(1, e.figures.goal_id).bind(2, e.figures.play_frames).bind(3, e.figures.passes).bind(4, e.created_us).bind(5, e.id);
    ranks.time = time.step() ? static_cast<int>(time.integer(0)) + 1 : 1;
    return ranks;
}

std::optional<Entry> entry_in(Connection& db, const std::string& id) {
    Statement select(db, ENTRY_SELECT + "WHERE e.id = $1");
    select.bind(1, id);
    if (!select.step()) return std::nullopt;
    Entry e = entry_of(select);
    e.code = select.text(11);
    return e;
}

class SqliteStore : public Store {
public:
    explicit SqliteStore(std::string path) : path_(std::move(path)), writer_(path_, true) {
        Connection& db = writer_;
        run(db, "PRAGMA journal_mode = WAL");
        // Commits are flushed by make_durable(), once for all that came before it, so that
        // the writer need not wait for the disk between batches; SQLite still flushes the
        // log before it copies it into the database, and the database after.
        run(db, "PRAGMA synchronous = NORMAL");
        run(db, "PRAGMA foreign_keys = ON");
        Transaction t(db);
        int version = 0;
        {
            Statement has(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'board_schema'");
            if (has.step() && has.integer(0) != 0) {
                Statement select(db, "SELECT MAX(version) FROM board_schema");
                if (select.step()) version = static_cast<int>(select.integer(0));
            }
        }
        if (version > BOARD_SCHEMA_VERSION)
            throw StoreError("the board's database " + path_ + " was made by a newer board (schema " +
                                 std::to_string(version) + ", this one knows " + std::to_string(BOARD_SCHEMA_VERSION) +
                                 "), and is left as it is",
                             false);
        if (version == 0) {
            for (const std::string_view statement : BOARD_SCHEMA_V1) run(db, statement);
        }
        t.commit();
        make_durable();
        checkpointing_ = std::make_unique<Connection>(path_, true);
        run(*checkpointing_, "SELECT version FROM board_schema");  // opens the log: a checkpoint before that does nothing
        checkpointer_ = std::thread([this] { checkpoints(); });
        sqlite3_wal_hook(db.db(), &SqliteStore::committed, this);  // in place of SQLite's own checkpoints
    }

    ~SqliteStore() override {
        sqlite3_wal_hook(writer_.db(), nullptr, nullptr);
        {
            std::lock_guard lock(checkpoint_mutex_);
            closing_ = true;
        }
        checkpoint_wanted_.notify_one();
        checkpointer_.join();
        if (log_fd_ >= 0) close(log_fd_);
    }

    std::vector<AddResult> add_entries(const std::vector<NewEntry>& batch) override {
        std::lock_guard lock(write_mutex_);
        Connection& db = writer_;
        Transaction t(db);
        std::vector<AddResult> results(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i) results[i] = add_one(db, batch[i]);
        for (AddResult& r : results) {
            if (r.outcome == AddOutcome::Added || r.outcome == AddOutcome::AlreadyThere) r.ranks = ranks_in(db, r.entry);
        }
        t.commit();
        return results;
    }

    void make_durable() override {
        std::lock_guard lock(log_mutex_);
        const std::string log = path_ + "-wal";
        struct stat now {};
        if (stat(log.c_str(), &now) != 0) {
            if (errno == ENOENT) return;  // no log: all of it is in the database, flushed
            throw StoreError("cannot find the board's log " + log + ": " + std::strerror(errno), true);
        }
        struct stat held {};
        if (log_fd_ < 0 || fstat(log_fd_, &held) != 0 || held.st_ino != now.st_ino || held.st_dev != now.st_dev) {
            if (log_fd_ >= 0) close(log_fd_);
            log_fd_ = open(log.c_str(), O_RDONLY | O_CLOEXEC);
            if (log_fd_ < 0) throw StoreError("cannot open the board's log " + log + ": " + std::strerror(errno), true);
        }
        if (fdatasync(log_fd_) != 0)
            throw StoreError("the board's log " + log + " could not be flushed: " + std::strerror(errno), true);
    }

    Ranks ranks(const Entry& entry) override {
        Reader r(*this);
        return ranks_in(r.connection(), entry);
    }

    // A board is read far more often than it changes: each connection keeps the pages it
    // read until the next commit.
    BoardPage board(int goal_id, BoardOrder order, int offset, int limit) override {
        Reader r(*this);
        Connection& c = r.connection();
        {
            Statement version(c, "PRAGMA data_version");  // before the first read of the snapshot
            const std::int64_t now = version.step() ? version.integer(0) : -1;
            if (now != c.pages_version || c.pages.size() >= KEPT_PAGES) c.pages.clear();
            c.pages_version = now;
        }
        const auto key = std::make_tuple(goal_id, order, offset, limit);
        if (const auto kept = c.pages.find(key); kept != c.pages.end()) return kept->second;
        BoardPage page;
        page.players = players_on(c, goal_id);
        Statement select(c, order == BoardOrder::Score ? board_sql::SCORE_PAGE : board_sql::TIME_PAGE);
        select.bind(1, goal_id).bind(2, limit).bind(3, offset);
        int rank = offset;
        while (select.step()) page.rows.push_back({++rank, entry_of(select)});
        c.pages.emplace(key, page);
        return page;
    }

    std::vector<GoalSummary> goals() override {
        Reader r(*this);
        std::vector<GoalSummary> goals;
        for (int goal = 0; goal < BOARD_GOAL_COUNT; ++goal) {
            GoalSummary summary;
            summary.goal_id = goal;
            summary.players = players_on(r.connection(), goal);
            summary.best = first_of(r.connection(), board_sql::SCORE_PAGE, goal);
            summary.fastest = first_of(r.connection(), board_sql::TIME_PAGE, goal);
            goals.push_back(std::move(summary));
        }
        return goals;
    }

    std::optional<Entry> entry(const std::string& id) override {
        Reader r(*this);
        return entry_in(r.connection(), id);
    }

    std::optional<std::vector<Entry>> player_bests(const std::string& name_key, const std::string& look_key) override {
        Reader r(*this);
        Statement player(r.connection(), board_sql::FIND_PLAYERS);
        player.bind(1, name_key).bind(2, look_key.empty() ? name_key : look_key);
        if (!player.step()) return std::nullopt;
        const std::string found = player.text(0);
        std::vector<Entry> bests;
        Statement select(r.connection(), board_sql::PLAYER_BESTS);
        select.bind(1, found);
        while (select.step()) bests.push_back(entry_of(select));
        return bests;
    }

    bool set_hidden(const std::string& id, bool hidden) override {
        std::lock_guard lock(write_mutex_);
        Connection& db = writer_;
        Transaction t(db);
        std::string name_key;
        std::int64_t goal_id = 0;
        {
            Statement select(db, "SELECT name_key, goal_id FROM entries WHERE id = $1");
            select.bind(1, id);
            if (!select.step()) return false;
            name_key = select.text(0);
            goal_id = select.integer(1);
        }
        Statement(db, "UPDATE entries SET hidden = $2 WHERE id = $1").bind(1, id).bind(2, hidden ? 1 : 0).step();
        // The player's bests on this goal, made again from their visible entries.
        Statement(db, "DELETE FROM best_by_score WHERE goal_id = $1 AND name_key = $2").bind(1, goal_id).bind(2, name_key).step();
        Statement(db, "DELETE FROM best_by_time WHERE goal_id = $1 AND name_key = $2").bind(1, goal_id).bind(2, name_key).step();
        Statement visible(db, "SELECT " + std::string(board_sql::ENTRY_COLUMNS) +
                                  " FROM entries e JOIN players p ON p.name_key = e.name_key"
                                  " WHERE e.goal_id = $1 AND e.name_key = $2 AND e.hidden = 0");
        visible.bind(1, goal_id).bind(2, name_key);
        while (visible.step()) {
            const Entry e = entry_of(visible);
            offer_best(db, name_key, e.id, e.figures, e.created_us);
        }
        t.commit();
        make_durable();
        return true;
    }

    void each_entry(const std::function<void(const Entry&)>& visit) override {
        Reader r(*this);
        Statement select(r.connection(), ENTRY_SELECT + "ORDER BY e.created_us, e.id");
        while (select.step()) {
            Entry e = entry_of(select);
            e.code = select.text(11);
            visit(e);
        }
    }

    int schema_version() override {
        Reader r(*this);
        Statement select(r.connection(), "SELECT MAX(version) FROM board_schema");
        return select.step() ? static_cast<int>(select.integer(0)) : 0;
    }

private:
    // A read-only connection from the pool for the length of one call.
    class Reader {
    public:
        explicit Reader(SqliteStore& store) : store_(store) {
            {
                std::lock_guard lock(store.pool_mutex_);
                if (!store.pool_.empty()) {
                    connection_ = std::move(store.pool_.back());
                    store.pool_.pop_back();
                }
            }
            if (connection_ == nullptr) connection_ = std::make_unique<Connection>(store.path_, false);
            run(*connection_, "BEGIN");  // one snapshot for the whole call
        }
        ~Reader() {
            sqlite3_exec(connection_->db(), "COMMIT", nullptr, nullptr, nullptr);
            std::lock_guard lock(store_.pool_mutex_);
            store_.pool_.push_back(std::move(connection_));
        }
        Connection& connection() const { return *connection_; }

    private:
        SqliteStore& store_;
        std::unique_ptr<Connection> connection_;
    };

    static int players_on(Connection& db, int goal_id) {
        Statement count(db, board_sql::COUNT_PLAYERS);
        count.bind(1, goal_id);
        return count.step() ? static_cast<int>(count.integer(0)) : 0;
    }

    static std::optional<Entry> first_of(Connection& db, std::string_view page, int goal_id) {
        Statement select(db, page);
        select.bind(1, goal_id).bind(2, 1).bind(3, 0);
        if (!select.step()) return std::nullopt;
        return entry_of(select);
    }

    AddResult add_one(Connection& db, const NewEntry& n) {
        AddResult result;
        const std::string& look_key = n.look_key.empty() ? n.name_key : n.look_key;
        std::optional<std::string> player_key;  // the player the name is, when it is one's
        std::string player_name;
        {
            Statement players(db, board_sql::NAME_PLAYERS);
            players.bind(1, n.name_key).bind(2, look_key);
            while (players.step()) {
                if (players.text(1) != n.key_hash) {
                    result.outcome = AddOutcome::NameTaken;
                    return result;
                }
                if (!player_key || players.text(0) == n.name_key) {
                    player_key = players.text(0);
                    player_name = players.text(2);
                }
            }
        }
        const std::string& name_key = player_key ? *player_key : n.name_key;
        {
            // The id is the start of the run's hash: the same run has the same id.
            Statement same(db, "SELECT run_hash, name_key FROM entries WHERE id = $1");
            same.bind(1, n.id);
            if (same.step()) {
                if (same.text(0) != n.run_hash) {
                    result.outcome = AddOutcome::IdClash;
                } else if (same.text(1) != name_key) {
                    result.outcome = AddOutcome::OtherName;
                } else {
                    result.outcome = AddOutcome::AlreadyThere;
                    result.entry = *entry_in(db, n.id);
                }
                return result;
            }
        }
        if (!player_key) {
            Statement(db,
                      "INSERT INTO players (name_key, look_key, name, key_hash, created_us) VALUES ($1, $2, $3, $4, $5)")
                .bind(1, n.name_key)
                .bind(2, look_key)
                .bind(3, n.name)
                .bind(4, n.key_hash)
                .bind(5, n.created_us)
                .step();
        }
        Statement(db,
                  "INSERT INTO entries (id, run_hash, code, name_key, goal_id, goal_score, continues, play_frames, "
                  "total_score, passes, version, created_us, hidden) "
                  "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, 0)")
            .bind(1, n.id)
            .bind(2, n.run_hash)
            .bind(3, n.code)
            .bind(4, name_key)
            .bind(5, n.figures.goal_id)
            .bind(6, n.figures.goal_score)
            .bind(7, n.figures.continues)
            .bind(8, n.figures.play_frames)
            .bind(9, n.figures.total_score)
            .bind(10, n.figures.passes)
            .bind(11, n.version)
            .bind(12, n.created_us)
            .step();
        offer_best(db, name_key, n.id, n.figures, n.created_us);
        result.outcome = AddOutcome::Added;
        result.entry.id = n.id;
        result.entry.name = player_key ? player_name : n.name;
        result.entry.figures = n.figures;
        result.entry.created_us = n.created_us;
        result.entry.version = n.version;
        return result;
    }

    // After each commit, on the writer's thread, with the pages the log holds.
    static int committed(void* context, sqlite3* db, const char*, int pages) {
        auto* store = static_cast<SqliteStore*>(context);
        if (pages < store->next_copy_ - SQLITE_LOG_COPY_STEP) store->next_copy_ = SQLITE_LOG_COPY_PAGES;  // begun again
        if (pages >= SQLITE_LOG_PAGES_AT_MOST) {
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } else if (pages >= store->next_copy_) {
            // Near the end, more often, so that little is left for the writer.
            const bool near_end = pages >= SQLITE_LOG_PAGES_AT_MOST - SQLITE_LOG_COPY_STEP;
            store->next_copy_ = pages + (near_end ? SQLITE_LOG_COPY_STEP / 5 : SQLITE_LOG_COPY_STEP);
            {
                std::lock_guard lock(store->checkpoint_mutex_);
                store->checkpoint_due_ = true;
            }
            store->checkpoint_wanted_.notify_one();
        }
        return SQLITE_OK;
    }

    // A checkpoint that fails (busy with the writer's own) is left to the next: the log
    // keeps every commit until then.
    void checkpoints() {
        for (;;) {
            {
                std::unique_lock lock(checkpoint_mutex_);
                checkpoint_wanted_.wait(lock, [this] { return closing_ || checkpoint_due_; });
                if (closing_) return;
                checkpoint_due_ = false;
            }
            sqlite3_wal_checkpoint_v2(checkpointing_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }

    std::string path_;
    Connection writer_;
    int next_copy_ = SQLITE_LOG_COPY_PAGES;  // the log's pages at which the next copy is asked for
    std::unique_ptr<Connection> checkpointing_;
    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wanted_;
    bool checkpoint_due_ = false;
    bool closing_ = false;
    std::thread checkpointer_;
    std::mutex log_mutex_;
    int log_fd_ = -1;  // the write-ahead log, for make_durable()
    std::mutex write_mutex_;
    std::mutex pool_mutex_;
    std::vector<std::unique_ptr<Connection>> pool_;
};

}  // namespace

std::unique_ptr<Store> open_sqlite_store(const std::string& folder) {
    // The folder and the ones above it, private to the board's user.
    for (std::size_t at = folder.find('/', 1); ; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw StoreError("cannot make the board's folder " + part + ": " + std::strerror(errno), false);
        if (at == std::string::npos) break;
    }
    return std::make_unique<SqliteStore>(folder + "/" + DATABASE_FILE);
}
