#pragma once

#include <string>

namespace pordex::files {

// Where the data files live: the working folder (the default), or the tables of one database on
// a PostgreSQL server, given by its connection string ("postgresql://user@host:5432/pordex").
struct Store {
    std::string server;

    bool onServer() const { return !server.empty(); }
};

// The store every RecordFile of the process uses unless it is given one. Set once at start,
// before the first file is opened; safe to read from any thread.
void setDefaultStore(Store store);
Store defaultStore();

}  // namespace pordex::files
