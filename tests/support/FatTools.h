#pragma once
#include <filesystem>
#include <string>

// The real file-system tools the formatter's output is checked with: dosfstools, mtools
// and sfdisk, run on image files.
namespace testsupport {

struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs `program` with the image path as its last argument (through the shell; the path
// is quoted).
ToolRun RunOnImage(const std::string& program, const std::filesystem::path& image);

ToolRun FsckFat(const std::filesystem::path& partition);   // fsck.fat -n
ToolRun Minfo(const std::filesystem::path& partition);     // boot sector as mtools reads it
ToolRun Mdir(const std::filesystem::path& partition);      // root directory and its label
ToolRun SfdiskDump(const std::filesystem::path& disk);     // partition table

// The value after `key` up to the end of its line or the next comma, spaces trimmed;
// empty when the key is absent.
std::string ValueAfter(const std::string& text, const std::string& key);

}  // namespace testsupport
