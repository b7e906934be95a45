#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files/record_file.h"

namespace pordex::files {

// Files supplied from outside come as plain fixed-length records laid end to end (record
// length from the file description, numbers little-endian, texts Windows-1251), and go in and
// out of a record file byte for byte.
struct [[nodiscard]] FlatResult {
    bool ok = false;
    std::size_t records = 0;  // records read or written
    std::string message;      // what went wrong (UTF-8), empty when ok
    bool notAFile = false;    // the input is a folder or a device, not a file of records
};

enum class FlatMode { Replace, Append };

// The most an input may hold: far above any real reference file, and where an endless stream (a
// pipe that never ends) stops.
inline constexpr std::uint64_t kFlatMaxBytes = 256ull << 20;

// Whether an input without records may load: replacing with it empties the data file, which is
// far more often a mistake (a failed download, a wrong name) than a wish.
enum class EmptyInput { Refuse, Allow };

// Loads every record of `flat` into `file` in one transaction: all or nothing. The input is read
// as it is loaded, a batch at a time, so its size does not matter to memory. A regular file or a
// pipe is read; a flat file whose length is not a multiple of the record length changes nothing.
FlatResult importFlat(RecordFile& file, const std::filesystem::path& flat,
                      FlatMode mode = FlatMode::Replace, EmptyInput empty = EmptyInput::Refuse);

// Writes every record of `file`, in file order, to `flat`.
FlatResult exportFlat(RecordFile& file, const std::filesystem::path& flat);

}  // namespace pordex::files
