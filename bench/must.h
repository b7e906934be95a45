#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/runtime/result.h"

namespace pordex::bench {

// A bench's set-up or step that fails would time something else: it stops the bench instead.
template <class T>
void must(const Result<T>& result) {
    if (result.ok()) return;
    std::fprintf(stderr, "bench: %s\n", result.reason().text.c_str());
    std::abort();
}

}  // namespace pordex::bench
