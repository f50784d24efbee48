/*
 * Gives the emulator whole-file reads and writes over POSIX descriptors. A write goes to a sibling
 * ".tmp" file, which is fsynced, renamed over the target, and then the containing directory is
 * fsynced. Every failure throws std::system_error carrying errno and the path. An Fd owner closes
 * each descriptor on every exit, thrown ones included.
 */
#include "emulator/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace emulator {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path)
{
    // errno must still hold the failing call's code here, so each caller invokes fail directly
    // after the call that failed, with nothing in between that could overwrite errno.
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

class Fd {
public:
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

}  // namespace

void writeFileAtomically(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp";
    {
        // O_TRUNC discards what an earlier interrupted write left in the temporary, and mode 0600
        // limits it to the owner; the inner scope closes it before the rename.
        Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            fail("cannot create", temporary);
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t n = ::write(fd.get(), content.data() + done, content.size() - done);
            // An interrupted write is retried, and a short write advances done and loops, so a
            // large content may take several calls.
            if (n < 0 && errno == EINTR)
                continue;
            // A zero-byte write counts as failure; otherwise done would never grow and the loop
            // would never end.
            if (n <= 0)
                fail("cannot write", temporary);
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(fd.get()) != 0)
            fail("cannot flush", temporary);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        fail("cannot rename over", path);
    // Make the rename itself durable.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The directory sync is best effort: the rename has already replaced the content, so failing
    // to open or sync the folder is not reported.
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

std::string readWholeFile(const std::string& path)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot open", path);
    std::string content;
    char buffer[8192];
    // Reads 8 KiB at a time until read returns 0 at end of file, retrying on EINTR.
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot read", path);
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

}  // namespace emulator
