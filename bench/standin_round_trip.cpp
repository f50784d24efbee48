// Cost of one 512-byte page read and one 32 KiB sector write against the stand-in drive,
// through the HID exchange (a switched drive on a non-administrator host) beside the same
// through pass-through (an administrator host). Each command crosses the whole emulated path:
// the device lock, the drive's configuration and state files, the controller, the flash
// image and the journal; over HID also the named mutex and the reports.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/emulated/EmulatedHost.h"
#include "platform/emulated/UsbTopology.h"
#include "sdk/commands/CSCSICommander.h"

namespace {

enum class Transport { PassThrough, Hid };

// A fresh state directory with one type-7 drive, the host installed as the platform.
class Bench {
public:
    explicit Bench(Transport transport)
    {
        char pattern[] = "/tmp/standin-bench-XXXXXX";
        _dir = ::mkdtemp(pattern);
        _host = std::make_unique<platform::emulated::EmulatedHost>(
            _dir, std::make_unique<platform::VirtualClock>(), transport == Transport::PassThrough);
        emulator::DeviceConfig c;
        c.serial = "BENCH1";
        c.unitSectors = 2048;
        c.extraSectors = 2048;
        c.totalSectors = 64 * 2048;
        c.publicSectors = 16 * 2048;
        c.hashCost = emulator::PasswordHashCost::minimum();
        _host->store().create(c, true);
        _scoped = std::make_unique<platform::ScopedPlatform>(*_host);
        if (transport == Transport::Hid) {
            // Switched as a listing would leave it.
            _host->store().modifyState("BENCH1", [](emulator::ControllerState& s) { s.hidMode = true; });
            const std::string path = platform::emulated::hidInterfacePath(c);
            device.SetHidTarget(path.c_str(), static_cast<std::uint32_t>(path.size() + 1), c.hidType);
        } else {
            device.SetTarget('E', kNullHandle);  // the public LUN
        }
    }
    ~Bench()
    {
        _scoped.reset();
        _host.reset();
        std::filesystem::remove_all(_dir);
    }

    CSCSICommander device;

private:
    std::string _dir;
    std::unique_ptr<platform::emulated::EmulatedHost> _host;
    std::unique_ptr<platform::ScopedPlatform> _scoped;
};

void pageRead(benchmark::State& state, Transport transport)
{
    Bench bench(transport);
    std::uint8_t page[528];
    for (auto _ : state)
        if (bench.device.ReadInfoPage(blocks::kSelectorInfo, page) != 0)
            state.SkipWithError("the page read failed");
}

void sectorWrite(benchmark::State& state, Transport transport)
{
    Bench bench(transport);
    std::vector<std::uint8_t> data(64 * 512, 0x5A);
    for (auto _ : state)
        if (bench.device.WriteSectors(0, 64, data.data(), 1, 1) != 0)
            state.SkipWithError("the sector write failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 512);
}

BENCHMARK_CAPTURE(pageRead, Hid, Transport::Hid);
BENCHMARK_CAPTURE(pageRead, PassThrough, Transport::PassThrough);
BENCHMARK_CAPTURE(sectorWrite, Hid, Transport::Hid);
BENCHMARK_CAPTURE(sectorWrite, PassThrough, Transport::PassThrough);

}  // namespace

BENCHMARK_MAIN();
