// The board's schema, in SQL that SQLite and PostgreSQL both take (plain types, no
// back-end extensions), and the queries both back ends share. Parameters are always bound
// ($1, $2, …: SQLite reads them as numbered parameters too), never spliced into the text.
#pragma once

#include <array>
#include <string_view>

// Schema version 1, one statement each, run in order in one transaction on an empty
// database. A later version appends its migration steps in a list of its own.
constexpr std::array<std::string_view, 10> BOARD_SCHEMA_V1 = {
    // The one row saying which schema this database holds.
    "CREATE TABLE board_schema (version INTEGER NOT NULL)",
    "INSERT INTO board_schema (version) VALUES (1)",
    // A name and the key that took it. name_key and look_key are its two sameness keys: a
    // name that shares either with a player is that player's.
    "CREATE TABLE players ("
    " name_key TEXT PRIMARY KEY,"
    " look_key TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " key_hash TEXT NOT NULL,"
    " created_us BIGINT NOT NULL)",
    // Every proven run, hidden ones too.
    "CREATE TABLE entries ("
    " id TEXT PRIMARY KEY,"
    " run_hash TEXT NOT NULL UNIQUE,"
    " code TEXT NOT NULL,"
    " name_key TEXT NOT NULL REFERENCES players (name_key),"
    " goal_id INTEGER NOT NULL,"
    " goal_score INTEGER NOT NULL,"
    " continues INTEGER NOT NULL,"
    " play_frames INTEGER NOT NULL,"
    " total_score INTEGER NOT NULL,"
    " passes BIGINT NOT NULL,"
    " version TEXT NOT NULL,"
    " created_us BIGINT NOT NULL,"
    " hidden INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX entries_by_player ON entries (name_key, goal_id)",
    "CREATE INDEX entries_by_date ON entries (created_us, id)",
    // Each player's best visible entry per goal on the score board, kept on every insert
    // and hide so that a board page is an index range, not a scan of all entries.
    "CREATE TABLE best_by_score ("
    " goal_id INTEGER NOT NULL,"
    " name_key TEXT NOT NULL,"
    " entry_id TEXT NOT NULL,"
    " total_score INTEGER NOT NULL,"
    " created_us BIGINT NOT NULL,"
    " PRIMARY KEY (goal_id, name_key))",
    "CREATE INDEX best_by_score_order ON best_by_score (goal_id, total_score DESC, created_us, entry_id)",
    // The same on the time board.
    "CREATE TABLE best_by_time ("
    " goal_id INTEGER NOT NULL,"
    " name_key TEXT NOT NULL,"
    " entry_id TEXT NOT NULL,"
    " play_frames INTEGER NOT NULL,"
    " passes BIGINT NOT NULL,"
    " created_us BIGINT NOT NULL,"
    " PRIMARY KEY (goal_id, name_key))",
    "CREATE INDEX best_by_time_order ON best_by_time (goal_id, play_frames, passes, created_us, entry_id)",
};

