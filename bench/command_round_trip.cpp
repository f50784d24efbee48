// Cost of one vendor command through command object, request and pass-through transport,
// on a backend whose device answers at once. What is left is the SDK's own overhead.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/InstantBackend.h"
#include "sdk/commands/CSCSICommander.h"

namespace {

using bench::InstantPlatform;

void BM_SecurityStatusRoundTrip(benchmark::State& state)
{
    InstantPlatform backend;
    platform::ScopedPlatform scoped(backend);
    CSCSICommander device('E', kNullHandle);
    std::uint8_t lock = 0, result = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device.ReadSecurityStatus(&lock, &result));
        benchmark::DoNotOptimize(lock);
    }
}
BENCHMARK(BM_SecurityStatusRoundTrip);

void BM_InfoPageRoundTrip(benchmark::State& state)
{
    InstantPlatform backend;
    platform::ScopedPlatform scoped(backend);
    CSCSICommander device('E', kNullHandle);
    std::uint8_t page[528];
    for (auto _ : state)
        benchmark::DoNotOptimize(device.ReadInfoPage(blocks::kSelectorInfo, page));
}
BENCHMARK(BM_InfoPageRoundTrip);

}  // namespace

BENCHMARK_MAIN();
