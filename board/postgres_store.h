// The board in a PostgreSQL database at a URL, shared by any number of board servers: every
// rule is the database's (its constraints and its locks), none is kept in a server's memory.
#pragma once

#include <memory>
#include <string>

#include "board/store.h"

// Connects to the database at `url` (a libpq `postgresql://` URL or connection string),
// creating or migrating the board's schema. Throws StoreError: transient when the database
// cannot be reached now, otherwise with the sentence why it cannot be used (a schema from a
// newer board included; that database is left as it is).
std::unique_ptr<Store> open_postgres_store(const std::string& url);
