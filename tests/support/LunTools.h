#pragma once
// Looking at a stand-in LUN from outside, with the real file-system tools: the LUN exported
// as the host reads it, its first partition cut out (sparse), and tools run on that.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator/DeviceStore.h"
#include "tests/support/SparseCopy.h"

namespace luntools {

struct Run {
    int exitCode = -1;
    std::string out;
};

// Runs a shell command line (tests only; the paths are the test's own temporary files).
inline Run sh(const std::string& command)
{
    Run run;
    FILE* pipe = ::popen(("MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8 " + command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> chunk;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        run.out.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bytes that do not repeat within a file of a few hundred KiB.
inline std::string pattern(std::size_t size, std::uint32_t seed)
{
    std::string out(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : out) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return out;
}

// The LUN's first partition (or the whole LUN when it has no master boot record) as a
// sparse file in `folder`; `partitionType` gets the partition's type byte (0 for none).
inline std::string exportPartition(emulator::DeviceStore& store, const std::string& serial, std::uint8_t lun,
                                   const std::string& folder, std::uint8_t* partitionType = nullptr)
{
    std::filesystem::create_directories(folder);
    const std::string whole = folder + "/lun.img", part = folder + "/part.img";
    store.exportLun(serial, lun, whole);
    std::uint8_t mbr[512] = {};
    const int in = ::open(whole.c_str(), O_RDONLY | O_CLOEXEC);
    (void)!::pread(in, mbr, sizeof mbr, 0);
    ::close(in);
    const bool partitioned = mbr[510] == 0x55 && mbr[511] == 0xAA && mbr[446 + 4] != 0 && mbr[0] != 0xEB;
    if (partitionType)
        *partitionType = partitioned ? mbr[446 + 4] : 0;
    if (!partitioned) {
        std::filesystem::rename(whole, part);
        return part;
    }
    auto le32 = [&](int at) {
        return std::uint64_t(mbr[at]) | std::uint64_t(mbr[at + 1]) << 8 | std::uint64_t(mbr[at + 2]) << 16 |
               std::uint64_t(mbr[at + 3]) << 24;
    };
    testsupport::CopySparse(whole, le32(446 + 8) * 512, le32(446 + 12) * 512, part);
    std::filesystem::remove(whole);
    return part;
}

}  // namespace luntools
