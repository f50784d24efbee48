/*
 * Picks the emulator's state directory from environment variables, an unset or empty variable
 * counting as absent, and falls back to .local/state under HOME, or under the current directory
 * when HOME is empty too.
 */
#include "emulator/StateDirectory.h"

#include <cstdlib>
#include <filesystem>

namespace emulator {
namespace {

constexpr const char* kProgramFolder = "corvane-lock";

std::string nonEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string defaultStateDirectory()
{
    if (std::string dir = nonEmpty("UDV_EMULATOR_DIR"); !dir.empty())
        return dir;
    if (std::string xdg = nonEmpty("XDG_STATE_HOME"); !xdg.empty())
        return (std::filesystem::path(xdg) / kProgramFolder).string();
    const std::string home = nonEmpty("HOME");
    return (std::filesystem::path(home.empty() ? std::string(1, '.') : home) / ".local" / "state" / kProgramFolder).string();
}

}  // namespace emulator
