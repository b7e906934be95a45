#include "platform/ui/record_slots.h"

namespace pordex::ui {

int keyIndex(const files::FileDesc& desc, std::string_view name) {
    for (std::size_t i = 0; i < desc.keys.size(); ++i)
        if (files::sameName(desc.keys[i].name, name)) return static_cast<int>(i);
    return -1;
}

FieldRef recordField(files::RecordStore& store, std::string_view use) {
    const std::size_t colon = use.find(':');
    if (colon == std::string_view::npos) return {};
    const RecordSlot slot = store.slot(use.substr(0, colon));
    if (!slot.valid()) return {};
    const int f = fieldIndex(*slot.desc, use.substr(colon + 1));
    if (f < 0) return {};
    return FieldRef::field(slot.desc->fields[static_cast<std::size_t>(f)], slot.buffer);
}

void clearRecord(const files::FileDesc& desc, std::byte* record) {
    for (const files::FieldDesc& f : desc.fields) FieldRef::field(f, record).clear();
}

}  // namespace pordex::ui
