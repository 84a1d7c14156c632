// Files written under a temporary name: the final name appears only when the file is whole and
// replaces an older file then; a file given up, or one that fills the disk, leaves nothing.
#include "platform/OutputFile.h"

#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace trevix {
namespace {

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(OutputFile, FinalNameOnlyWhenWhole) {
    test::TempDir dir;
    const auto path = dir.Write("report.txt", "old");
    {
        COutputFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write(Bytes("new text")));
        ASSERT_TRUE(file.WriteAt(0, Bytes("NEW")));
        EXPECT_EQ(Read(path), "old");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Read(path), "NEW text");
    {
        COutputFile given;
        ASSERT_TRUE(given.Open(dir.Path() / "other.txt"));
        given.Write(Bytes("half"));
    } // given up by going out of scope
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(OutputFile, FullDiskLeavesNothing) {
    test::TempDir dir;
    const auto mount = dir.Path() / "small";
    const test::SmallDisk disk(mount, "64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    COutputFile file;
    ASSERT_TRUE(file.Open(mount / "big.bin"));
    const std::vector<std::uint8_t> block(16 * 1024, 0x5a);
    bool failed = false;
    for (int i = 0; i < 16 && !failed; ++i)
        failed = !file.Write(block);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(std::filesystem::is_empty(mount));
}

} // namespace
} // namespace trevix
