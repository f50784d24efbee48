#include "platform/emulated/EmulatedPlatform.h"

#include <cstdlib>
#include <cstring>

#include "platform/null/NullPlatform.h"

namespace platform {
namespace {

// Until stand-in drives are plugged in, the emulated host shows only C:, a fixed disk that
// is not ours.
class HostDrives final : public NullDrives {
public:
    std::uint32_t logicalDrives() override { return 1u << ('C' - 'A'); }
    DriveType driveType(char letter) override
    {
        return (letter == 'C' || letter == 'c') ? DriveType::Fixed : DriveType::NoRootDir;
    }
};

class EmulatedHost final : public NullPlatform {
public:
    EmulatedHost()
    {
        const char* clock = std::getenv("UDV_EMULATOR_CLOCK");
        if (clock && std::strcmp(clock, "virtual") == 0)
            _clock = std::make_unique<VirtualClock>();
        else
            _clock = std::make_unique<RealClock>();
    }
    const char* name() const override { return "emulated"; }
    Clock& clock() override { return *_clock; }
    Drives& drives() override { return _drives; }

private:
    std::unique_ptr<Clock> _clock;
    HostDrives _drives;
};

}  // namespace

std::unique_ptr<Platform> makeEmulatedPlatform()
{
    return std::make_unique<EmulatedHost>();
}

}  // namespace platform
