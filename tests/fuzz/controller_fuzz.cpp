// The stand-in controller's command dispatcher: a run of commands of any shape (block of 6
// to 16 bytes, direction, data phase, LUN) against a small drive of either kind. The
// controller must answer each one without reading or writing outside the data phase, and
// its state must stay one a drive can be in.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "emulator/Controller.h"
#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"
#include "emulator/SparseImage.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr std::uint32_t kTotalSectors = 16 * 2048;

// One flash image for the whole run, removed when the process ends.
struct Flash {
    std::string path = "/tmp/controller-fuzz-XXXXXX";
    std::unique_ptr<emulator::SparseImage> image;

    Flash()
    {
        const int fd = ::mkstemp(path.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        if (!emulator::SparseImage::create(path, std::uint64_t{kTotalSectors} * 512))
            std::abort();
        image = std::make_unique<emulator::SparseImage>(path);
    }
    ~Flash()
    {
        image.reset();
        ::unlink(path.c_str());
    }
};

emulator::SparseImage& flash()
{
    static Flash flash;
    return *flash.image;
}

emulator::DeviceConfig drive(std::uint8_t type)
{
    emulator::DeviceConfig c;
    c.serial = "SN-FUZZ";
    c.type = type;
    c.unitSectors = 1024;
    c.extraSectors = 1024;
    c.totalSectors = kTotalSectors;
    c.publicSectors = 4 * 1024;
    c.hashCost = emulator::PasswordHashCost::minimum();
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const auto config = drive(in.byte() & 1 ? 8 : 7);
    emulator::ControllerState state;
    state.publicSectors = config.publicSectors;
    state.plugged = true;
    emulator::Controller controller(config, state, flash());

    for (int n = 0; n < 64 && !in.empty(); ++n) {
        const auto cdb = in.bytes(6 + in.byte() % 11);
        const std::uint8_t shape = in.byte();
        std::vector<std::uint8_t> phase(in.u16() % 4097);
        emulator::ScsiCommand command;
        command.cdb = cdb;
        command.direction = static_cast<emulator::DataDirection>(shape % 3);
        command.lun = (shape >> 2) & 3;
        command.viaHid = (shape & 0x10) != 0;
        if (command.direction == emulator::DataDirection::ToDevice) {
            const auto sent = in.bytes(phase.size());
            phase.assign(sent.begin(), sent.end());
        }
        command.data = phase;
        const auto reply = controller.execute(command);
        if (reply.bytes > phase.size())
            __builtin_trap();  // moved more bytes than the data phase holds
        if (state.failCount > emulator::kMaxWrongPasswords)
            __builtin_trap();  // counted past the limit
        if (state.publicSectors > config.totalSectors)
            __builtin_trap();  // a boundary outside the flash
    }
    return 0;
}
