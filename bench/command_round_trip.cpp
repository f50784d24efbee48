// Cost of one vendor command through command object, request and pass-through transport,
// on a backend whose device answers at once. What is left is the SDK's own overhead.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/null/NullPlatform.h"
#include "sdk/commands/CSCSICommander.h"

namespace {

class InstantVolumes final : public platform::NullVolumes {
public:
    platform::OsHandle open(char, std::uint32_t, std::uint32_t, std::uint32_t, int& osError) override
    {
        osError = 0;
        return 7;
    }
    platform::PassThroughOutcome passThrough(platform::OsHandle, const platform::PassThroughRequest& request) override
    {
        if (request.direction == platform::Direction::FromDevice)
            std::memset(request.data.data(), 0xA5, request.data.size());
        platform::PassThroughOutcome out;
        out.bytesTransferred = static_cast<std::uint32_t>(request.data.size());
        return out;
    }
};

class InstantPlatform final : public platform::NullPlatform {
public:
    platform::Volumes& volumes() override { return _volumes; }

private:
    InstantVolumes _volumes;
};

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
