// Cost of one command against the stand-in drive through the emulated host: an INQUIRY, a
// 512-byte page read and a 32 KiB sector write, through pass-through (an administrator host)
// and over the HID exchange (a switched drive on a non-administrator host), with 1 and with
// 32 drives plugged in (the commands go to the first). Each command crosses the whole
// emulated path: the volume or HID collection opened by letter or path, the device lock, the
// drive's configuration and state, the controller, the flash image and the journal; over HID
// also the named mutex and the reports.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/StandInDrives.h"
#include "platform/emulated/EmulatedHost.h"
#include "platform/emulated/UsbTopology.h"
#include "sdk/commands/CSCSICommander.h"
#include "tests/support/SmallDrive.h"

namespace {

enum class Transport { PassThrough, Hid };

// A fresh state directory with `drives` type-7 drives, the host installed as the platform.
class Bench {
public:
    Bench(Transport transport, int drives) : _dir(bench::MakeStandInDrives("BENCH", drives))
    {
        _host = std::make_unique<platform::emulated::EmulatedHost>(
            _dir, std::make_unique<platform::VirtualClock>(), transport == Transport::PassThrough);
        const emulator::DeviceConfig c = testsupport::SmallDrive(7, "BENCH01");
        _scoped = std::make_unique<platform::ScopedPlatform>(*_host);
        if (transport == Transport::Hid) {
            // Switched as a listing would leave it.
            _host->store().modifyState(c.serial, [](emulator::ControllerState& s) { s.hidMode = true; });
            const std::string path = platform::emulated::hidInterfacePath(c);
            device.SetHidTarget(path.c_str(), static_cast<std::uint32_t>(path.size() + 1), c.hidType);
        } else {
            device.SetTarget('E', kNullHandle);  // the first drive's public LUN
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

void inquiry(benchmark::State& state, Transport transport)
{
    Bench bench(transport, static_cast<int>(state.range(0)));
    std::uint8_t data[44];
    for (auto _ : state)
        if (bench.device.Inquiry(data) != 0)
            state.SkipWithError("the inquiry failed");
}

void pageRead(benchmark::State& state, Transport transport)
{
    Bench bench(transport, static_cast<int>(state.range(0)));
    std::uint8_t page[528];
    for (auto _ : state)
        if (bench.device.ReadInfoPage(blocks::kSelectorInfo, page) != 0)
            state.SkipWithError("the page read failed");
}

void sectorWrite(benchmark::State& state, Transport transport)
{
    Bench bench(transport, static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> data(64 * 512, 0x5A);
    for (auto _ : state)
        if (bench.device.WriteSectors(0, 64, data.data(), 1, 1) != 0)
            state.SkipWithError("the sector write failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 512);
}

BENCHMARK_CAPTURE(inquiry, PassThrough, Transport::PassThrough)->ArgName("drives")->Arg(1)->Arg(32);
BENCHMARK_CAPTURE(pageRead, PassThrough, Transport::PassThrough)->ArgName("drives")->Arg(1)->Arg(32);
BENCHMARK_CAPTURE(pageRead, Hid, Transport::Hid)->ArgName("drives")->Arg(1)->Arg(32);
BENCHMARK_CAPTURE(sectorWrite, PassThrough, Transport::PassThrough)->ArgName("drives")->Arg(1)->Arg(32);
BENCHMARK_CAPTURE(sectorWrite, Hid, Transport::Hid)->ArgName("drives")->Arg(1)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
