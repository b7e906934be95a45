#include "platform/files/record_codec.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files/record_store.h"
#include "platform/runtime/codec.h"

namespace pordex::files::detail {
namespace {

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::uint64_t loadLE(const std::byte* p, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = (v << 8) | std::to_integer<std::uint64_t>(p[i]);
    return v;
}

void storeLE(std::byte* p, std::size_t width, std::uint64_t v) {
    for (std::size_t i = 0; i < width; ++i, v >>= 8) p[i] = static_cast<std::byte>(v & 0xff);
}

std::int64_t intValue(const FieldDesc& f, const std::byte* rec) {
    const std::uint64_t u = loadLE(rec + f.offset, f.width);
    switch (f.type) {
        case FieldType::Byte:
            return static_cast<std::uint8_t>(u);
        case FieldType::Short:
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
        default:
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
    }
}

double realValue(const FieldDesc& f, const std::byte* rec) {
    const std::uint64_t u = loadLE(rec + f.offset, 8);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

std::string_view trimmedText(const FieldDesc& f, const std::byte* rec) {
    const char* s = reinterpret_cast<const char*>(rec + f.offset);
    std::size_t n = f.width;
    while (n > 0 && s[n - 1] == ' ') --n;
    return {s, n};
}

bool inKey(const FileDesc& desc, int key, const std::byte* rec) {
    const KeyDesc& k = desc.keys[static_cast<std::size_t>(key)];
    if (!k.opt) return true;
    const FieldDesc& f = desc.fields[keyField(desc, k)];
    switch (f.type) {
        case FieldType::String:
            return !trimmedText(f, rec).empty();
        case FieldType::Real:
            return realValue(f, rec) != 0.0;
        default:
            return intValue(f, rec) != 0;
    }
}

bool realsAreNumbers(const FileDesc& desc, const std::byte* rec, std::string& text) {
    for (const FieldDesc& f : desc.fields) {
        if (f.type == FieldType::Real && std::isnan(realValue(f, rec))) {
            text = "поле " + std::string(f.name) + " не содержит числа";
            return false;
        }
    }
    return true;
}

int bindField(sqlite3_stmt* st, int index, const FieldDesc& f, const std::byte* rec) {
    switch (f.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long:
            return sqlite3_bind_int64(st, index, intValue(f, rec));
        case FieldType::Real:
            return sqlite3_bind_double(st, index, realValue(f, rec));
        case FieldType::String: {
            const std::string_view t = trimmedText(f, rec);
            if (isAscii(t))
                return sqlite3_bind_text(st, index, t.data(), static_cast<int>(t.size()),
                                         SQLITE_TRANSIENT);
            const std::string u = cp1251ToUtf8(t);
            return sqlite3_bind_text(st, index, u.data(), static_cast<int>(u.size()),
                                     SQLITE_TRANSIENT);
        }
    }
    return SQLITE_MISUSE;
}

int bindSortValue(sqlite3_stmt* st, int index, const FileDesc& desc, sql::SortValue v,
                  const std::byte* rec) {
    const FieldDesc& f = desc.fields[v.field];
    if (v.kind == sql::SortKind::Value) return bindField(st, index, f, rec);
    const std::string key = sql::sortKey(f, v.kind, rec);
    return sqlite3_bind_blob(st, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

void decodeField(sqlite3_stmt* st, int col, const FieldDesc& f, std::byte* out) {
    std::byte* p = out + f.offset;
    switch (f.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long:
            storeLE(p, f.width, static_cast<std::uint64_t>(sqlite3_column_int64(st, col)));
            break;
        case FieldType::Real: {
            const double d = sqlite3_column_double(st, col);
            std::uint64_t u;
            std::memcpy(&u, &d, sizeof u);
            storeLE(p, 8, u);
            break;
        }
        case FieldType::String: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            std::string_view v(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
            std::string c;
            if (!isAscii(v)) {
                c = utf8ToCp1251(v);
                v = c;
            }
            const std::size_t n = std::min(v.size(), f.width);
            std::memcpy(p, v.data(), n);
            std::memset(p + n, ' ', f.width - n);
            break;
        }
    }
}

void decodeRow(sqlite3_stmt* st, int first, const FileDesc& desc, std::byte* out) {
    int col = first;
    for (const FieldDesc& f : desc.fields) decodeField(st, col++, f, out);
}

}  // namespace pordex::files::detail

namespace pordex::files {

int fieldIndex(const FileDesc& desc, std::string_view name) {
    for (std::size_t i = 0; i < desc.fields.size(); ++i)
        if (sameName(desc.fields[i].name, name)) return static_cast<int>(i);
    return -1;
}

std::size_t keyField(const FileDesc& desc, const KeyDesc& key) {
    // checkKeys has made sure at the start that the field is there.
    return static_cast<std::size_t>(std::max(fieldIndex(desc, key.fields[0]), 0));
}

int keyThenField(const FileDesc& desc, const KeyDesc& key) {
    return key.fields[1].empty() ? -1 : fieldIndex(desc, key.fields[1]);
}

std::string checkKeys(const FileDesc& desc) {
    std::string wrong;
    for (const KeyDesc& k : desc.keys) {
        const std::string where = std::string(desc.label) + ":" + std::string(k.name) + ": ";
        for (std::string_view f : k.fields)
            if (!f.empty() && fieldIndex(desc, f) < 0)
                wrong += where + "no field " + std::string(f) + "\n";
        if (k.fields[0].empty()) wrong += where + "no field\n";
        if (!k.fields[1].empty() && k.unique)
            wrong += where + "a unique key has no second field to order by\n";
        if (k.fields[1].empty() && (k.descending || k.numeric))
            wrong += where + "an order without a second field\n";
    }
    return wrong;
}

void convertRecord(std::span<const FieldDesc> from, const std::byte* record, const FileDesc& to,
                   std::byte* out) {
    std::memset(out, 0, to.recordSize);
    for (const FieldDesc& t : to.fields) {
        if (t.type == FieldType::String) std::memset(out + t.offset, ' ', t.width);
        for (const FieldDesc& f : from) {
            if (f.name != t.name || f.type != t.type) continue;
            if (t.type == FieldType::String)
                std::memcpy(out + t.offset, record + f.offset, std::min(f.width, t.width));
            else if (f.width == t.width)
                std::memcpy(out + t.offset, record + f.offset, t.width);
            break;
        }
    }
}

}  // namespace pordex::files
