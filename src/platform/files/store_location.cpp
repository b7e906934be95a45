#include "platform/files/store_location.h"

#include <cstdlib>
#include <mutex>

namespace pordex::files {

namespace {
std::mutex mutex;
Store current;

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view scheme(std::string_view server) {
    for (std::string_view s : kSchemes)
        if (startsWith(server, s)) return s;
    return {};
}

// The value of `key` among libpq's "key=value" words (values may be quoted).
std::string wordValue(std::string_view words, std::string_view key) {
    std::size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && words[i] == ' ') ++i;
        const std::size_t eq = words.find('=', i);
        if (eq == std::string_view::npos) break;
        const std::string_view name = trimmed(words.substr(i, eq - i));
        i = eq + 1;
        while (i < words.size() && words[i] == ' ') ++i;
        std::string value;
        if (i < words.size() && words[i] == '\'') {
            for (++i; i < words.size() && words[i] != '\''; ++i) {
                if (words[i] == '\\' && i + 1 < words.size()) ++i;
                value += words[i];
            }
            ++i;
        } else {
            while (i < words.size() && words[i] != ' ') value += words[i++];
        }
        if (name == key) return value;
    }
    return {};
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
    const std::string_view server = store.server;
    std::string host, port, database;
    if (const std::string_view s = scheme(server); !s.empty()) {
        std::string_view rest = server.substr(s.size());
        rest = rest.substr(0, rest.find_first_of("?#"));
        const std::size_t slash = rest.find('/');
        if (slash != std::string_view::npos) database = rest.substr(slash + 1);
        std::string_view authority = rest.substr(0, slash);
        // The user and password stop at the last '@': a password may hold one.
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        // "host:port", "[::1]:port"; several hosts stay as written.
        const std::size_t bracket = authority.rfind(']');
        const std::size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos &&
            (bracket == std::string_view::npos || colon > bracket) &&
            authority.find(',') == std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        } else {
            host = authority;
        }
    } else {
        host = wordValue(server, "host");
        if (host.empty()) host = wordValue(server, "hostaddr");
        port = wordValue(server, "port");
        database = wordValue(server, "dbname");
    }
    std::string name = host.empty() ? "localhost" : host;
    name += ":" + (port.empty() ? std::string("5432") : port);
    if (!database.empty()) name += "/" + database;
    return name;
}

std::string connectionStringProblem(std::string_view server) {
    server = trimmed(server);
    if (server.empty()) return "строка подключения пуста";
    if (!scheme(server).empty()) return {};
    if (server.find("://") == std::string_view::npos && server.find('=') != std::string_view::npos)
        return {};
    return "не строка подключения к PostgreSQL (postgresql://пользователь@сервер:5432/база)";
}

}  // namespace pordex::files
