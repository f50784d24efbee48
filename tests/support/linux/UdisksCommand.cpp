/*
 * Picks the block device out of an argv that runs `udisksctl unmount`, matching the program by its
 * last path component; the first device option found wins.
 */
#include "tests/support/linux/UdisksCommand.h"

namespace testsupport {

std::optional<std::string> udisksUnmountDevice(const std::vector<std::string>& argv)
{
    if (argv.size() < 2)
        return std::nullopt;
    const std::string& program = argv[0];
    // When there is no slash, rfind gives npos and npos + 1 wraps to 0, so the whole program
    // string is compared.
    const std::string name = program.substr(program.rfind('/') + 1);
    if (name != "udisksctl" || argv[1] != "unmount")
        return std::nullopt;
    const std::string longForm = "--block-device=";
    for (std::size_t i = 2; i < argv.size(); ++i) {
        if ((argv[i] == "-b" || argv[i] == "--block-device") && i + 1 < argv.size())
            return argv[i + 1];
        if (argv[i].rfind(longForm, 0) == 0)
            return argv[i].substr(longForm.size());
    }
    return std::nullopt;
}

}  // namespace testsupport
