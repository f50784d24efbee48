/*
 * Reaches files on drive letters by running file-system tools on a temporary copy of a LUN's file
 * system. onDrive takes the current snapshot, opens the LUN's bytes under a shared claim, and
 * finds the FAT or NTFS region. It copies that region into a RegionImage, runs the operation, and
 * for writes stores the image back when the operation returns 0. Tool outcomes are turned into
 * error codes by toolError, and NTFS deletion is done by removeNtfs in a child process. Writes are
 * buffered in a DriveFileWriter, which calls writeDriveFile once, on close.
 */
#include "platform/emulated/HostDriveFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/OsError.h"
#include "platform/emulated/HostSnapshot.h"
#include "platform/emulated/NtfsRemove.h"
#include "platform/emulated/RegionImage.h"
#include "platform/emulated/ToolRunner.h"

namespace platform::emulated {
namespace {

// The outcome of a file-system tool as an error code.
int toolError(const ToolResult& run)
{
    // ENOENT on start means the tool's program is missing, so the operation is unsupported.
    if (!run.started)
        return run.startError == ENOENT ? oserr::kNotSupported : oserr::kIoDevice;
    if (run.exitCode == 0)
        return 0;
    const std::string& why = run.err;
    // A failed run is classed by the text of its error output; unmatched text falls to kIoDevice.
    if (why.find("not found") != std::string::npos || why.find("No such file") != std::string::npos)
        return oserr::kFileNotFound;
    if (why.find("Disk full") != std::string::npos || why.find("No space") != std::string::npos ||
        why.find("disk full") != std::string::npos)
        return oserr::kGenFailure;
    return oserr::kIoDevice;
}

// Deletes a file from an NTFS image through libntfs-3g, in a child process so that neither
// a damaged volume nor the library's own state can touch this one.
int removeNtfs(const std::string& image, const std::string& name)
{
    // On fork failure nothing has run, so the result is a plain I/O error.
    const pid_t child = ::fork();
    if (child < 0)
        return oserr::kIoDevice;
    if (child == 0) {
        const int result = udv_ntfs_remove(image.c_str(), name.c_str());
        ::_exit(result == 0 ? 0 : result == ENOENT ? 2 : result == ENOSYS ? 3 : result == EISDIR ? 4 : 1);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it, so the child is always reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal, for example on a damaged image, counts as an I/O error.
    if (!WIFEXITED(status))
        return oserr::kIoDevice;
    switch (WEXITSTATUS(status)) {
    case 0: return 0;
    case 2: return oserr::kFileNotFound;
    case 3: return oserr::kNotSupported;
    case 4: return oserr::kAccessDenied;
    default: return oserr::kIoDevice;
    }
}

// Collects every written byte in memory and hands the whole file to writeDriveFile on close.
class DriveFileWriter final : public FileWriter {
public:
    DriveFileWriter(HostDriveFiles& files, char letter, std::string name)
        : _files(files), _letter(letter), _name(std::move(name))
    {
    }
    // Dropping an unclosed writer still writes the file, but its result is lost.
    ~DriveFileWriter() override { close(); }

    std::size_t write(std::span<const std::uint8_t> bytes) override
    {
        // Bytes written after close are refused, with 0 reported.
        if (_closed)
            return 0;
        _bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return bytes.size();
    }
    // The bytes stay buffered until close(): the drive's file system changes in one step.
    int flush() override { return 0; }
    int close() override
    {
        if (!_closed) {
            _closed = true;
            // The drive write happens once; later close calls return the same cached result.
            _result = _files.writeDriveFile(_letter, _name, _bytes);
            _bytes.clear();
            _bytes.shrink_to_fit();
        }
        return _result;
    }

private:
    HostDriveFiles& _files;
    char _letter;
    std::string _name;
    std::string _bytes;
    bool _closed = false;
    int _result = 0;
};

}  // namespace

int driveFileName(const std::string& rest, std::string& name)
{
    name = rest;
    if (name.empty() || name == "." || name == "..")
        return oserr::kInvalidParameter;
    // A separator means a subfolder, for example "E:/a/b", and that is a missing path rather than
    // a bad name.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return oserr::kPathNotFound;  // only the root folder is reachable
    if (name.size() > 255 || name.back() == '.' || name.back() == ' ')
        return oserr::kInvalidParameter;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::strchr("<>:\"|?*[]", c))
            return oserr::kInvalidParameter;
    return 0;
}

std::vector<std::string> HostDriveFiles::toolEnvironment()
{
    // No mtools configuration of the user's, no geometry checks, names in UTF-8.
    return {"MTOOLSRC=/dev/null", "MTOOLS_SKIP_CHECK=1", "LC_ALL=C.UTF-8"};
}

// The return is `result` only when the LUN was reached; otherwise it comes from how withLunBytes
// ended.
int HostDriveFiles::onDrive(char letter, bool writes, const std::function<int(const Volume&)>& operation)
{
    const auto view = _view.current();
    const HostUnit* unit = view->snapshot.byLetter(letter);
    if (!unit || unit->foreign)
        return oserr::kPathNotFound;
    int result = oserr::kPathNotFound;
    emulator::LunRead reached = emulator::LunRead::NotPresent;
    try {
        reached = _view.store().withLunBytes(
            unit->serial, unit->plugCount, unit->lun, emulator::VolumeClaim::Shared, [&](emulator::LunBytes& lun) {
                VolumeRegion region;
                const bool readable = locateVolume(
                    [&](std::uint64_t offset, std::span<std::uint8_t> out) { return lun.read(offset, out); },
                    lun.size(), region);
                // A LUN whose region cannot be located, or that has no FAT or NTFS, looks like a
                // missing path.
                if (!readable || region.kind == FileSystemKind::None) {
                    result = oserr::kPathNotFound;
                    return;
                }
                // Checked before copying, so a write-protected LUN costs no image load.
                if (writes && !lun.writable()) {
                    result = oserr::kAccessDenied;
                    return;
                }
                RegionImage image;
                if (!image.create(region.length) || !image.load(lun, region.offset)) {
                    result = oserr::kIoDevice;
                    return;
                }
                result = operation(Volume{image.path(), region.kind});
                // Read operations and failed writes leave the drive untouched. A failure while
                // storing back turns a successful operation into kIoDevice.
                if (writes && result == 0 && !image.storeBack(lun, region.offset))
                    result = oserr::kIoDevice;
            });
    } catch (const std::exception&) {
        return oserr::kIoDevice;
    }
    switch (reached) {
    case emulator::LunRead::Ok: return result;
    case emulator::LunRead::InUse: return oserr::kAccessDenied;
    case emulator::LunRead::IoError: return oserr::kIoDevice;
    default: return oserr::kPathNotFound;  // gone, unplugged, locked behind the password
    }
}

int HostDriveFiles::writeDriveFile(char letter, const std::string& name, const std::string& bytes)
{
    // The bytes go into a temporary file first because the tools copy from a host path.
    TempFile content;
    if (!content.create() ||
        !content.fill(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        return oserr::kIoDevice;
    return onDrive(letter, /*writes=*/true, [&](const Volume& v) {
        if (v.kind == FileSystemKind::Fat)
            return toolError(runTool("mcopy", {"-i", v.image, "-o", "-D", "o", content.path(), "::" + name},
                                     toolEnvironment()));
        return toolError(runTool("ntfscp", {v.image, content.path(), "/" + name}, toolEnvironment()));
    });
}

std::unique_ptr<FileWriter> HostDriveFiles::openWrite(const std::string& path, int& osError)
{
    char letter = 0;
    std::string rest, name;
    if (!splitDrivePath(path, letter, rest))
        return _host.openWrite(path, osError);
    if ((osError = driveFileName(rest, name)) != 0)
        return nullptr;
    // The drive must carry a file system now; the file itself is written on close.
    osError = onDrive(letter, /*writes=*/false, [](const Volume&) { return 0; });
    if (osError != 0)
        return nullptr;
    return std::make_unique<DriveFileWriter>(*this, letter, name);
}

int HostDriveFiles::readAll(const std::string& path, std::string& out)
{
    char letter = 0;
    std::string rest, name;
    if (!splitDrivePath(path, letter, rest))
        return _host.readAll(path, out);
    if (int bad = driveFileName(rest, name))
        return bad;
    return onDrive(letter, /*writes=*/false, [&](const Volume& v) {
        const ToolResult run = v.kind == FileSystemKind::Fat
                                   ? runTool("mcopy", {"-i", v.image, "::" + name, "-"}, toolEnvironment(), true)
                                   : runTool("ntfscat", {v.image, "/" + name}, toolEnvironment(), true);
        const int error = toolError(run);
        if (error == 0)
            out = run.out;
        return error;
    });
}

int HostDriveFiles::remove(const std::string& path)
{
    char letter = 0;
    std::string rest, name;
    if (!splitDrivePath(path, letter, rest))
        return _host.remove(path);
    if (int bad = driveFileName(rest, name))
        return bad;
    return onDrive(letter, /*writes=*/true, [&](const Volume& v) {
        if (v.kind == FileSystemKind::Fat)
            return toolError(runTool("mdel", {"-i", v.image, "::" + name}, toolEnvironment()));
        return removeNtfs(v.image, name);
    });
}

int HostDriveFiles::setMode(const std::string& path, unsigned mode)
{
    char letter = 0;
    std::string rest;
    if (!splitDrivePath(path, letter, rest))
        return _host.setMode(path, mode);
    // Drive paths skip HostFiles entirely.
    return 0;
}

}  // namespace platform::emulated