// The queries, shared so that both back ends rank alike.
namespace board_sql {

constexpr std::string_view ENTRY_COLUMNS =
    "e.id, p.name, e.goal_id, e.goal_score, e.continues, e.play_frames, e.total_score, e.passes, "
    "e.created_us, e.version, e.hidden";

// A player's best moves to `entry` when it is better (a tie keeps the earlier one).
// $1 goal_id, $2 name_key, $3 entry_id, $4 total_score, $5 created_us
constexpr std::string_view OFFER_BEST_SCORE =
    "INSERT INTO best_by_score (goal_id, name_key, entry_id, total_score, created_us) "
    "VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (goal_id, name_key) DO UPDATE SET entry_id = excluded.entry_id, "
    "total_score = excluded.total_score, created_us = excluded.created_us "
    "WHERE excluded.total_score > best_by_score.total_score "
    "OR (excluded.total_score = best_by_score.total_score AND (excluded.created_us < best_by_score.created_us "
    "OR (excluded.created_us = best_by_score.created_us AND excluded.entry_id < best_by_score.entry_id)))";
// $1 goal_id, $2 name_key, $3 entry_id, $4 play_frames, $5 passes, $6 created_us
constexpr std::string_view OFFER_BEST_TIME =
    "INSERT INTO best_by_time (goal_id, name_key, entry_id, play_frames, passes, created_us) "
    "VALUES ($1, $2, $3, $4, $5, $6) "
    "ON CONFLICT (goal_id, name_key) DO UPDATE SET entry_id = excluded.entry_id, "
    "play_frames = excluded.play_frames, passes = excluded.passes, created_us = excluded.created_us "
    "WHERE excluded.play_frames < best_by_time.play_frames "
    "OR (excluded.play_frames = best_by_time.play_frames AND (excluded.passes < best_by_time.passes "
    "OR (excluded.passes = best_by_time.passes AND (excluded.created_us < best_by_time.created_us "
    "OR (excluded.created_us = best_by_time.created_us AND excluded.entry_id < best_by_time.entry_id)))))";

// Rows ahead of an entry (its score, created_us and id) on its goal's score board, the
// entry's own player's row left out. Counted as index ranges of the board's order alone
// (the rows better, then those equal and earlier), less the player's own row when it is
// ahead (a player has one row a goal), so that no row of the goal is read but the one.
// $1 goal_id, $2 total_score, $3 created_us, $4 entry_id
constexpr std::string_view COUNT_AHEAD_SCORE =
    "SELECT (SELECT COUNT(*) FROM best_by_score WHERE goal_id = $1 AND total_score > $2) "
    "+ (SELECT COUNT(*) FROM best_by_score WHERE goal_id = $1 AND total_score = $2 "
    "AND (created_us < $3 OR (created_us = $3 AND entry_id < $4))) "
    "- (SELECT COUNT(*) FROM best_by_score b JOIN entries e ON e.id = $4 WHERE b.goal_id = $1 "
    "AND b.name_key = e.name_key AND (b.total_score > $2 OR (b.total_score = $2 "
    "AND (b.created_us < $3 OR (b.created_us = $3 AND b.entry_id < $4)))))";
// $1 goal_id, $2 play_frames, $3 passes, $4 created_us, $5 entry_id
constexpr std::string_view COUNT_AHEAD_TIME =
    "SELECT (SELECT COUNT(*) FROM best_by_time WHERE goal_id = $1 AND play_frames < $2) "
    "+ (SELECT COUNT(*) FROM best_by_time WHERE goal_id = $1 AND play_frames = $2 AND passes < $3) "
    "+ (SELECT COUNT(*) FROM best_by_time WHERE goal_id = $1 AND play_frames = $2 AND passes = $3 "
    "AND (created_us < $4 OR (created_us = $4 AND entry_id < $5))) "
    "- (SELECT COUNT(*) FROM best_by_time b JOIN entries e ON e.id = $5 WHERE b.goal_id = $1 "
    "AND b.name_key = e.name_key AND (b.play_frames < $2 OR (b.play_frames = $2 AND (b.passes < $3 "
    "OR (b.passes = $3 AND (b.created_us < $4 OR (b.created_us = $4 AND b.entry_id < $5)))))))";

// The players a name belongs to by either key, the one sharing its name_key first.
// $1 name_key, $2 look_key
constexpr std::string_view FIND_PLAYERS =
    "SELECT name_key, key_hash FROM players WHERE name_key = $1 OR look_key = $2 "
    "ORDER BY CASE WHEN name_key = $1 THEN 0 ELSE 1 END";

// The same players with their names, unsorted, for an add: the caller takes the one sharing
// the name_key before the other. $1 name_key, $2 look_key
constexpr std::string_view NAME_PLAYERS =
    "SELECT name_key, key_hash, name FROM players WHERE name_key = $1 OR look_key = $2";

// A page of a board. $1 goal_id, $2 limit, $3 offset
constexpr std::string_view SCORE_PAGE =
    "SELECT e.id, p.name, e.goal_id, e.goal_score, e.continues, e.play_frames, e.total_score, e.passes, "
    "e.created_us, e.version, e.hidden FROM best_by_score b JOIN entries e ON e.id = b.entry_id "
    "JOIN players p ON p.name_key = e.name_key WHERE b.goal_id = $1 "
    "ORDER BY b.total_score DESC, b.created_us, b.entry_id LIMIT $2 OFFSET $3";
constexpr std::string_view TIME_PAGE =
    "SELECT e.id, p.name, e.goal_id, e.goal_score, e.continues, e.play_frames, e.total_score, e.passes, "
    "e.created_us, e.version, e.hidden FROM best_by_time b JOIN entries e ON e.id = b.entry_id "
    "JOIN players p ON p.name_key = e.name_key WHERE b.goal_id = $1 "
    "ORDER BY b.play_frames, b.passes, b.created_us, b.entry_id LIMIT $2 OFFSET $3";
// $1 goal_id
constexpr std::string_view COUNT_PLAYERS = "SELECT COUNT(*) FROM best_by_score WHERE goal_id = $1";
// A player's bests by score, in goal order. $1 name_key
constexpr std::string_view PLAYER_BESTS =
    "SELECT e.id, p.name, e.goal_id, e.goal_score, e.continues, e.play_frames, e.total_score, e.passes, "
    "e.created_us, e.version, e.hidden FROM best_by_score b JOIN entries e ON e.id = b.entry_id "
    "JOIN players p ON p.name_key = e.name_key WHERE b.name_key = $1 ORDER BY b.goal_id";

}  // namespace board_sql
