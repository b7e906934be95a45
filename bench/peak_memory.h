#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace pordex::bench {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
inline long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// Peak resident memory from here on.
struct PeakMemory {
    long before;
    PeakMemory() : before(statusKb("VmRSS")) { std::ofstream("/proc/self/clear_refs") << "5"; }
    void report(benchmark::State& state) const {
        state.counters["rss_before_MB"] = static_cast<double>(before) / 1024.0;
        state.counters["peak_MB"] = static_cast<double>(statusKb("VmHWM")) / 1024.0;
    }
};

}  // namespace pordex::bench
