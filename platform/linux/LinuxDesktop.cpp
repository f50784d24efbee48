/*
 * Turns a system-tool request into an NTFS format of the drive letter's partition. A "convert"
 * request that parses is answered kNotSupported, and anything else is an invalid parameter.
 */
#include "platform/linux/LinuxDesktop.h"

#include "platform/OsError.h"
#include "platform/linux/NtfsFormat.h"

namespace platform::linuxhost {

int LinuxDesktop::runSystemTool(const std::string& tool, const std::string& parameters, int& osError)
{
    FormatRequest request;
    if (tool == "convert" && parseConvertParameters(parameters, request)) {
        osError = oserr::kNotSupported;
        return -1;
    }
    if (tool != "format" || !parseFormatParameters(parameters, request)) {
        osError = oserr::kInvalidParameter;
        return -1;
    }
    return formatNtfs(_kernel, _drives, _partitionOf(request.letter), request, osError);
}

}  // namespace platform::linuxhost
