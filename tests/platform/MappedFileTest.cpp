/*
 * Tests whole-file memory mapping, a guarded read over a mapping, a buffered reader over a byte
 * source, and a read-only file. When MappedFile's Open fails, LastError gives the reason.
 * ReadMappingGuarded runs a callable over mapped bytes and returns false, rather than ending the
 * process, when the pages behind the mapping are gone. BufferedReader serves exact reads at any
 * offset. ReadOnlyFile reports the file's current size.
 */
#include "platform/MappedFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <unistd.h>

namespace trevix {
namespace {

TEST(MappedFile, MapsWholeFilesAndReportsWhyNot) {
    test::TempDir dir;
    MappedFile mapping;
    EXPECT_FALSE(mapping.Open((dir.Path() / "missing").string()));
    EXPECT_EQ(mapping.LastError(), MappedFile::Error::Open);
    EXPECT_FALSE(mapping.Open(dir.Write("empty", "").string()));
    EXPECT_EQ(mapping.LastError(), MappedFile::Error::Empty);
    // A folder fails to map too; its reason is not checked here.
    EXPECT_FALSE(mapping.Open(dir.Str()));
    ASSERT_TRUE(mapping.Open(dir.Write("five", "12345").string()));
    EXPECT_EQ(mapping.Bytes().size(), 5u);
    EXPECT_EQ(mapping.Bytes()[4], '5');
}

TEST(MappedFile, ReadingPastAFileCutShortAfterMappingEndsTheReadNotTheProcess) {
    test::TempDir dir;
    const auto path = dir.Write("big", std::string(3 * 4096, 'x'));
    MappedFile mapping;
    ASSERT_TRUE(mapping.Open(path.string()));
    // The file shrinks to 10 bytes while still mapped, so the pages after the first no longer have
    // anything behind them.
    ASSERT_EQ(::truncate(path.c_str(), 10), 0);
    // volatile keeps the compiler from dropping the reads whose fault the guard has to catch.
    volatile std::uint8_t sum = 0;
    const auto bytes = mapping.Bytes();
    auto readAll = [&] {
        // Touches one byte every 4096 bytes: offsets 0, 4096 and 8192. The last two lie beyond the
        // new end.
        for (std::size_t i = 0; i < bytes.size(); i += 4096)
            sum = static_cast<std::uint8_t>(sum + bytes[i]);
    };
    EXPECT_FALSE(ReadMappingGuarded(readAll));
    auto readStart = [&] { sum = bytes[0]; };
    EXPECT_TRUE(ReadMappingGuarded(readStart)); // the guard is ready for the next read
}

TEST(BufferedReader, ReadsAcrossWindowsAndShortAtTheEnd) {
    std::vector<std::uint8_t> data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    const MemoryBytes source(data);
    BufferedReader reader(source);
    std::array<std::uint8_t, 69> record{};
    // The offsets are not in increasing order, so 100 reads backwards after later offsets. 199931
    // + 69 = 200000 ends exactly at the last byte.
    for (std::uint64_t offset : {0ull, 65530ull, 131000ull, 100ull, 199931ull}) {
        ASSERT_TRUE(reader.ReadExact(offset, record)) << offset;
        // Byte i holds i * 7 cut to 8 bits, so the last byte shows the record landed at its
        // offset. For example, offset 100 gives 168 * 7 = 1176, which is 152.
        EXPECT_EQ(record[68], static_cast<std::uint8_t>((offset + 68) * 7));
    }
    // 199932 + 69 = 200001 is one byte past the end, so the read fails instead of coming back
    // short.
    EXPECT_FALSE(reader.ReadExact(199932, record));
    // An offset near the 64-bit maximum, where offset plus length would wrap around, must fail.
    EXPECT_FALSE(reader.ReadExact(~0ull - 10, record));
    std::vector<std::uint8_t> large(70000);
    EXPECT_TRUE(reader.ReadExact(1000, large));
}

TEST(ReadOnlyFile, SeesAFileShrinkWhileOpen) {
    test::TempDir dir;
    const auto path = dir.Write("f", std::string(1000, 'a'));
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(path.string()));
    std::filesystem::resize_file(path, 100);
    EXPECT_EQ(file.Size(), 100u);
    std::array<std::uint8_t, 200> out{};
    // ReadAt returns the count it got, 100 of the 200 asked for, while ReadExact fails on the same
    // short read.
    EXPECT_EQ(file.ReadAt(0, out), 100u);
    EXPECT_FALSE(file.ReadExact(0, out));
}

} // namespace
} // namespace trevix
