#include "platform/files/record_sql.h"

#include <algorithm>

#include "platform/files/text_filter.h"

namespace pordex::files::sql {
namespace {

struct SortColumn {
    std::string expr;  // the column, with its collation in files before sort columns
    SortValue value;   // what a position binds for it
    bool descending;
};

const char* legacyCollation(SortKind kind) {
    switch (kind) {
        case SortKind::Folded:
            return kNocaseCollation;
        case SortKind::Numbered:
            return kNumberTextCollation;
        default:
            return kTextCollation;
    }
}

SortColumn sortColumn(const FileDesc& desc, std::size_t field, SortKind textKind, bool descending,
                      int version) {
    const FieldDesc& f = desc.fields[field];
    if (f.type != FieldType::String) return {quote(f.name), {field, SortKind::Value}, descending};
    if (version < kFirstSortColumnVersion)
        return {quote(f.name) + " COLLATE " + legacyCollation(textKind),
                {field, SortKind::Value},
                descending};
    const SortValue v{field, textKind};
    return {quote(sortColumnName(desc, v)), v, descending};
}

// The columns a key orders by, before the row column.
std::vector<SortColumn> sortColumns(const FileDesc& desc, int key, int version) {
    std::vector<SortColumn> cols;
    if (key < 0) return cols;
    const KeyDesc& k = desc.keys[static_cast<std::size_t>(key)];
    cols.push_back(sortColumn(desc, keyField(desc, k), k.nocase ? SortKind::Folded : SortKind::Text,
                              false, version));
    if (const int then = keyThenField(desc, k); !k.unique && then >= 0)
        cols.push_back(sortColumn(desc, static_cast<std::size_t>(then),
                                  k.numeric ? SortKind::Numbered : SortKind::Text, k.descending,
                                  version));
    return cols;
}

std::string orderBy(const std::vector<SortColumn>& cols, bool backward) {
    std::string s = " ORDER BY ";
    for (const auto& c : cols) {
        s += c.expr;
        s += (c.descending != backward) ? " DESC, " : ", ";
    }
    s += quote(kRowColumn);
    s += backward ? " DESC" : "";
    return s;
}

std::string fromClause(const FileDesc& desc, int key) {
    std::string s = " FROM " + quote(desc.label);
    if (key >= 0) s += " INDEXED BY " + quote(indexName(desc, key));
    return s;
}

std::string where(const std::vector<std::string>& conds) {
    if (conds.empty()) return "";
    std::string s = " WHERE ";
    for (std::size_t i = 0; i < conds.size(); ++i) {
        if (i) s += " AND ";
        s += conds[i];
    }
    return s;
}

// The search index's table and the triggers keeping it: a record's texts are taken out of the
// index with exactly the values they were entered with, as an index without its own copy of the
// texts requires. A change that leaves the texts alone leaves the index alone.
void searchObjects(const FileDesc& desc, std::vector<std::pair<std::string, std::string>>& objs) {
    const std::vector<std::size_t> fields = searchedFields(desc);
    if (fields.empty()) return;
    const std::string table = quote(desc.label);
    const std::string search = quote(kSearchTable);
    const std::string row = quote(kRowColumn);
    std::string names, oldValues, newValues, changed;
    for (std::size_t f : fields) {
        const std::string c = quote(desc.fields[f].name);
        names += ", " + c;
        oldValues += ", old." + c;
        newValues += ", new." + c;
        changed += (changed.empty() ? "" : " OR ") + ("old." + c + " IS NOT new." + c);
    }
    const std::string add =
        "INSERT INTO " + search + " (rowid" + names + ") VALUES (new." + row + newValues + ");";
    const std::string drop = "INSERT INTO " + search + " (" + search + ", rowid" + names +
                             ") VALUES ('delete', old." + row + oldValues + ");";
    objs.emplace_back(kSearchTable, "CREATE VIRTUAL TABLE " + search + " USING fts5(" +
                                        names.substr(2) + ", content=" + table +
                                        ", content_rowid=" + row +
                                        ", tokenize='trigram', detail=column, columnsize=0)");
    objs.emplace_back("_search_insert", "CREATE TRIGGER \"_search_insert\" AFTER INSERT ON " +
                                            table + " BEGIN " + add + " END");
    objs.emplace_back("_search_delete", "CREATE TRIGGER \"_search_delete\" AFTER DELETE ON " +
                                            table + " BEGIN " + drop + " END");
    objs.emplace_back("_search_update", "CREATE TRIGGER \"_search_update\" AFTER UPDATE ON " +
                                            table + " WHEN " + changed + " BEGIN " + drop + " " +
                                            add + " END");
}

}  // namespace

std::vector<std::size_t> searchedFields(const FileDesc& desc) {
    std::vector<std::size_t> out;
    for (std::string_view name : desc.searched)
        for (std::size_t i = 0; i < desc.fields.size(); ++i)
            if (desc.fields[i].name == name && desc.fields[i].type == FieldType::String)
                out.push_back(i);
    return out;
}

bool isSearchObject(std::string_view name) {
    return name.substr(0, std::string_view(kSearchTable).size()) == kSearchTable;
}

std::string fillSearchIndex(const FileDesc& desc) {
    if (searchedFields(desc).empty()) return {};
    const std::string search = quote(kSearchTable);
    return "INSERT INTO " + search + " (" + search + ") VALUES ('rebuild')";
}

std::string countCandidates() {
    const std::string search = quote(kSearchTable);
    return "SELECT count(*) FROM (SELECT rowid FROM " + search + " WHERE " + search +
           " MATCH ?1 LIMIT ?2)";
}

std::string candidateCondition(int param) {
    const std::string search = quote(kSearchTable);
    return quote(kRowColumn) + " IN (SELECT rowid FROM " + search + " WHERE " + search +
           " MATCH ?" + std::to_string(param) + ")";
}

std::string quote(std::string_view name) {
    std::string s = "\"";
    for (char c : name) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + "\"";
}

std::string createTable(const FileDesc& desc) {
    std::string s =
        "CREATE TABLE " + quote(desc.label) + " (" + quote(kRowColumn) + " INTEGER PRIMARY KEY";
    for (const FieldDesc& f : desc.fields) {
        const std::string c = quote(f.name);
        s += ", " + c;
        switch (f.type) {
            case FieldType::Byte:
                s += " INTEGER NOT NULL CHECK (typeof(" + c + ") = 'integer' AND " + c +
                     " BETWEEN 0 AND 255)";
                break;
            case FieldType::Short:
                s += " INTEGER NOT NULL CHECK (typeof(" + c + ") = 'integer' AND " + c +
                     " BETWEEN -32768 AND 32767)";
                break;
            case FieldType::Long:
                s += " INTEGER NOT NULL CHECK (typeof(" + c + ") = 'integer' AND " + c +
                     " BETWEEN -2147483648 AND 2147483647)";
                break;
            case FieldType::Real:
                s += " NOT NULL CHECK (typeof(" + c + ") = 'real')";
                break;
            case FieldType::String:
                s += " TEXT NOT NULL CHECK (typeof(" + c + ") = 'text' AND length(" + c +
                     ") <= " + std::to_string(f.width) + ")";
                break;
        }
    }
    // No default: a writer that does not keep them cannot add a record out of order.
    for (const SortValue& v : sortColumnsOf(desc))
        s += ", " + quote(sortColumnName(desc, v)) + " " + kSortColumnType + " NOT NULL";
    return s + ")";
}

std::vector<SortValue> sortColumnsOf(const FileDesc& desc) {
    std::vector<SortValue> out;
    for (int key = 0; key < static_cast<int>(desc.keys.size()); ++key)
        for (const SortColumn& c : sortColumns(desc, key, kSchemaVersion)) {
            const SortValue v = c.value;
            if (v.kind == SortKind::Value) continue;
            if (std::none_of(out.begin(), out.end(), [&](const SortValue& o) {
                    return o.field == v.field && o.kind == v.kind;
                }))
                out.push_back(v);
        }
    return out;
}

std::string sortColumnName(const FileDesc& desc, SortValue v) {
    const char* prefix = v.kind == SortKind::Folded     ? "_fold_"
                         : v.kind == SortKind::Numbered ? "_num_"
                                                        : "_text_";
    return prefix + std::string(desc.fields[v.field].name);
}

std::string insertRecord(const FileDesc& desc, int version, bool withRow) {
    std::string names, marks;
    auto add = [&](const std::string& column) {
        names += (names.empty() ? "" : ", ") + quote(column);
        marks += marks.empty() ? "?" : ", ?";
    };
    if (withRow) add(kRowColumn);
    for (const FieldDesc& f : desc.fields) add(std::string(f.name));
    if (version >= kFirstSortColumnVersion)
        for (const SortValue& v : sortColumnsOf(desc)) add(sortColumnName(desc, v));
    return "INSERT INTO " + quote(desc.label) + " (" + names + ") VALUES (" + marks + ")";
}

std::string updateRecord(const FileDesc& desc, int version) {
    std::string sets;
    auto add = [&](const std::string& column) {
        sets += (sets.empty() ? "" : ", ") + quote(column) + " = ?";
    };
    for (const FieldDesc& f : desc.fields) add(std::string(f.name));
    if (version >= kFirstSortColumnVersion)
        for (const SortValue& v : sortColumnsOf(desc)) add(sortColumnName(desc, v));
    return "UPDATE " + quote(desc.label) + " SET " + sets + " WHERE " + quote(kRowColumn) + " = ?";
}

const char* columnType(FieldType type, int version) {
    switch (type) {
        case FieldType::Real:
            return version >= 2 ? "" : "REAL";
        case FieldType::String:
            return "TEXT";
        default:
            return "INTEGER";
    }
}

std::string createCountTable() {
    return "CREATE TABLE " + quote(kCountTable) + " (\"n\" INTEGER NOT NULL)";
}

std::string indexName(const FileDesc& desc, int key) {
    return std::string(desc.label) + "_" +
           std::string(desc.keys[static_cast<std::size_t>(key)].name);
}

std::string optCondition(const FileDesc& desc, int key) {
    const KeyDesc& k = desc.keys[static_cast<std::size_t>(key)];
    if (!k.opt) return "";
    const FieldDesc& f = desc.fields[keyField(desc, k)];
    return quote(f.name) + (f.type == FieldType::String ? " <> ''" : " <> 0");
}

std::vector<std::pair<std::string, std::string>> keyObjects(const FileDesc& desc, int version) {
    std::vector<std::pair<std::string, std::string>> objs;
    for (std::size_t i = 0; i < desc.keys.size(); ++i) {
        const int key = static_cast<int>(i);
        const std::string name = indexName(desc, key);
        std::string s = desc.keys[i].unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        s += quote(name) + " ON " + quote(desc.label) + " (";
        const auto cols = sortColumns(desc, key, version);
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (c) s += ", ";
            s += cols[c].expr;
            if (cols[c].descending) s += " DESC";
        }
        s += ")";
        const std::string opt = optCondition(desc, key);
        if (!opt.empty()) s += " WHERE " + opt;
        objs.emplace_back(name, s);
    }
    const std::string table = quote(desc.label);
    const std::string count = quote(kCountTable);
    if (version >= kFirstSortColumnVersion) searchObjects(desc, objs);
    objs.emplace_back("_count_insert", "CREATE TRIGGER \"_count_insert\" AFTER INSERT ON " + table +
                                           " BEGIN UPDATE " + count +
                                           " SET \"n\" = \"n\" + 1; END");
    objs.emplace_back("_count_delete", "CREATE TRIGGER \"_count_delete\" AFTER DELETE ON " + table +
                                           " BEGIN UPDATE " + count +
                                           " SET \"n\" = \"n\" - 1; END");
    return objs;
}

