#pragma once

#include <string_view>

#include "platform/files/record_store.h"
#include "platform/ui/field_ref.h"

namespace pordex::ui {

using files::RecordSlot;

// "REW:N_SC_A" on the thread's buffers; an invalid reference when there is no such field.
FieldRef recordField(files::RecordStore& store, std::string_view use);

// The index of a field of `desc` by name (any case), or -1.
using files::fieldIndex;
// The index of a key of `desc` by name ("KEY_4", any case), or -1.
int keyIndex(const files::FileDesc& desc, std::string_view name);

// Blanks the texts and zeroes the numbers of a record.
void clearRecord(const files::FileDesc& desc, std::byte* record);

}  // namespace pordex::ui
