#pragma once
#include "platform/Files.h"

namespace platform {

// Files of the host's own file system, through POSIX calls. Paths that name a drive
// ("E:/name") are not the host's: they answer kPathNotFound.
class HostFiles : public Files {
public:
    std::unique_ptr<FileWriter> openWrite(const std::string& path, int& osError) override;
    int readAll(const std::string& path, std::string& out) override;
    int remove(const std::string& path) override;
    int setMode(const std::string& path, unsigned mode) override;
};

// Whether `path` names a file on a drive letter ("E:", "e:/x", "E:\x"); sets the letter
// (upper case) and the rest of the path after the separator.
bool splitDrivePath(const std::string& path, char& letter, std::string& rest);

// errno to the seam's error codes.
int osErrorFromErrno(int error);

}  // namespace platform
