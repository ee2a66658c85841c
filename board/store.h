// What the board keeps, behind one small interface with two back ends (SQLite in a folder,
// PostgreSQL at a URL): players (a name and its key's hash), entries (a proven run, its
// figures, who and when), and each player's best on each goal's two boards.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The goals a run can reach, numbered 0 to BOARD_GOAL_COUNT - 1 (the game's GOAL_COUNT).
constexpr int BOARD_GOAL_COUNT = 20;

// The version of the schema this program creates and reads. A database that says more was
// written by a newer board and is refused, untouched.
constexpr int BOARD_SCHEMA_VERSION = 1;

// A run's figures, all of them from its replay.
struct EntryFigures {
    int goal_id = -1;
    int goal_score = 0;
    int continues = 0;
    int play_frames = 0;  // the clear time, in frames
    int total_score = 0;
    std::int64_t passes = 0;  // the passes of the cut run, up to the one that reached the goal
    bool operator==(const EntryFigures&) const = default;
};

// One entry as the board shows it.
struct Entry {
    std::string id;    // 16 lower-case hex digits: the start of run_hash
    std::string name;  // the player's name, as its first key took it
    EntryFigures figures;
    std::int64_t created_us = 0;  // when it was accepted, microseconds since 1970 (UTC)
    std::string version;          // the game version whose replay proved it
    bool hidden = false;          // off the boards (kept as evidence)
    std::string code;             // the cut run's tgr1: code; filled by entry() and each_entry() only
    bool operator==(const Entry&) const = default;
};

// A proven run on its way into the store. The caller computes every field.
struct NewEntry {
    std::string id;        // the first 16 hex digits of run_hash
    std::string run_hash;  // SHA-256 (hex) of the cut run's plain script text: the same
                           // passes give the same hash however the lines were split
    std::string code;
    EntryFigures figures;
    std::string name;      // NFKC form, as shown
    std::string name_key;  // the name's two sameness keys (PlayerName's same_key and
    std::string look_key;  // look_key): names alike share one; an empty look_key is name_key
    std::string key_hash;  // SHA-256 (hex) of the player's key; the key itself is never stored
    std::string version;
    std::int64_t created_us = 0;
};

enum class AddOutcome {
    Added,         // a new entry
    AlreadyThere,  // this very run already stands under this name (the stored entry is given)
    OtherName,     // this run already stands under another name
    NameTaken,     // the name belongs to another key
    IdClash,       // another run holds this id (16 hex digits of two different hashes alike)
};

struct Ranks {
    int score = 0;  // 1 + the other players' bests ahead of the entry on the goal's score board
    int time = 0;   // the same on its time board
};

struct AddResult {
    AddOutcome outcome = AddOutcome::Added;
    Entry entry;  // Added / AlreadyThere: the entry as stored
    Ranks ranks;  // Added / AlreadyThere: after the batch's commit
};

enum class BoardOrder {
    Score,  // total_score high to low
    Time,   // play_frames, then passes, low to high
};
// On both boards a tie goes to the earlier entry (created_us; the id only when two entries
// share the microsecond, so that every server gives the same order).

struct BoardRow {
    int rank = 0;
    Entry entry;
    bool operator==(const BoardRow&) const = default;
};

struct BoardPage {
    int players = 0;  // players with a visible entry on this goal
    std::vector<BoardRow> rows;
    bool operator==(const BoardPage&) const = default;
};

struct GoalSummary {
    int goal_id = 0;
    int players = 0;
    std::optional<Entry> best;     // first on the score board
    std::optional<Entry> fastest;  // first on the time board
};

// Thrown by every call. `transient`: the database cannot be reached or is busy right now
// (the API answers 503 and the client tries again); otherwise the store is unusable
// (a damaged file, a schema from a newer board) and `what()` says so in one sentence.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& sentence, bool transient)
        : std::runtime_error(sentence), transient_(transient) {}
    bool transient() const { return transient_; }

private:
    bool transient_;
};

// Every call may come from any thread at once; an implementation serialises what it must.
class Store {
public:
    virtual ~Store() = default;

    // Puts a batch of proven entries into the board in one transaction (group commit) and
    // returns once it is committed (durable once make_durable() returns), a result for each
    // in the batch's order. Entries of one batch are taken in order: the second of two with
    // the same run sees the first.
    // A name that shares either key with a player is that player's (with both, the one whose
    // name_key it shares): taken when their key is another, else the entry is theirs. A name
    // that shares neither is a new player's, taken by the entry's key.
    virtual std::vector<AddResult> add_entries(const std::vector<NewEntry>& batch) = 0;

    // Returns once every transaction committed before the call is on disk, so that the
    // writer can go on with the next batch while the last one is flushed; one flush for
    // all of them.
    virtual void make_durable() = 0;

    // How many batches add_entries takes to good effect at once, each on a thread of its own.
    virtual int writers() { return 1; }

    // Where an entry stands on both boards of its goal (a hidden one: where it would).
    virtual Ranks ranks(const Entry& entry) = 0;

    // A page of a goal's board: each player once, with their best visible entry for it.
    // Rows are ranked from offset + 1.
    virtual BoardPage board(int goal_id, BoardOrder order, int offset, int limit) = 0;

    // All BOARD_GOAL_COUNT goals in order.
    virtual std::vector<GoalSummary> goals() = 0;

    // One entry with its code, hidden or not; nothing when there is no such id.
    virtual std::optional<Entry> entry(const std::string& id) = 0;

    // The player's best visible entry by score on each goal they reached, in goal order;
    // nothing when no player's name shares either key (found as add_entries finds them).
    virtual std::optional<std::vector<Entry>> player_bests(const std::string& name_key, const std::string& look_key) = 0;

    // Takes an entry off the boards or puts it back; false when there is no such id.
    virtual bool set_hidden(const std::string& id, bool hidden) = 0;

    // Every stored entry with its code, hidden ones too, oldest first (recheck).
    virtual void each_entry(const std::function<void(const Entry&)>& visit) = 0;

    // The schema version the database holds (after opening: BOARD_SCHEMA_VERSION).
    virtual int schema_version() = 0;
};
