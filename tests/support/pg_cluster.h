#pragma once

#include <string>

namespace pordex::test {

// A PostgreSQL cluster of the test process's own: made from a template folder (initdb once per
// machine), listening on 127.0.0.1 on a free port, started at the first call and stopped and
// removed when the process ends, also after a failed test. Run as root, the server runs as the
// `postgres` user, which the server insists on.
class PgCluster {
  public:
    // The process's cluster; started on first use.
    static PgCluster& instance();

    // Whether it runs; when not, why (the tests that need it are skipped with that text).
    bool running() const { return !server_.empty(); }
    const std::string& failure() const { return failure_; }

    // The connection string of the cluster's maintenance database.
    const std::string& server() const { return server_; }
    // A new, empty database of its own for one test: "postgresql://...".
    std::string freshDatabase();

    void stop();
    ~PgCluster();

  private:
    PgCluster();
    bool start();

    std::string root_;  // the temporary folder: data, log
    std::string server_;
    std::string failure_;
    int port_ = 0;
    int databases_ = 0;
};

// The connection string of a fresh database, or "" when no cluster can run here.
std::string freshPgDatabase();

// The stores a parameterised case runs over.
enum class StoreKind { Folder, Server };
std::string storeName(StoreKind kind);

// For its lifetime the process's files live in the working folder, or with Server in a fresh
// database of the private cluster (ready() false, with why(), when there is none). A fixture
// holds it before its files, so that they are made in the store.
class StoreFor {
  public:
    explicit StoreFor(StoreKind kind);
    ~StoreFor();
    StoreFor(const StoreFor&) = delete;
    StoreFor& operator=(const StoreFor&) = delete;

    bool ready() const { return ready_; }
    std::string why() const;
    // The server's connection string; "" in the folder.
    const std::string& server() const { return server_; }

  private:
    bool ready_ = true;
    std::string server_;
};

}  // namespace pordex::test
