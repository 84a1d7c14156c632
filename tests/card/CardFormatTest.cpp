// The card format on image files: FAT or FAT32 by size with the model's label, the folder tree
// and default settings inside, a full format's overwrite with its progress and cancel, and a
// device path refused.
#include "card/CardFormat.h"

#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace trevix;
using test::RunCommand;
using test::TempDir;
namespace fs = std::filesystem;

namespace {

// 2^20 bytes; the sizes below are whole multiples of it.
constexpr std::uint64_t kMegabyte = 1u << 20;

// The shell stops at the first `command -v` that fails, so status 0 means all three tools are on
// the path.
bool HaveTools() {
    return RunCommand("command -v mkfs.fat && command -v mcopy && command -v fatlabel").status == 0;
}

// The file-system type text of the boot sector (FAT16 at byte 54, FAT32 at byte 82).
std::string BootSectorType(const fs::path& image, std::size_t offset) {
    // Eight bytes are read at `offset`; if the image is shorter, the bytes not read stay zero and
    // the compare simply fails.
    std::ifstream in(image, std::ios::binary);
    // Filled with zeros first, so a short read cannot leave stale text behind.
    std::string type(8, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(type.data(), 8);
    return type;
}

// Keeps every percent in the order it came, so a test can check both the count and the final 100.
class Percents final : public IFormatProgress {
public:
    void OnPercent(int percent) override { seen.push_back(percent); }
    std::vector<int> seen;
};

} // namespace

TEST(CardFormat, KindClusterAndLabelFollowSizeAndModel) {
    // At 2000 MB, 32 KB clusters give 64000 clusters, under the FAT limit of 65524, so FAT with 32
    // KB clusters is chosen.
    EXPECT_EQ(ChooseFormat(2000 * kMegabyte, 21, true).kind, FatKind::Fat16);
    EXPECT_EQ(ChooseFormat(2000 * kMegabyte, 21, true).clusterBytes, 32768);
    // At 3001 MB the choice is FAT32, still with 32 KB clusters.
    EXPECT_EQ(ChooseFormat(3001 * kMegabyte, 21, true).kind, FatKind::Fat32);
    EXPECT_EQ(ChooseFormat(3001 * kMegabyte, 21, true).clusterBytes, 32768);
    // 2900 MB do not fit FAT's 65524 clusters of 32 KB.
    EXPECT_EQ(ChooseFormat(2900 * kMegabyte, 21, true).clusterBytes, 65536);
    // The label depends on the model: 20 gets DRIVEREC3, and the three-channel test below shows
    // that model's tree has no `ch4`.
    EXPECT_EQ(ChooseFormat(2000 * kMegabyte, 20, true).label, "DRIVEREC3");
    EXPECT_EQ(ChooseFormat(2000 * kMegabyte, 24, true).label, "DRIVEREC4");
}

TEST(CardFormat, LargeImageBecomesAFat32CardWithTheTreeOfTheModel) {
    if (!HaveTools())
        GTEST_SKIP() << "needs dosfstools and mtools";
    TempDir dir;
    const fs::path image = dir.Path() / "card.img";
    const std::atomic<bool> cancel{false};
    const ImageInitOutcome outcome =
        InitialiseCardImage(image.string(), 21, true, 3100 * kMegabyte, nullptr, cancel);
    ASSERT_EQ(outcome.result, FormatResult::Ok) << outcome.error;
    // FAT32 keeps its type text at byte 82, padded with blanks to eight characters.
    EXPECT_EQ(BootSectorType(image, 82), "FAT32   ");
    // With `-n`, `fsck.fat` only checks and changes nothing; status 0 means it found no errors.
    EXPECT_EQ(RunCommand("fsck.fat -n '" + image.string() + "'").status, 0);
    EXPECT_EQ(RunCommand("fatlabel '" + image.string() + "'").output, "DRIVEREC4\n");
    // The mtools flags list the image's whole tree recursively (`-/`), one bare path per line
    // (`-b`).
    const std::string tree = RunCommand("mdir -/ -b -i '" + image.string() + "' ::/").output;
    for (const char* path :
         {"::/ch4/normal/", "::/memoaudio/", "::/audio/event/", "::/config/set.ini"})
        EXPECT_NE(tree.find(path), std::string::npos) << path << " in\n" << tree;
}

TEST(CardFormat, ThreeChannelCardIsFatWithoutTheFourthCamera) {
    if (!HaveTools())
        GTEST_SKIP() << "needs dosfstools and mtools";
    TempDir dir;
    const fs::path image = dir.Path() / "card.img";
    const std::atomic<bool> cancel{false};
    const ImageInitOutcome outcome =
        InitialiseCardImage(image.string(), 20, true, 2000 * kMegabyte, nullptr, cancel);
    ASSERT_EQ(outcome.result, FormatResult::Ok) << outcome.error;
    // FAT16 keeps its type text at byte 54.
    EXPECT_EQ(BootSectorType(image, 54), "FAT16   ");
    EXPECT_EQ(RunCommand("fatlabel '" + image.string() + "'").output, "DRIVEREC3\n");
    const std::string tree = RunCommand("mdir -/ -b -i '" + image.string() + "' ::/").output;
    EXPECT_NE(tree.find("::/ch3/event/"), std::string::npos) << tree;
    // Neither a fourth camera folder nor a `memo1` folder may exist on this model.
    EXPECT_EQ(tree.find("::/ch4"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("::/memo1"), std::string::npos) << tree;
}

TEST(CardFormat, FullFormatOverwritesWithProgressAndCancelLeavesNoFormat) {
    if (!HaveTools())
        GTEST_SKIP() << "needs dosfstools and mtools";
    TempDir dir;
    const fs::path image = dir.Path() / "card.img";
    {
        std::ofstream out(image, std::ios::binary);
        // 200 MB of 'x' bytes, so any byte the format does not overwrite is easy to spot.
        const std::string old(kMegabyte, 'x');
        for (int megabyte = 0; megabyte < 200; ++megabyte)
            out << old;
    }
    // The cancel flag is already set before the call, so the format stops before it writes a file
    // system, which `fsck.fat` then rejects.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(
        FormatDevice(image.string(), ChooseFormat(200 * kMegabyte, 21, false), nullptr, cancel),
        FormatResult::Cancelled);
    EXPECT_NE(RunCommand("fsck.fat -n '" + image.string() + "'").status, 0);

    cancel = false;
    Percents progress;
    EXPECT_EQ(
        FormatDevice(image.string(), ChooseFormat(200 * kMegabyte, 21, false), &progress, cancel),
        FormatResult::Ok);
    // More than ten reports, ending at exactly 100.
    EXPECT_GT(progress.seen.size(), 10u);
    EXPECT_EQ(progress.seen.back(), 100);
    EXPECT_EQ(RunCommand("fsck.fat -n '" + image.string() + "'").status, 0);
    // The old contents are gone past the file system's own structures.
    std::ifstream in(image, std::ios::binary);
    // 150 MB lies far past the boot sector and FATs of a 200 MB volume, so zeros there show the
    // overwrite itself.
    in.seekg(150 * kMegabyte);
    std::string tail(4096, '?');
    in.read(tail.data(), 4096);
    EXPECT_EQ(tail, std::string(4096, '\0'));
}

TEST(CardFormat, DevicePathIsNeverTakenForAnImage) {
    const std::atomic<bool> cancel{false};
    const ImageInitOutcome outcome =
        InitialiseCardImage("/dev/null", 21, true, std::nullopt, nullptr, cancel);
    EXPECT_EQ(outcome.result, FormatResult::Fail);
    EXPECT_EQ(outcome.error, "not an image file");
}

namespace {

class CountingMounter final : public ICardMounter {
public:
    // Only counts the calls; both counters start at 0, so each call returns true.
    bool Unmount(const CardDevice&) override { return ++unmounts > 0; }
    bool Mount(const CardDevice&) override { return ++mounts > 0; }
    int unmounts = 0, mounts = 0;
};

} // namespace

TEST(CardFormat, MountedCardIsFormattedInPlaceAndASizeMismatchIsRefused) {
    // Mounting the image without root needs fusefat and a writable `/dev/fuse`.
    if (!HaveTools() || RunCommand("command -v fusefat && test -w /dev/fuse").status != 0)
        GTEST_SKIP() << "needs dosfstools, mtools, fusefat and /dev/fuse";
    TempDir dir;
    const fs::path image = dir.Path() / "card.img";
    const fs::path mount = dir.Path() / "mnt";
    fs::create_directories(mount);
    // `mkfs.fat -C` creates the image file, in 1 KB blocks, so 204800 blocks is 200 MB.
    ASSERT_EQ(RunCommand("mkfs.fat -C '" + image.string() + "' 204800").status, 0);
    const CardDevice card{image.string(), mount.string(), "fuse.fusefat", true};
    const std::atomic<bool> cancel{false};

    // The folder holding the image is no file system of the image's size: nothing is touched.
    CountingMounter refused;
    EXPECT_EQ(FormatMountedCard(card, refused, 21, true, std::nullopt, nullptr, cancel).result,
              FormatResult::Fail);
    // The size check comes before any unmount, so a refused card is left mounted as it was.
    EXPECT_EQ(refused.unmounts, 0);

    CSystemCardMounter mounter;
    ASSERT_TRUE(mounter.Mount(card));
    // Written through the FUSE mount, so the file lands inside the image.
    dir.Write("mnt/old.txt", "before the format");
    const CardFormatOutcome outcome =
        FormatMountedCard(card, mounter, 21, true, std::nullopt, nullptr, cancel);
    EXPECT_EQ(outcome.result, FormatResult::Ok);
    EXPECT_FALSE(fs::exists(mount / "old.txt"));
    EXPECT_TRUE(fs::is_directory(mount / "ch4/normal"));
    // Unmounting first makes sure all writes are in the image before `fatlabel` and `fsck.fat`
    // read it.
    ASSERT_TRUE(mounter.Unmount(card));
    EXPECT_EQ(RunCommand("fatlabel '" + image.string() + "'").output, "DRIVEREC4\n");
    EXPECT_EQ(RunCommand("fsck.fat -n '" + image.string() + "'").status, 0);
}