std::string selectColumns(const FileDesc& desc) {
    std::string s = quote(kRowColumn);
    for (const FieldDesc& f : desc.fields) s += ", " + quote(f.name);
    return s;
}

std::vector<SeekQuery> seekQueries(const FileDesc& desc, const Order& order, Position::Kind kind,
                                   Direction direction, std::string_view columns, int version) {
    const int key = order.key;
    const bool backward = direction == Direction::Backward;
    const auto cols = sortColumns(desc, key, version);
    const std::string head = "SELECT " +
                             (columns.empty() ? selectColumns(desc) : std::string(columns)) +
                             fromClause(desc, key);
    const std::string tail = orderBy(cols, backward);
    std::vector<std::string> base;
    if (key >= 0) {
        const std::string opt = optCondition(desc, key);
        if (!opt.empty()) base.push_back(opt);
    }
    const std::string row = quote(kRowColumn);

    std::vector<SeekQuery> out;
    if (kind == Position::Kind::AtKey && key < 0) kind = Position::Kind::First;
    switch (kind) {
        case Position::Kind::First:
            if (!backward) out.push_back({head + where(base) + tail, {}, false});
            break;
        case Position::Kind::Last:
            if (backward) out.push_back({head + where(base) + tail, {}, false});
            break;
        case Position::Kind::AtKey: {
            auto conds = base;
            conds.push_back(cols[0].expr + (backward ? " < ?" : " >= ?"));
            out.push_back({head + where(conds) + tail, {cols[0].value}, false});
            break;
        }
        case Position::Kind::Before:
        case Position::Kind::After: {
            // The records beyond (v1..vm, row) in this direction: first those equal in every
            // sort column with the row beyond, then those equal in the first i-1 columns and
            // beyond in column i, for i from m down to 1.
            const bool inclusive = (kind == Position::Kind::Before) != backward;
            std::vector<SortValue> values;
            for (const auto& c : cols) values.push_back(c.value);
            {
                auto conds = base;
                for (const auto& c : cols) conds.push_back(c.expr + " = ?");
                const char* op =
                    backward ? (inclusive ? " <= ?" : " < ?") : (inclusive ? " >= ?" : " > ?");
                conds.push_back(row + op);
                out.push_back({head + where(conds) + tail, values, true});
            }
            for (std::size_t i = cols.size(); i-- > 0;) {
                auto conds = base;
                for (std::size_t j = 0; j < i; ++j) conds.push_back(cols[j].expr + " = ?");
                const bool greater = cols[i].descending == backward;
                conds.push_back(cols[i].expr + (greater ? " > ?" : " < ?"));
                out.push_back({head + where(conds) + tail,
                               std::vector<SortValue>(values.begin(), values.begin() + i + 1),
                               false});
            }
            break;
        }
    }
    return out;
}

