#pragma once

#include <QString>
#include <string_view>

namespace pordex {

// The program keeps its texts in UTF-8; Qt shows QStrings.
inline QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace pordex
