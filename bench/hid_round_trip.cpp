// Cost of a vendor command carried in HID reports, beside the same command through
// pass-through, on backends whose device answers at once: what the report building, the
// per-device mutex and the report-by-report transfers add.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/InstantBackend.h"
#include "sdk/commands/CSCSICommander.h"

namespace {

using bench::InstantPlatform;

CSCSICommander hidDevice()
{
    static char path[kHidPathSize] = "\\\\?\\hid#vid_3c7a&pid_ea01#8&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    CSCSICommander device;
    device.SetHidTarget(path, kHidPathSize, 1);
    return device;
}

void BM_HidInfoPageRead(benchmark::State& state)
{
    InstantPlatform backend;
    platform::ScopedPlatform scoped(backend);
    CSCSICommander device = hidDevice();
    std::uint8_t page[528];
    for (auto _ : state)
        benchmark::DoNotOptimize(device.ReadInfoPage(blocks::kSelectorInfo, page));
}
BENCHMARK(BM_HidInfoPageRead);

// 64 sectors (32 KiB) in one write command.
void writeSectors(benchmark::State& state, CSCSICommander& device)
{
    std::vector<std::uint8_t> data(64 * 512, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(device.WriteSectors(0, 64, data.data(), 0, 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 512);
}

void BM_HidSectorWrite32K(benchmark::State& state)
{
    InstantPlatform backend;
    platform::ScopedPlatform scoped(backend);
    CSCSICommander device = hidDevice();
    writeSectors(state, device);
}
BENCHMARK(BM_HidSectorWrite32K);

void BM_PassThroughSectorWrite32K(benchmark::State& state)
{
    InstantPlatform backend;
    platform::ScopedPlatform scoped(backend);
    CSCSICommander device('E', kNullHandle);
    writeSectors(state, device);
}
BENCHMARK(BM_PassThroughSectorWrite32K);

}  // namespace

BENCHMARK_MAIN();
