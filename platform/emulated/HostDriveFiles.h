#pragma once
#include <functional>
#include <string>

#include "platform/Files.h"
#include "platform/emulated/HostView.h"
#include "platform/emulated/VolumeLayout.h"
#include "platform/host/HostFiles.h"

namespace platform::emulated {

// Files of the emulated host. A path on a drive letter ("E:/name", "E:\name") names a file
// in the root folder of the file system on that letter's LUN of a stand-in drive; every
// other path is a file of the host (HostFiles).
//
// A drive file is reached through the real tools: FAT through mtools (mcopy, mdel), NTFS
// through ntfs-3g (ntfscp, ntfscat, and libntfs-3g to delete, for which the package has no
// tool). The LUN's file system region (its first partition, or the whole LUN) is copied into
// a sparse temporary file, the tool works on that, and the pieces it changed are written back
// into the drive's flash, all under the drive's device lock. Writes are buffered and land on
// close(), replacing a file of the same name.
//
// Errors: kPathNotFound for a letter that is not a stand-in LUN, a LUN locked behind the
// password or unreadable, a LUN with no FAT or NTFS, or a path in a subfolder;
// kInvalidParameter for a name that is empty or holds characters a drive file name cannot
// (<>:"|?*[] and control characters, a trailing dot or space); kFileNotFound for a file that
// is not there; kAccessDenied for a write to a write-protected drive or a CD-ROM, or while a
// program holds the volume locked; kNotSupported when the tool is not installed; kGenFailure
// when the tool fails for want of space; kIoDevice for any other failure.
class HostDriveFiles final : public Files {
public:
    explicit HostDriveFiles(HostView& view) : _view(view) {}

    std::unique_ptr<FileWriter> openWrite(const std::string& path, int& osError) override;
    int readAll(const std::string& path, std::string& out) override;
    int remove(const std::string& path) override;
    // A drive path: 0, nothing changes (FAT and NTFS keep no permission bits).
    int setMode(const std::string& path, unsigned mode) override;

    // Puts the bytes into the drive's file system as `name` (a checked name on `letter`).
    int writeDriveFile(char letter, const std::string& name, const std::string& bytes);

    // The environment the file-system tools run with.
    static std::vector<std::string> toolEnvironment();

private:
    struct Volume {
        std::string image;
        FileSystemKind kind = FileSystemKind::None;
    };
    // Runs `operation` on a temporary copy of the letter's file system; a `writes` operation
    // that returns 0 has its changes written back.
    int onDrive(char letter, bool writes, const std::function<int(const Volume&)>& operation);

    HostView& _view;
    HostFiles _host;
};

// The file name of a drive path ("E:/name" → "name"): 0, or the error for it (see above).
int driveFileName(const std::string& rest, std::string& name);

}  // namespace platform::emulated
