/*
 * Tests the card backup as the user sees it: a plan of card files, full or picked from one event
 * and one memo, is run into a target folder and the outcome is checked against the files written
 * there. The fixture writes a small test card and a target folder for each test, and `Run` always
 * passes the fixture's `cancel_` flag to `RunBackup`. `CancelAfter` shares that flag, so a
 * progress callback can stop the copy from inside the run. The helpers list only regular files, so
 * empty folders and leftover `.part` files are checked separately.
 */
#include "card/BackupCopy.h"
#include "card/BackupPlan.h"

#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace trevix;
using test::ReadFile;
using test::TempDir;
namespace fs = std::filesystem;

namespace {

// Paths relative to `folder`, with `/` as on the card, and regular files only: a folder with no
// files inside never shows up in the set.
std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// A name ending in `.part` is a file still being written; after a failure or a cancel there must
// be none left.
bool HasPartialFiles(const fs::path& folder) {
    const std::set<std::string> files = FilesBelow(folder);
    return std::any_of(files.begin(), files.end(),
                       [](const std::string& name) { return name.ends_with(".part"); });
}

// Records every phase it is told of, and raises the shared cancel flag once the step count reaches
// `files`, so the backup stops after that many files.
class CancelAfter final : public IBackupProgress {
public:
    CancelAfter(std::atomic<bool>& cancel, int files) : cancel_(cancel), files_(files) {}
    void OnPhase(BackupPhase phase, int) override { phases.push_back(phase); }
    void OnStep(int done) override {
        // `done` is the number of files finished so far; with `files` 3, the flag goes up on the
        // third step and no fourth file is started.
        if (done >= files_)
            cancel_.store(true);
    }
    std::vector<BackupPhase> phases;

private:
    // A reference to the fixture's flag, so this object must not outlive the fixture.
    std::atomic<bool>& cancel_;
    int files_;
};

// Every kind of file, small: two cameras of events and normal recordings with sound, memos,
// logs and the settings files.
constexpr const char* kSmallCard = "model 21\nstart 2024-05-17 09:30:00\n"
                                   "event pre=2 post=1 codec=jpeg size=360x240 fps=2 channels=13 "
                                   "audio=tone\n"
                                   "normal start=60 files=2 seconds=4 codec=jpeg size=360x240 "
                                   "fps=1 channels=12 audio=tone\n"
                                   "memo start=120 channels=12 size=360x240 seconds=1\n";

class BackupTest : public ::testing::Test {
protected:
    // `ApplyDescText` returns an empty string on success and a message otherwise, so the assert
    // also shows why a description was refused.
    void SetUp() override {
        mkcard::CardDesc desc;
        ASSERT_EQ(mkcard::ApplyDescText(kSmallCard, desc), "");
        card_ = mkcard::WriteCard(desc, dir_.Path() / "card");
        ASSERT_TRUE(card_.Ok()) << card_.error;
        root_ = card_.root.string();
        // Settings and installer files that the card writer does not make, so the tests can check
        // which of them the backup leaves out.
        dir_.Write("card/config/system.ini", "[system]\n");
        dir_.Write("card/config/other.ini", "kept on the card only\n");
        dir_.Write("card/pcsw/setup.sh", "installer\n");
        dir_.Write("card/program/firmware.bin", "firmware\n");
        target_ = dir_.Path() / "backup";
        fs::create_directories(target_);
    }

    // Every run uses the fixture's card root, target and cancel flag; a null `progress` runs
    // without reports.
    BackupOutcome Run(const BackupPlan& plan, IBackupProgress* progress = nullptr) {
        return RunBackup(plan, root_, target_, {}, progress, cancel_);
    }

    TempDir dir_;
    mkcard::WrittenCard card_;
    std::string root_;
    fs::path target_;
    std::atomic<bool> cancel_{false};
};

} // namespace

TEST_F(BackupTest, FullBackupIsTheCardFileByFileWithoutInstallerFoldersAndOnlyThreeSettings) {
    // A file already in the target must survive the backup untouched.
    dir_.Write("backup/old/kept.txt", "from an earlier backup");
    const BackupPlan plan = PlanFullBackup(root_);
    // The limit is far above this card's file count, so the object only records phases and never
    // cancels.
    CancelAfter progress(cancel_, 1 << 30);
    const BackupOutcome outcome = Run(plan, &progress);

    EXPECT_TRUE(outcome.Whole());
    EXPECT_EQ(outcome.verified, outcome.planned);
    EXPECT_EQ(progress.phases, (std::vector{BackupPhase::Copy, BackupPhase::Verify}));
    std::set<std::string> expected;
    // The expected set is the card minus `pcsw/` and `program/`, and `config/` cut down to
    // `set.ini`, `system.ini` and `version.ini`, so `config/other.ini` must not be copied.
    for (const std::string& file : FilesBelow(card_.root))
        if (!file.starts_with("pcsw/") && !file.starts_with("program/") &&
            (!file.starts_with("config/") || file == "config/set.ini" ||
             file == "config/system.ini" || file == "config/version.ini"))
            expected.insert(file);
    expected.insert("old/kept.txt");
    EXPECT_EQ(FilesBelow(target_), expected);
    for (const std::string& file : expected) {
        if (file != "old/kept.txt") {
            EXPECT_EQ(ReadFile(target_ / file), ReadFile(card_.root / file)) << file;
        }
    }
    EXPECT_EQ(ReadFile(target_ / "old/kept.txt"), "from an earlier backup");
    // Folders with no files, which `FilesBelow` cannot see, must still be created in the target.
    EXPECT_TRUE(fs::is_directory(target_ / "ch4/normal"));
    EXPECT_TRUE(fs::is_directory(target_ / "memoaudio"));
}

