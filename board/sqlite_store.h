// The board in one SQLite file in a folder of its own: WAL, every commit flushed
// (synchronous=FULL), writes begun with BEGIN IMMEDIATE, a busy timeout.
#pragma once

#include <memory>
#include <string>

#include "board/store.h"

// Opens (creating the folder and the database when missing, migrating an older schema) the
// board in `folder`. Throws StoreError, not transient, when it cannot: the sentence names
// the file and the fault (a schema from a newer board included; that file is left as is).
std::unique_ptr<Store> open_sqlite_store(const std::string& folder);
