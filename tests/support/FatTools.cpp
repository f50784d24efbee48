/*
 * Runs dosfstools, mtools and sfdisk on image files and pulls single values out of their text
 * output.
 */
#include "tests/support/FatTools.h"

namespace testsupport {

ToolRun RunOnImage(const std::string& program, const std::filesystem::path& image)
{
    // The image path goes inside single quotes, and 2>&1 merges standard error into the collected
    // output.
    return RunCommand(program + " '" + image.string() + "' 2>&1");
}

ToolRun FsckFat(const std::filesystem::path& partition) { return RunOnImage("fsck.fat -n", partition); }

// mtools reads an image file given with -i; its own configuration files are left out.
ToolRun Minfo(const std::filesystem::path& partition)
{
    return RunOnImage("MTOOLSRC=/dev/null minfo -i", partition);
}

ToolRun Mdir(const std::filesystem::path& partition) { return RunOnImage("MTOOLSRC=/dev/null mdir -i", partition); }

ToolRun SfdiskDump(const std::filesystem::path& disk) { return RunOnImage("sfdisk --dump", disk); }

// Example: in "Sectors per cluster: 4\n" with the key "Sectors per cluster:", the value runs to
// the newline and " 4" is trimmed to "4". A missing key, or a value of only spaces, gives an empty
// string.
std::string ValueAfter(const std::string& text, const std::string& key)
{
    const auto at = text.find(key);
    if (at == std::string::npos)
        return {};
    auto begin = at + key.size();
    auto end = text.find_first_of(",\n", begin);
    std::string value = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const auto first = value.find_first_not_of(' ');
    const auto last = value.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

}  // namespace testsupport
