/*
 * Checks that SparseImage keeps zero-filled ranges as holes. Writing zeros allocates no disk
 * blocks, and zeros written over data both read back as zeros and free the blocks again.
 * Allocation is measured from stat's block count.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "emulator/SparseImage.h"
#include "tests/support/TempDir.h"

namespace {

std::uint64_t allocated(const std::string& path)
{
    struct stat st {};
    // st_blocks counts 512-byte units whatever the file system's block size; a failed stat gives
    // 0.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

TEST(SparseImage, ZerosCostNoDiskAndStillOverwriteData)
{
    const testsupport::TempDir folder("sparse-image");
    const std::string path = (folder / "flash.img").string();
    ASSERT_TRUE(emulator::SparseImage::create(path, 64ull << 20));
    {
        emulator::SparseImage image(path);
        const std::vector<std::uint8_t> zeros(1 << 20, 0);
        ASSERT_TRUE(image.write(8 << 20, zeros));
        EXPECT_EQ(allocated(path), 0u) << "a megabyte of zeros is a hole";

        std::vector<std::uint8_t> data(4096, 0x5A);
        ASSERT_TRUE(image.write(1 << 20, data));
        EXPECT_GT(allocated(path), 0u);
        ASSERT_TRUE(image.write(1 << 20, std::vector<std::uint8_t>(4096, 0)));
        std::vector<std::uint8_t> back(4096, 0xFF);
        ASSERT_TRUE(image.read(1 << 20, back));
        EXPECT_EQ(back, std::vector<std::uint8_t>(4096, 0)) << "zeros replace what was there";
        EXPECT_EQ(allocated(path), 0u);
    }
}

}  // namespace
