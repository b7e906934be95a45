#pragma once

#include <string>
#include <string_view>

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

// The environment variable that names the server for the program and both tools.
inline constexpr const char* kServerVariable = "PORDEX_SERVER";

// The store a process is to use: the server a command line names (`option`), else the one
// PORDEX_SERVER names, else the one the settings name; the working folder when none does. The
// environment wins over the settings so that one station can be pointed elsewhere for a while
// without editing the office's settings file.
Store chooseStore(std::string_view option, std::string_view settings);

// The server as the user may see it, "host:port/database", without the user and password the
// connection string may carry. Empty for the working folder.
std::string storeName(const Store& store);

// Empty when `server` reads as a connection string (a postgresql:// or postgres:// address, or
// libpq's "key=value" words); otherwise why not, in the system's words.
std::string connectionStringProblem(std::string_view server);

}  // namespace pordex::files
