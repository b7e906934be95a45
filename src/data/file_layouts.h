#pragma once

#include <array>
#include <string>
#include <type_traits>

#include "data/file_list.h"
#include "data/records.h"
#include "platform/files/layout.h"

namespace pordex {

// The nine files: name relative to the working folder, layout and keys.
#define PORDEX_FILE_DESC(label, Record, file) const files::FileDesc& file();
PORDEX_FILES(PORDEX_FILE_DESC)
#undef PORDEX_FILE_DESC

// All of them, in the list's order.
const std::array<const files::FileDesc*, FILE_COUNT>& allFiles();

// Empty when every key of every file, the directory's included, names fields of its file;
// otherwise what is wrong. The program and the tools end at once when it is not empty: a key
// on a misspelt field would build a wrong index into every file.
std::string checkLayouts();
// The same, ending the process with the message when a key is wrong.
void requireLayouts();

// Binds a record type to its file description.
template <class R>
const files::FileDesc& fileOf() {
#define PORDEX_FILE_OF(label, Record, file)  \
    if constexpr (std::is_same_v<R, Record>) \
        return file();                       \
    else
    PORDEX_FILES(PORDEX_FILE_OF)
#undef PORDEX_FILE_OF
    static_assert(sizeof(R) == 0, "not a record of the program's files");
}

}  // namespace pordex
