#pragma once
#include <filesystem>
#include <string>

#include "tests/support/CommandRun.h"

// The real file-system tools the formatter's output is checked with: dosfstools, mtools
// and sfdisk, run on image files.
namespace testsupport {

// Runs `program` with the image path as its last argument (through the shell; the path
// is quoted), standard output and error together.
ToolRun RunOnImage(const std::string& program, const std::filesystem::path& image);

ToolRun FsckFat(const std::filesystem::path& partition);   // fsck.fat -n
ToolRun Minfo(const std::filesystem::path& partition);     // boot sector as mtools reads it
ToolRun Mdir(const std::filesystem::path& partition);      // root directory and its label
ToolRun SfdiskDump(const std::filesystem::path& disk);     // partition table

// The value after `key` up to the end of its line or the next comma, spaces trimmed;
// empty when the key is absent.
std::string ValueAfter(const std::string& text, const std::string& key);

}  // namespace testsupport