TEST_F(BackupTest, SelectedEventTakesEveryCameraAndItsSoundOnly) {
    const mkcard::WrittenRecording& event = card_.recordings.front();
    ASSERT_EQ(event.kind, mkcard::RecordingKind::Event);
    BackupSelection selection;
    // Picking one camera's data file of the event must bring in every camera's data and index and
    // the event's sound.
    selection.event = {event.channels.back().data.string()};
    const mkcard::WrittenMemo& memo = card_.memos.front();
    selection.memo = {memo.audio.string()};
    const BackupPlan plan = PlanSelectedBackup(root_, selection);

    std::set<std::string> expected;
    const auto relative = [&](const fs::path& path) {
        return fs::relative(path, card_.root).string();
    };
    for (const mkcard::WrittenChannel& channel : event.channels) {
        expected.insert(relative(channel.data));
        expected.insert(relative(channel.index));
    }
    ASSERT_TRUE(event.audio);
    expected.insert(relative(event.audio->data));
    expected.insert(relative(event.audio->index));
    expected.insert(relative(memo.audio));
    // Empty entries in `memo.pictures` are slots with no picture, so they add nothing to the
    // expected set.
    for (const fs::path& picture : memo.pictures) {
        if (!picture.empty())
            expected.insert(relative(picture));
    }

    std::set<std::string> planned;
    for (const BackupItem& item : plan.items)
        planned.insert(item.relative);
    EXPECT_EQ(planned, expected);
    // Video of every camera goes before any sound.
    EXPECT_TRUE(plan.items.front().relative.starts_with("ch"));
    // Each camera adds two items, data and index, so with N cameras items 0 to 2N-1 are video and
    // item 2N is the first sound file.
    EXPECT_TRUE(plan.items[2 * event.channels.size()].relative.starts_with("audio/"));

    EXPECT_TRUE(Run(plan).Whole());
    for (const std::string& file : expected)
        EXPECT_EQ(ReadFile(target_ / file), ReadFile(card_.root / file)) << file;
}

TEST_F(BackupTest, VanishedSourceIsCountedAndNamedAndTheRestIsCopied) {
    BackupPlan plan = PlanFullBackup(root_);
    ASSERT_GT(plan.items.size(), 3u);
    // The card is pulled for two files: they vanish after the plan was made.
    fs::remove(plan.items[1].source);
    fs::remove(plan.items[2].source);
    const BackupOutcome outcome = Run(plan);

    EXPECT_FALSE(outcome.Whole());
    // Failed sources are reported in plan order, and only files that were copied are verified.
    EXPECT_EQ(outcome.failed, (std::vector{plan.items[1].source, plan.items[2].source}));
    EXPECT_EQ(outcome.copied, outcome.planned - 2);
    EXPECT_EQ(outcome.verified, outcome.copied);
    EXPECT_FALSE(fs::exists(target_ / plan.items[1].relative));
    EXPECT_FALSE(HasPartialFiles(target_));
}

TEST_F(BackupTest, FullBackupDiskFailsTheFilesThatDoNotFitAndLeavesNoPartOfThem) {
    test::SmallDisk disk(target_, "256k");
    // Without root the small disk cannot be mounted, and the test is skipped rather than failed.
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const BackupOutcome outcome = Run(PlanFullBackup(root_));

    EXPECT_FALSE(outcome.Whole());
    EXPECT_FALSE(outcome.failed.empty());
    // Every planned file ends up either copied or failed; none is lost from the count.
    EXPECT_EQ(outcome.copied + static_cast<int>(outcome.failed.size()), outcome.planned);
    EXPECT_FALSE(HasPartialFiles(target_));
    for (const std::string& failed : outcome.failed) {
        EXPECT_FALSE(fs::exists(target_ / fs::relative(failed, card_.root))) << failed;
    }
}

TEST_F(BackupTest, CancelStopsWithoutAHalfFileUnderAFinalName) {
    const BackupPlan plan = PlanFullBackup(root_);
    CancelAfter progress(cancel_, 3);
    const BackupOutcome outcome = Run(plan, &progress);

    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.Whole());
    EXPECT_EQ(outcome.copied, 3);
    EXPECT_FALSE(HasPartialFiles(target_));
    for (std::size_t item = 0; item < plan.items.size(); ++item) {
        // Only the first three items of the plan exist in the target; nothing past the cancel
        // point was started.
        EXPECT_EQ(fs::exists(target_ / plan.items[item].relative), item < 3)
            << plan.items[item].relative;
    }
}

TEST(BackupSizeLine, ShowsWholeMegabytesAndRemainingKilobytes) {
    // 1 MB plus 512 KB gives whole megabytes, a dot, then the remaining kilobytes as a number:
    // "1.512"; zero bytes gives "0.0".
    EXPECT_EQ(BackupSizeLine("Backup Data Size", (1u << 20) + (512u << 10)),
              "Backup Data Size : 1.512 MB");
    EXPECT_EQ(BackupSizeLine("Size", 0), "Size : 0.0 MB");
}
