#include "platform/files/store_location.h"

#include <mutex>

namespace pordex::files {

namespace {
std::mutex mutex;
Store current;
}  // namespace

void setDefaultStore(Store store) {
    std::lock_guard lock(mutex);
    current = std::move(store);
}

Store defaultStore() {
    std::lock_guard lock(mutex);
    return current;
}

}  // namespace pordex::files
