#include "platform/files/store_location.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace pordex::files {

namespace {
std::mutex mutex;
Store current;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The connection string's words as the client library reads them (a URI or "key=value"
// words alike); empty when it cannot read them.
std::map<std::string, std::string> connectionWords(const std::string& server) {
    std::map<std::string, std::string> words;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(server.c_str(), &error);
    if (error) PQfreemem(error);
    if (!options) return words;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val) words[o->keyword] = o->val;
    PQconninfoFree(options);
    return words;
}

}  // namespace

void setDefaultStore(Store store) {
    std::lock_guard lock(mutex);
    current = std::move(store);
}

Store defaultStore() {
    std::lock_guard lock(mutex);
    return current;
}

Store chooseStore(std::string_view option, std::string_view settings) {
    if (!trimmed(option).empty()) return Store{std::string(trimmed(option))};
    const char* env = std::getenv(kServerVariable);
    if (env && !trimmed(env).empty()) return Store{std::string(trimmed(env))};
    return Store{std::string(trimmed(settings))};
}

std::string storeName(const Store& store) {
    if (!store.onServer()) return {};
    auto words = connectionWords(store.server);
    std::string host = words["host"];
    if (host.empty()) host = words["hostaddr"];
    if (host.empty()) host = "localhost";
    // An IPv6 address is bracketed as in an address, so that its port stays apart.
    if (host.find(':') != std::string::npos && host.find(',') == std::string::npos)
        host = "[" + host + "]";
    const std::string& port = words["port"];
    const std::string& database = words["dbname"];
    return host + ":" + (port.empty() ? std::string("5432") : port) +
           (database.empty() ? "" : "/" + database);
}

std::string connectionStringProblem(std::string_view server) {
    server = trimmed(server);
    if (server.empty()) return "строка подключения пуста";
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(server).c_str(), &error);
    if (error) PQfreemem(error);
    if (options) {
        PQconninfoFree(options);
        return {};
    }
    return "не строка подключения к PostgreSQL (postgresql://пользователь@сервер:5432/база)";
}

}  // namespace pordex::files
