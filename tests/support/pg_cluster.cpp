#include "support/pg_cluster.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/store_location.h"

namespace pordex::test {
namespace {

namespace fs = std::filesystem;

// The server's programs: PORDEX_PG_BIN, else the newest Debian install.
std::string binDir() {
    if (const char* env = std::getenv("PORDEX_PG_BIN")) return env;
    if (fs::exists("/usr/lib/postgresql/15/bin/initdb")) return "/usr/lib/postgresql/15/bin";
    std::string best;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin/initdb") && e.path().string() > best) best = e.path();
    return best.empty() ? std::string() : best + "/bin";
}

// The server refuses to run as root: as root it runs as `postgres`.
bool asPostgres() {
    return geteuid() == 0;
}

// Runs a program (no shell), as `postgres` when needed; its exit status, -1 when it cannot run.
int run(std::vector<std::string> args, const std::string& log) {
    if (asPostgres()) args.insert(args.begin(), {"/sbin/runuser", "-u", "postgres", "--"});
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (FILE* f = std::fopen(log.c_str(), "a")) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void giveToPostgres(const fs::path& p) {
    if (!asPostgres()) return;
    const passwd* pw = getpwnam("postgres");
    if (!pw) return;
    std::error_code ec;
    if (chown(p.c_str(), pw->pw_uid, pw->pw_gid) != 0) return;
    for (const auto& e : fs::recursive_directory_iterator(p, ec))
        if (lchown(e.path().c_str(), pw->pw_uid, pw->pw_gid) != 0) return;
}

int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

std::string tail(const fs::path& log) {
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    return all.size() > 600 ? all.substr(all.size() - 600) : all;
}

// Named by its settings: a template made with others is not taken for this one.
const char* kTemplate = "/tmp/pordex-pg-template-utf8";

// The clusters of test processes that died without stopping theirs: stopped and removed, so a
// crashed run leaves no server behind for the next one.
void sweepOrphans(const std::string& bin) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/tmp", ec)) {
        const std::string name = e.path().filename();
        if (name.rfind("pordex-pg-run-", 0) != 0) continue;
        std::ifstream owner(e.path() / "owner");
        pid_t pid = 0;
        if (!(owner >> pid) || pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
        if (fs::exists(e.path() / "data/postmaster.pid"))
            run({bin + "/pg_ctl", "-D", (e.path() / "data").string(), "-m", "immediate", "stop"},
                "/dev/null");
        fs::remove_all(e.path(), ec);
    }
}

// The template cluster: made once by initdb (a UTF-8 character classification, with which the
// trigram index takes Cyrillic letters for letters, as an office's server does), then copied for
// each process (a copy takes a tenth of the time initdb does). Made under a temporary name and
// renamed, so that processes starting together never see half of one.
bool makeTemplate(const std::string& bin, std::string& failure) {
    if (fs::exists(fs::path(kTemplate) / "PG_VERSION")) return true;
    char buf[] = "/tmp/pordex-pg-new-XXXXXX";
    if (!mkdtemp(buf)) {
        failure = "no temporary folder";
        return false;
    }
    const fs::path dir = buf;
    giveToPostgres(dir);
    const std::string log = (dir / "initdb.log").string();
    const int rc = run({bin + "/initdb", "-D", (dir / "data").string(), "-A", "trust", "-U",
                        "pordex", "-E", "UTF8", "--locale=C.UTF-8", "-N"},
                       log);
    std::error_code ec;
    if (rc != 0) {
        failure = "initdb failed: " + tail(log);
        fs::remove_all(dir, ec);
        return false;
    }
    fs::rename(dir / "data", kTemplate, ec);
    fs::remove_all(dir, ec);
    if (fs::exists(fs::path(kTemplate) / "PG_VERSION")) return true;
    failure = "the template cluster could not be put in place";
    return false;
}

}  // namespace

PgCluster& PgCluster::instance() {
    static PgCluster cluster;
    return cluster;
}

PgCluster::PgCluster() {
    if (!start()) stop();
}

PgCluster::~PgCluster() {
    stop();
}

bool PgCluster::start() {
    const std::string bin = binDir();
    if (bin.empty()) {
        failure_ = "no PostgreSQL server installed";
        return false;
    }
    sweepOrphans(bin);
    if (!makeTemplate(bin, failure_)) return false;
    char buf[] = "/tmp/pordex-pg-run-XXXXXX";
    if (!mkdtemp(buf)) {
        failure_ = "no temporary folder";
        return false;
    }
    root_ = buf;
    const fs::path root = root_;
    std::ofstream(root / "owner") << getpid() << "\n";
    std::error_code ec;
    fs::copy(kTemplate, root / "data", fs::copy_options::recursive, ec);
    if (ec) {
        failure_ = "cannot copy the template cluster: " + ec.message();
        return false;
    }
    fs::permissions(root / "data", fs::perms::owner_all, ec);
    giveToPostgres(root);
    // The server writes its own log as `postgres`; what pg_ctl says goes to a file of ours.
    const std::string serverLog = (root / "server.log").string();
    const std::string log = (root / "ctl.log").string();
    // Several tries: another process may take the free port before the server binds it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        // Durability is no concern of a throwaway cluster: without fsync it starts and commits
        // many times faster. No unix socket: tests connect over TCP, as an office does.
        const std::string options = "-p " + std::to_string(port_) +
                                    " -c listen_addresses=127.0.0.1 -c unix_socket_directories=''"
                                    " -c fsync=off -c synchronous_commit=off"
                                    " -c full_page_writes=off -c max_connections=60"
                                    " -c shared_buffers=16MB";
        if (run({bin + "/pg_ctl", "-D", (root / "data").string(), "-l", serverLog, "-o", options,
                 "-w", "-t", "60", "start"},
                log) == 0) {
            server_ = "postgresql://pordex@127.0.0.1:" + std::to_string(port_) + "/postgres";
            return true;
        }
    }
    failure_ = "the server did not start: " + tail(log) + tail(serverLog);
    return false;
}

void PgCluster::stop() {
    if (root_.empty()) return;
    const fs::path root = root_;
    if (fs::exists(root / "data/postmaster.pid"))
        run({binDir() + "/pg_ctl", "-D", (root / "data").string(), "-m", "immediate", "-w", "stop"},
            "/dev/null");
    std::error_code ec;
    fs::remove_all(root, ec);
    root_.clear();
    server_.clear();
}

std::string PgCluster::freshDatabase() {
    if (!running()) return {};
    const std::string name = "t" + std::to_string(++databases_);
    PGconn* c = PQconnectdb(server_.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name + " TEMPLATE template0").c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) failure_ = PQresultErrorMessage(r);
        PQclear(r);
    } else {
        failure_ = PQerrorMessage(c);
    }
    PQfinish(c);
    if (!ok) return {};
    return "postgresql://pordex@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

std::string freshPgDatabase() {
    return PgCluster::instance().freshDatabase();
}

std::string storeName(StoreKind kind) {
    return kind == StoreKind::Folder ? "Folder" : "Server";
}

StoreFor::StoreFor(StoreKind kind) {
    if (kind == StoreKind::Folder) return;
    server_ = freshPgDatabase();
    ready_ = !server_.empty();
    files::setDefaultStore({server_});
}

StoreFor::~StoreFor() {
    files::setDefaultStore({});
}

std::string StoreFor::why() const {
    return ready_ ? std::string() : "no private server: " + PgCluster::instance().failure();
}

}  // namespace pordex::test
