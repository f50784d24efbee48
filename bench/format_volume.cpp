// FormatVolume of a 64 GiB LUN and of the largest LUN (0xFFFFFFFF sectors), written through
// the recording fake into a sparse image, against mkfs.fat on a sparse file of the same
// size with the same cluster size. One run each; the counters give mkfs.fat's time, the
// ratio of the two and the disk space each left allocated.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include "emulator/DeviceStore.h"
#include "platform/Platform.h"
#include "platform/emulated/EmulatedHost.h"
#include "platform/fake/RecordingPlatform.h"
#include "sdk/device/UDV_CDevice.h"
#include "sdk/format/FormatVolume.h"
#include "tests/support/FatTools.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/SparseImage.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ImageDrive;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::uint64_t allocatedBytes(const std::filesystem::path& file)
{
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

void FormatVolumeAgainstMkfs(benchmark::State& state)
{
    const auto sectors = static_cast<std::uint64_t>(state.range(0));
    const auto clusterSectors = std::to_string(state.range(1));
    testsupport::TempDir dir;

    double ours = 0;
    std::uint64_t oursAllocated = 0;
    std::size_t commands = 0;
    for (auto _ : state) {
        platform::fake::RecordingPlatform fake;
        platform::ScopedPlatform scoped(fake);
        testsupport::SparseImage image(dir / "lun.img", sectors);
        ImageDrive drive;
        drive.addLun(fake.fakeVolumes, 'E', image);
        drive.pages[ImageDrive::kIdentity] = ImageDrive::Page{};
        drive.pages[ImageDrive::kRd] = ImageDrive::rdPageWithUnit(8192);
        drive.install(fake.fakeVolumes);
        UDV_CDevice device;
        device.SetTarget('E', kNullHandle);

        const auto start = Clock::now();
        const int result = FormatVolume(device, 0, static_cast<std::uint32_t>(sectors), 0, "SECURE");
        ours = secondsSince(start);
        state.SetIterationTime(ours);
        if (result != 0)
            state.SkipWithError("FormatVolume failed");
        oursAllocated = image.allocatedBytes();
        commands = fake.fakeVolumes.commands().size();
    }

    const auto mkfsImage = dir / "mkfs.img";
    std::ofstream(mkfsImage).close();
    std::filesystem::resize_file(mkfsImage, sectors * 512);
    const auto start = Clock::now();
    const testsupport::ToolRun mkfs = testsupport::RunOnImage("mkfs.fat -F 32 -S 512 -s " + clusterSectors, mkfsImage);
    const double theirs = secondsSince(start);
    if (mkfs.exitCode != 0)
        state.SkipWithError(("mkfs.fat failed: " + mkfs.output).c_str());

    state.counters["mkfs_ms"] = theirs * 1000;
    state.counters["ratio"] = ours / theirs;
    state.counters["ours_alloc_bytes"] = static_cast<double>(oursAllocated);
    state.counters["mkfs_alloc_bytes"] = static_cast<double>(allocatedBytes(mkfsImage));
    state.counters["commands"] = static_cast<double>(commands);
}

// The same format on a stand-in drive through the emulated host: every command crosses the
// platform seam into the emulated controller (device lock, state, journal) and lands in the
// drive's sparse flash image. The drive holds a public area of one unit and a secure LUN of
// the requested size (the largest a 32-bit flash size allows, for the biggest case).
void FormatVolumeOnStandIn(benchmark::State& state)
{
    const auto secureSectors = static_cast<std::uint32_t>(state.range(0));
    testsupport::TempDir dir;
    double seconds = 0;
    std::uint64_t allocated = 0;
    for (auto _ : state) {
        platform::emulated::EmulatedHost host((dir / "state").string(), std::make_unique<platform::VirtualClock>());
        platform::ScopedPlatform scoped(host);
        emulator::DeviceConfig config;
        config.serial = "SNBENCH";
        config.unitSectors = 8192;
        config.extraSectors = 8192;
        config.publicSectors = 8192;
        config.totalSectors = secureSectors + 2 * 8192;
        if (config.totalSectors / config.unitSectors > 0xFFFF)
            config.rdFormat = emulator::RdFormat::B5;  // an A5 page counts units in 16 bits
        const std::string serial = host.store().create(config, true);
        const char secure = host.store().get(serial).state.letters.at(0).at(0);
        UDV_CDevice device;
        device.SetTarget(secure, kNullHandle);

        const auto start = Clock::now();
        const int result = FormatVolume(device, 0, secureSectors, 0, "SECURE");
        seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        if (result != 0)
            state.SkipWithError("FormatVolume failed");
        allocated = allocatedBytes(host.store().imagePath(serial));
        host.store().remove(serial);
    }
    state.counters["alloc_bytes"] = static_cast<double>(allocated);
}

constexpr std::int64_t k64GiB = 134'217'728;  // sectors
constexpr std::int64_t kLargest = 0xFFFFFFFF;

BENCHMARK(FormatVolumeAgainstMkfs)
    ->ArgNames({"sectors", "cluster"})
    ->Args({k64GiB, 64})
    ->Args({kLargest, 128})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(FormatVolumeOnStandIn)
    ->ArgNames({"sectors"})
    ->Arg(k64GiB)
    ->Arg(0xFFFFE000 - 2 * 8192)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
