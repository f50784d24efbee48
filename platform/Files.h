#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// A file opened for writing through Files::openWrite. Bytes may be held back until close().
class FileWriter {
public:
    virtual ~FileWriter() = default;
    // Appends the bytes. Returns how many were taken (fewer than given on a failure).
    virtual std::size_t write(std::span<const std::uint8_t> bytes) = 0;
    // Pushes what was written so far towards the file. 0, or an oserr code.
    virtual int flush() = 0;
    // Finishes the file. 0 when every byte written is in the file, else an oserr code.
    // Destroying an open writer closes it and drops the outcome.
    virtual int close() = 0;
};

// Files by path. A path that starts with a drive letter and a colon ("E:" or "E:/name", as
// Drives::mountPath hands out on a host whose drives have no folder of their own) names a
// file in the root of that drive's file system; every other path is a file of the host.
class Files {
public:
    virtual ~Files() = default;
    // Creates or truncates the file. nullptr with osError set when it cannot: kPathNotFound
    // for a drive without a file system, kSharingViolation for a program file that is
    // running, kAccessDenied, ...
    virtual std::unique_ptr<FileWriter> openWrite(const std::string& path, int& osError) = 0;
    // Reads the whole file. 0, or an oserr code (kFileNotFound when it is not there).
    virtual int readAll(const std::string& path, std::string& out) = 0;
    // Deletes the file. 0, kFileNotFound, or kSharingViolation when it is a running program
    // file (it cannot be replaced while it runs).
    virtual int remove(const std::string& path) = 0;
    // Sets the permission bits (e.g. 0777). 0, or an oserr code; a drive file system without
    // permission bits accepts it and changes nothing.
    virtual int setMode(const std::string& path, unsigned mode) = 0;
};

}  // namespace platform
