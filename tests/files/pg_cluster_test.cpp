#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

#include "support/pg_cluster.h"

namespace pordex::test {
namespace {

std::string scalar(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                        ? PQgetvalue(r, 0, 0)
                        : std::string("error: ") + PQresultErrorMessage(r);
    PQclear(r);
    return v;
}

// The server tests stand on this: a cluster of the process's own, on the loopback, with a
// database per test that starts out empty.
TEST(PgCluster, GivesEachCallerAnEmptyDatabaseOnTheLoopback) {
    PgCluster& cluster = PgCluster::instance();
    ASSERT_TRUE(cluster.running()) << cluster.failure();
    const std::string a = cluster.freshDatabase();
    const std::string b = cluster.freshDatabase();
    ASSERT_FALSE(a.empty()) << cluster.failure();
    EXPECT_NE(a, b);
    EXPECT_NE(a.find("@127.0.0.1:"), std::string::npos) << a;

    PGconn* c = PQconnectdb(a.c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    EXPECT_GE(std::stoi(scalar(c, "SHOW server_version_num")), 150000);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
    EXPECT_EQ(scalar(c, "SELECT current_setting('server_encoding')"), "UTF8");
    PQfinish(c);
}

}  // namespace
}  // namespace pordex::test
