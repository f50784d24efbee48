// A stand-in drive's folder as someone may have left it: any configuration and state file
// beside a flash image. The loader must answer with a drive or with the damage, and a drive
// it hands out must be one the controller can work with.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "emulator/DeviceFolder.h"
#include "emulator/StateCheck.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// One device folder for the whole run, with a flash image large enough for any capacity
// the configuration may claim (all holes: it costs no disk), removed when the process ends.
struct Folder {
    std::string path = "/tmp/state-loader-fuzz-XXXXXX";

    Folder()
    {
        if (!::mkdtemp(path.data()))
            std::abort();
        const int fd = ::open((path + "/" + emulator::kImageFile).c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0 || ::ftruncate(fd, std::int64_t{1} << 42) != 0)
            std::abort();
        ::close(fd);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& folder()
{
    static const Folder folder;
    return folder.path;
}

void put(const std::string& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(folder() + "/" + file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    put(emulator::kConfigFile, in.piece(4096));
    put(emulator::kStateFile, in.rest());

    const auto loaded = emulator::loadDevice(folder(), "SN-FUZZ");
    if (const auto* device = std::get_if<emulator::DeviceRecord>(&loaded)) {
        if (!emulator::validate(device->config).empty())
            __builtin_trap();  // handed out a device that cannot exist
        if (!emulator::stateProblem(device->config, device->state).empty())
            __builtin_trap();  // handed out a state the controller cannot be in
    }
    return 0;
}
