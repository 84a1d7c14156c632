// The loaded set drives a recording's load into its entry, unloads everything in the order the
// catalogue manager needs and ends its loads when it goes.
#include "catalogue/LoadedSet.h"
#include "app/ViewerConfig.h"
#include "catalogue/LoadedRecordings.h"
#include "tests/catalogue/CatalogueTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace trevix;
using namespace trevix::test;

namespace {

// The fixture is itself the parts object through which CLoadedSet reaches its config and search
// manager. set_ is declared last, so both exist when it is built.
class LoadedSetTest : public ::testing::Test, public ILoadedSetParts {
protected:
    ViewerConfig& Config() override { return config_; }
    CMgrDBSearch* Search() override { return &search_.search; }

    TempDir dir_;
    ViewerConfig config_{UserFolders{dir_.Path(), dir_.Path() / "appdata", {}, dir_.Path()},
                         [] { return 1; }};
    SearchFixture search_;
    CLoadedSet set_{*this};
};

TEST_F(LoadedSetTest, LoadFillsItsEntryAndUnloadingEmptiesRecordingsAndLogs) {
    const mkcard::WrittenCard card = WriteTestCard(dir_, RecordingLine("event pre=2 post=2"));
    ASSERT_EQ(card.recordings.size(), 1u);
    const std::string path = card.recordings[0].Channel(0)->data.string();

    set_.ResizeRecordings(1);
    CLoadHandshake outside;
    // Index 1 is past the single entry, so the load is refused before it starts.
    EXPECT_FALSE(set_.StartRecordingLoad(1, kLoadModeEvent, path, outside));

    CLoadHandshake handshake;
    ASSERT_TRUE(set_.StartRecordingLoad(0, kLoadModeEvent, path, handshake));
    // The wait is bounded, so a load that never finishes fails the test instead of hanging it.
    ASSERT_TRUE(handshake.WaitFinished(std::chrono::seconds(30)));
    EXPECT_EQ(handshake.Result(), LoadResult::Loaded);
    const LoadedSummary summary = set_.Summary(0);
    EXPECT_GT(summary.endMs, summary.beginMs);

    set_.ResizeLogFiles(2);
    search_.views.recordingCount = 1; // the manager checks the index against its own list
    set_.SelectRecording(0);
    EXPECT_EQ(set_.Current(), set_.Recording(0));
    // UnloadAll drops the current selection, every recording entry and every log file entry
    // together.
    set_.UnloadAll();
    EXPECT_EQ(set_.Current(), nullptr);
    EXPECT_EQ(set_.RecordingCount(), 0);
    EXPECT_EQ(set_.LogFileCount(), 0);
}

TEST_F(LoadedSetTest, DestroyingTheSetEndsTheLoadsOfItsRecordings) {
    const mkcard::WrittenCard card = WriteTestCard(dir_, RecordingLine("event pre=2 post=2"));
    ASSERT_EQ(card.recordings.size(), 1u);
    CLoadHandshake handshake;
    {
        // The set is destroyed at the end of this block, while its load may still be running.
        CLoadedSet set(*this);
        set.ResizeRecordings(1);
        ASSERT_TRUE(set.StartRecordingLoad(
            0, kLoadModeEvent, card.recordings[0].Channel(0)->data.string(), handshake));
    }
    // The loader made its last report before the set was gone.
    EXPECT_TRUE(handshake.WaitFinished(std::chrono::seconds(0)));
}

} // namespace

TEST_F(LoadedSetTest, TellsWhetherALoadedLogCoversATime) {
    // A fixed UTC zone keeps the log's sample times from depending on the machine's zone.
    ScopedTimeZone utc("UTC");
    const mkcard::WrittenCard card = WriteTestCard(dir_, "log start=0 seconds=30\n");
    // With no log loaded, no time is covered.
    EXPECT_FALSE(set_.IsTimeCoveredByLog(0));
    set_.ResizeLogFiles(2); // the first stays empty
    CLoadHandshake handshake;
    ASSERT_TRUE(set_.StartLogLoad(1, card.logs[0].path.string(), handshake));
    ASSERT_TRUE(handshake.WaitFinished(std::chrono::seconds(30)));
    // Thirty seconds of log give 30 samples. first + 29000 is still covered, while first - 1 and
    // first + 30000 are not.
    ASSERT_EQ(set_.LogFiles()[1].m_nSampleCount, 30);
    const std::int64_t first = set_.LogFiles()[1].GetSample(0)->llTime;
    EXPECT_TRUE(set_.IsTimeCoveredByLog(first));
    EXPECT_TRUE(set_.IsTimeCoveredByLog(first + 29000));
    EXPECT_FALSE(set_.IsTimeCoveredByLog(first - 1));
    EXPECT_FALSE(set_.IsTimeCoveredByLog(first + 30000));
}

TEST_F(LoadedSetTest, ThePreviewLoadsTheCardsChannelsAndGoesWithTheLoadedSet) {
    const mkcard::WrittenCard card = WriteTestCard(dir_, RecordingLine("event pre=2 post=2"));
    // A zero pause lets the preview load its files without waiting between them.
    set_.Preview().SetFilePause(std::chrono::milliseconds(0));
    CLoadHandshake noRoot;
    EXPECT_FALSE(set_.StartPreviewLoad(0, 1, noRoot)); // no card chosen

    // The preview finds its channels under the search manager's root, so the card's root must be
    // set first.
    search_.search.SetRootPath(card.root.string());
    CLoadHandshake handshake;
    ASSERT_TRUE(set_.StartPreviewLoad(0, 1, handshake));
    ASSERT_TRUE(handshake.WaitFinished(std::chrono::seconds(30)));
    ASSERT_NE(set_.Preview().Channel(0), nullptr);
    // The card holds one event recording, so channel 0 has exactly one file.
    EXPECT_EQ(set_.Preview().Channel(0)->m_nFileCount, 1);
    set_.UnloadAll();
    // UnloadAll also drops the preview's channels.
    EXPECT_EQ(set_.Preview().Channel(0), nullptr);
}
