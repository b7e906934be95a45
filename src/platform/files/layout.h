#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/runtime/str.h"
#include "platform/runtime/types.h"

namespace pordex::files {

// What the record-file layer knows of a file: its fields at their byte offsets and its keys.
enum class FieldType { Byte, Short, Long, Real, String };

struct FieldDesc {
    std::string_view name;  // "N_SC_A": the column name
    FieldType type;
    std::size_t offset;
    std::size_t width;  // bytes in the record
};

// A key, declared by its fields' names:
//   {.name = "KEY_4", .description = "Rew:key_4", .fields = {"DDD", "N_DOK"},
//    .descending = true, .numeric = true}
// The first field orders the key (ascending); a second, on a key that is not unique, orders the
// records of equal first values before file order. Checked when the program starts
// (checkKeys), so a misspelt field never reaches the store.
struct KeyDesc {
    std::string_view name{};         // "KEY_4": the index name
    std::string_view description{};  // "Rew:key_4": named in the duplicate-key message
    std::array<std::string_view, 2> fields{};
    bool unique = false;
    bool opt = true;          // zero or blank values are not entered in the key
    bool nocase = true;       // text compares without regard to case
    bool descending = false;  // the second field from the highest down
    // The second field's texts that begin with a number compare by that number ("762" < "2204").
    bool numeric = false;
};

// An earlier record layout of a file, still read from files of fixed-length records: its fields
// go by name into the current layout (a text widened keeps its characters), and fields it
// lacks stay blank.
struct OlderForm {
    std::size_t recordSize;
    std::span<const FieldDesc> fields;
};

struct FileDesc {
    std::string_view label;  // "REW": the table name
    std::string_view path;   // "DATA/Rew.dat", relative to the working folder
    std::size_t recordSize;
    std::span<const FieldDesc> fields;
    std::span<const KeyDesc> keys = {};
    // Changed together with other files of its kind (replaceTogether): the file keeps a rollback
    // journal, with which SQLite commits several files as one, also across a killed process.
    bool commitsWithOthers = false;
    // Text fields (by name) the store keeps a search index over, so that a read with a
    // TextFilter on them finds rare records without passing through the whole file.
    std::span<const std::string_view> searched = {};
    std::span<const OlderForm> older = {};
};

// The index in desc.fields of the field named `name` (any case); -1 when it has none.
int fieldIndex(const FileDesc& desc, std::string_view name);
// A key's first field and its second (-1: none), as indexes into desc.fields.
std::size_t keyField(const FileDesc& desc, const KeyDesc& key);
int keyThenField(const FileDesc& desc, const KeyDesc& key);
// Empty when every key of `desc` names fields it has (and a second field only where it can
// order anything); otherwise what is wrong, naming the file and the key.
std::string checkKeys(const FileDesc& desc);

// Writes `record`, in the layout `from`, into `out` (blank first), in the layout of `to`.
void convertRecord(std::span<const FieldDesc> from, const std::byte* record, const FileDesc& to,
                   std::byte* out);

template <class T>
struct FieldTypeOf;
template <>
struct FieldTypeOf<BYTE> : std::integral_constant<FieldType, FieldType::Byte> {};
template <>
struct FieldTypeOf<SHORT> : std::integral_constant<FieldType, FieldType::Short> {};
template <>
struct FieldTypeOf<LONG> : std::integral_constant<FieldType, FieldType::Long> {};
template <>
struct FieldTypeOf<REAL> : std::integral_constant<FieldType, FieldType::Real> {};
template <std::size_t N>
struct FieldTypeOf<Str<N>> : std::integral_constant<FieldType, FieldType::String> {};

}  // namespace pordex::files

// Describes member F of record type R.
#define PORDEX_FIELD(R, F)                                                                       \
    ::pordex::files::FieldDesc {                                                                 \
#F, ::pordex::files::FieldTypeOf < decltype(R::F)> ::value, offsetof(R, F), sizeof(R::F) \
    }
