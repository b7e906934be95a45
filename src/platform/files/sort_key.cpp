#include "platform/files/sort_key.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "platform/runtime/codec.h"

namespace pordex::files::sql {
namespace {

bool ascii(const unsigned char* s, int n) {
    for (int i = 0; i < n; ++i)
        if (s[i] >= 0x80) return false;
    return true;
}

// Compares two stored texts as the fixed-width Windows-1251 fields they stand for: byte order
// of the code page, the shorter one as if padded with blanks.
template <bool Nocase>
int compareText(void*, int n1, const void* p1, int n2, const void* p2) {
    auto s1 = static_cast<const unsigned char*>(p1);
    auto s2 = static_cast<const unsigned char*>(p2);
    std::string c1, c2;
    if (!ascii(s1, n1) || !ascii(s2, n2)) {
        c1 = utf8ToCp1251({reinterpret_cast<const char*>(s1), static_cast<std::size_t>(n1)});
        c2 = utf8ToCp1251({reinterpret_cast<const char*>(s2), static_cast<std::size_t>(n2)});
        s1 = reinterpret_cast<const unsigned char*>(c1.data());
        s2 = reinterpret_cast<const unsigned char*>(c2.data());
        n1 = static_cast<int>(c1.size());
        n2 = static_cast<int>(c2.size());
    }
    const int n = std::max(n1, n2);
    for (int i = 0; i < n; ++i) {
        unsigned char a = i < n1 ? s1[i] : ' ';
        unsigned char b = i < n2 ? s2[i] : ' ';
        if constexpr (Nocase) {
            a = cp1251Upper(a);
            b = cp1251Upper(b);
        }
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// The leading number of a text, leading blanks and zeros aside: its digits.
std::string_view leadingNumber(std::string_view& s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    std::string_view digits = s.substr(0, n);
    s.remove_prefix(n);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

// Document numbers: "762" before "2204", "15" before "15??", texts with no number after all
// numbered ones; equal numbers and rests fall back to the text order, so the order is total.
int compareNumberText(void*, int n1, const void* p1, int n2, const void* p2) {
    std::string_view a(static_cast<const char*>(p1), static_cast<std::size_t>(n1));
    std::string_view b(static_cast<const char*>(p2), static_cast<std::size_t>(n2));
    std::string_view restA = a, restB = b;
    const std::string_view da = leadingNumber(restA);
    const std::string_view db = leadingNumber(restB);
    if (da.empty() != db.empty()) return da.empty() ? 1 : -1;
    if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
    if (const int c = da.compare(db)) return c < 0 ? -1 : 1;
    if (const int c = compareText<false>(nullptr, int(restA.size()), restA.data(),
                                         int(restB.size()), restB.data()))
        return c;
    return compareText<false>(nullptr, n1, p1, n2, p2);
}

}  // namespace

// A field's bytes are its text blank padded already, and the store gives every byte back as it
// was written, so the keys are made from the record itself. Every part but the number's length
// has a fixed width, which makes the byte order that of the parts in turn.
std::string sortKey(const FieldDesc& f, SortKind kind, const std::byte* rec) {
    const std::string_view text(reinterpret_cast<const char*>(rec + f.offset), f.width);
    switch (kind) {
        case SortKind::Value:
        case SortKind::Text:
            return std::string(text);
        case SortKind::Folded:
            return cp1251ToUpper(text);
        case SortKind::Numbered: {
            // Numbered texts first; a longer number (without its leading zeros) is greater, one
            // of the same length compares digit by digit; then the rest, then the whole text.
            std::string_view rest = text;
            const std::string_view digits = leadingNumber(rest);
            std::string key;
            key.reserve(3 + digits.size() + 2 * f.width);
            key += digits.empty() ? '\1' : '\0';
            key += static_cast<char>(digits.size() >> 8);
            key += static_cast<char>(digits.size() & 0xff);
            key += digits;
            key += rest;
            key.append(f.width - rest.size(), ' ');
            key += text;
            return key;
        }
    }
    return {};
}

int registerLegacyCollations(sqlite3* db) {
    int rc = sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr,
                                         compareText<false>, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_create_collation_v2(db, kNocaseCollation, SQLITE_UTF8, nullptr, compareText<true>,
                                     nullptr);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_create_collation_v2(db, kNumberTextCollation, SQLITE_UTF8, nullptr,
                                       compareNumberText, nullptr);
}

}  // namespace pordex::files::sql
