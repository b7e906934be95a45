// Accessible names: what naming every control of the payment-order form (92 controls, each
// looking for the prompt before it among all of them) adds to the opening of the form.
#include <benchmark/benchmark.h>

#include "orders/ui/update_rew_layout.h"
#include "platform/ui/accessible_names.h"

namespace pordex {
namespace {

void BM_SpokenNamesOfTheForm(benchmark::State& state) {
    const auto controls = updateRewControls();
    for (auto _ : state) {
        std::size_t chars = 0;
        for (std::size_t i = 0; i < controls.size(); ++i)
            chars += ui::spokenName(controls, i).size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_SpokenNamesOfTheForm)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pordex

BENCHMARK_MAIN();
