#pragma once
#include <string>

namespace emulator {

// Replaces the file's content as one step: the text goes to a temporary file beside it,
// is flushed to disk and renamed over the file, so a reader (or a process killed halfway)
// sees the old content or the new, never a mix. Throws std::system_error on failure.
void writeFileAtomically(const std::string& path, const std::string& content);

// The whole content of a file. Throws std::system_error when it cannot be read.
std::string readWholeFile(const std::string& path);

}  // namespace emulator