std::vector<std::size_t> sortFields(const FileDesc& desc, int key) {
    std::vector<std::size_t> fields;
    for (const auto& c : sortColumns(desc, key, kSchemaVersion)) fields.push_back(c.value.field);
    return fields;
}

SortValue keyValue(const FileDesc& desc, int key, int version) {
    return sortColumns(desc, key, version)[0].value;
}

std::string containsCondition(const FileDesc& desc, const std::vector<std::size_t>& fields,
                              int first) {
    std::string s;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) s += " AND ";
        s += std::string(kContainsFunction) + "(" + quote(desc.fields[fields[i]].name) + ", ?" +
             std::to_string(first + static_cast<int>(i)) + ")";
    }
    return s.empty() ? "1" : s;
}

SeekQuery scanQuery(const FileDesc& desc, const Order& order, Position::Kind kind,
                    Direction direction, const std::string& condition, int params, int version) {
    const int key = order.key;
    const bool backward = direction == Direction::Backward;
    const auto cols = sortColumns(desc, key, version);
    const std::string row = quote(kRowColumn);
    std::vector<std::string> conds;
    if (key >= 0) {
        const std::string opt = optCondition(desc, key);
        if (!opt.empty()) conds.push_back(opt);
    }
    // The test first: it turns most records away before the position is compared.
    conds.push_back(condition);
    SeekQuery q;
    int next = params + 1;
    auto param = [&] { return "?" + std::to_string(next++); };
    if (kind == Position::Kind::AtKey && key < 0) kind = Position::Kind::First;
    switch (kind) {
        case Position::Kind::First:
        case Position::Kind::Last:
            // Nothing lies before the first record or after the last.
            if ((kind == Position::Kind::First) == backward) conds.push_back("0");
            break;
        case Position::Kind::AtKey:
            conds.push_back(cols[0].expr + (backward ? " < " : " >= ") + param());
            q.values.push_back(cols[0].value);
            break;
        case Position::Kind::Before:
        case Position::Kind::After: {
            // Beyond (v1..vm, row) in this direction, as one condition: the records equal in
            // every sort column with the row beyond, or equal in the first i-1 columns and
            // beyond in column i.
            const bool inclusive = (kind == Position::Kind::Before) != backward;
            std::vector<std::string> values;
            for (const auto& c : cols) {
                values.push_back(param());
                q.values.push_back(c.value);
            }
            const std::string rowParam = param();
            q.bindsRow = true;
            std::vector<std::string> alternatives;
            {
                std::string a;
                for (std::size_t j = 0; j < cols.size(); ++j)
                    a += cols[j].expr + " = " + values[j] + " AND ";
                a += row +
                     (backward ? (inclusive ? " <= " : " < ") : (inclusive ? " >= " : " > ")) +
                     rowParam;
                alternatives.push_back(a);
            }
            for (std::size_t i = cols.size(); i-- > 0;) {
                std::string a;
                for (std::size_t j = 0; j < i; ++j) a += cols[j].expr + " = " + values[j] + " AND ";
                const bool greater = cols[i].descending == backward;
                a += cols[i].expr + (greater ? " > " : " < ") + values[i];
                alternatives.push_back(a);
            }
            std::string any = "(";
            for (std::size_t i = 0; i < alternatives.size(); ++i)
                any += (i ? ") OR (" : "(") + alternatives[i];
            conds.push_back(any + "))");
            break;
        }
    }
    // NOT INDEXED: a pass through the table in storage order, then a sort of what passes.
    q.sql = "SELECT " + selectColumns(desc) + " FROM " + quote(desc.label) + " NOT INDEXED" +
            where(conds) + orderBy(cols, backward) + " LIMIT " + param();
    return q;
}

std::string fetchQuery(const FileDesc& desc, int key, int version) {
    const auto cols = sortColumns(desc, key, version);
    std::vector<std::string> conds;
    const std::string opt = optCondition(desc, key);
    if (!opt.empty()) conds.push_back(opt);
    conds.push_back(cols[0].expr + " = ?1");
    // A unique key holds the value once at most: nothing to order.
    const bool unique = desc.keys[static_cast<std::size_t>(key)].unique;
    return "SELECT " + selectColumns(desc) + fromClause(desc, key) + where(conds) +
           (unique ? std::string() : orderBy(cols, false)) + " LIMIT 1";
}

std::string duplicateQuery(const FileDesc& desc, int key, int version) {
    const auto cols = sortColumns(desc, key, version);
    std::vector<std::string> conds;
    const std::string opt = optCondition(desc, key);
    if (!opt.empty()) conds.push_back(opt);
    conds.push_back(cols[0].expr + " = ?1");
    conds.push_back(quote(kRowColumn) + " <> ?2");
    return "SELECT 1" + fromClause(desc, key) + where(conds) + " LIMIT 1";
}

}  // namespace pordex::files::sql
