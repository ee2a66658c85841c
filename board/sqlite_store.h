// The board in one SQLite file in a folder of its own: WAL, every commit flushed before it
// is answered (make_durable), writes begun with BEGIN IMMEDIATE, a busy timeout.
#pragma once

#include <memory>
#include <string>

#include "board/store.h"

// The write-ahead log is copied into the database on a thread of the store's own once it
// holds SQLITE_LOG_COPY_PAGES pages, and again after every SQLITE_LOG_COPY_STEP more (in
// the last step before SQLITE_LOG_PAGES_AT_MOST, after every fifth of one), so that no
// commit waits for it. Such a copy cannot start the log again from its beginning while commits go
// on behind it, so once the log holds SQLITE_LOG_PAGES_AT_MOST, the writer copies the
// little that is left itself after a commit, and the next commit starts the log again.
constexpr int SQLITE_LOG_COPY_PAGES = 1000;  // SQLite's own default
constexpr int SQLITE_LOG_COPY_STEP = 1000;
constexpr int SQLITE_LOG_PAGES_AT_MOST = 8 * SQLITE_LOG_COPY_PAGES;

// Opens (creating the folder and the database when missing, migrating an older schema) the
// board in `folder`. Throws StoreError, not transient, when it cannot: the sentence names
// the file and the fault (a schema from a newer board included; that file is left as is).
std::unique_ptr<Store> open_sqlite_store(const std::string& folder);
