/*
 * Tests CLoadedRecordings, an indexed holder of loaded recordings. Resize sizes its entries, Set
 * or Add fills them, and At reads them back, returning null for empty or out-of-range indexes.
 * LoadRecording runs a real event load, or a normal-group load, on a generated card and waits for
 * it, so the tests can check what ShowSelected opens and reports. Each ShowSelected reports the
 * index and loaded kind through the callback given at construction, which the fixture records in
 * shown_. Play status goes to whichever views SetViews last gave.
 */
#include "catalogue/LoadedRecordings.h"
#include "catalogue/SearchListRows.h"
#include "tests/catalogue/CatalogueTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

using namespace trevix;
using namespace trevix::test;

namespace {

// A loaded recording of a generated card: its event recording, or with normalList the group
// of normal files that starts at path.
std::unique_ptr<CDriveRecInfo> LoadRecording(const std::string& path,
                                             std::vector<std::string> normalList = {}) {
    auto recording = std::make_unique<CDriveRecInfo>();
    CBasicLoadProgress progress;
    // An empty normalList chooses an event load; otherwise NormalGroupFrom builds the group of
    // normal files that starts at path, and that group is what gets loaded.
    const bool started =
        normalList.empty()
            ? recording->StartLoadEvent(path, &progress)
            : recording->StartLoadNormal(path, NormalGroupFrom(path, normalList), &progress);
    EXPECT_TRUE(started);
    // WaitForLoad blocks until the load ends, so the progress state read next is final rather than
    // a snapshot of a running load.
    recording->WaitForLoad();
    EXPECT_NE(progress.LoadState(), kLoadStateFailed) << path;
    return recording;
}

class LoadedRecordingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One event line and a normal line of two files give three recordings: index 0 is the
        // event, and indexes 1 and 2 are the normal files.
        card_ = WriteTestCard(dir_, "event pre=2 post=2 codec=jpeg fps=2 size=360x240 audio=none\n"
                                    "normal files=2 seconds=4 codec=jpeg fps=2 size=360x240 "
                                    "audio=none\n");
        ASSERT_EQ(card_.recordings.size(), 3u);
    }
    std::string Video(std::size_t recording, int channel = 0) const {
        return card_.recordings.at(recording).Channel(channel)->data.string();
    }

    TempDir dir_;
    mkcard::WrittenCard card_;
    std::vector<std::pair<int, int>> shown_; // index and loaded kind of each callback
    // list_ is declared after shown_, so the vector its callback fills is built before the list
    // and destroyed after it.
    CLoadedRecordings list_{[this](int index, int kind) { shown_.emplace_back(index, kind); }};
};

} // namespace

TEST_F(LoadedRecordingsTest, EntriesAreCheckedByIndexAndReplacedAsAWhole) {
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_EQ(list_.At(0), nullptr);
    EXPECT_EQ(list_.At(-1), nullptr);

    // Resize creates empty entries: Count rises at once, but At stays null until Set fills an
    // entry.
    list_.Resize(2);
    EXPECT_EQ(list_.Count(), 2);
    EXPECT_EQ(list_.At(1), nullptr); // an entry waiting for its load
    list_.Set(1, std::make_unique<CDriveRecInfo>());
    list_.Set(2, std::make_unique<CDriveRecInfo>()); // outside: dropped
    list_.Set(-1, std::make_unique<CDriveRecInfo>());
    EXPECT_EQ(list_.Count(), 2);
    EXPECT_NE(list_.At(1), nullptr);

    // Add appends after the two existing entries and returns the new index, 2.
    EXPECT_EQ(list_.Add(std::make_unique<CDriveRecInfo>()), 2);
    list_.Resize(1); // a new load starts from empty entries
    EXPECT_EQ(list_.Count(), 1);
    EXPECT_EQ(list_.At(0), nullptr);
    // A negative size empties the list, the same as a size of 0.
    list_.Resize(-3);
    EXPECT_EQ(list_.Count(), 0);

    // Steps on missing or empty entries do nothing.
    list_.Resize(1);
    list_.CloseChannelFiles(0);
    list_.CloseChannelFiles(5);
    // Index 0 is an empty entry and 7 is past the end; neither one reaches the callback.
    list_.ShowSelected(0, kLoadedEvent);
    list_.ShowSelected(7, kLoadedEvent);
    EXPECT_TRUE(shown_.empty());
    list_.DestroyAll();
    EXPECT_EQ(list_.Count(), 0);
}

TEST_F(LoadedRecordingsTest, SelectedEventOpensItsKeyFileAndReportsItsFirstPicture) {
    CBasicPlayStatus status;
    list_.Resize(1);
    list_.Set(0, LoadRecording(Video(0)));
    // The views arrive after the recording is already held, so SetViews must hand them to the
    // entries it already has.
    list_.SetViews(
        trevix::RecordingViews{&status, nullptr, nullptr}); // given to the recording held

    list_.ShowSelected(0, kLoadedEvent);
    const CDriveRecInfo& recording = *list_.At(0);
    const CDriveRecChannel& key = recording.Channel(recording.KeyChannel());
    // Showing opens the key channel's first file, so the current file goes from -1 to 0.
    EXPECT_EQ(key.m_nCurFile, 0);
    EXPECT_TRUE(key.m_fileData.IsOpen());
    // The play control learns the first picture's time, so playback starts at the begin.
    EXPECT_GE(status.StatusCount(), 1);
    EXPECT_EQ(status.ShownTimeMs(), recording.BeginMs());
    EXPECT_EQ(shown_, (std::vector<std::pair<int, int>>{{0, kLoadedEvent}}));

    list_.CloseChannelFiles(0);
    // Closing puts the current file back to -1 and closes the data file, the state before the
    // show.
    EXPECT_EQ(key.m_nCurFile, -1);
    EXPECT_FALSE(key.m_fileData.IsOpen());
}

TEST_F(LoadedRecordingsTest, RecordingsPutInLaterReportToTheSameViews) {
    CBasicPlayStatus first;
    CBasicPlayStatus second;
    list_.SetViews(trevix::RecordingViews{&first, nullptr, nullptr});
    list_.Add(LoadRecording(Video(0)));
    std::vector<std::string> normals = {Video(1), Video(2)};
    // The normal recording is the group made of the files of recordings 1 and 2, starting at
    // recording 1.
    list_.Add(LoadRecording(Video(1), normals));

    list_.ShowSelected(1, kLoadedNormal);
    EXPECT_EQ(first.ShownTimeMs(), list_.At(1)->BeginMs());
    EXPECT_EQ(list_.At(1)->Mode(), kRecordingModeNormal);

    // New views reach every recording held.
    list_.SetViews(trevix::RecordingViews{&second, nullptr, nullptr});
    list_.ShowSelected(0, kLoadedEvent);
    EXPECT_EQ(second.ShownTimeMs(), list_.At(0)->BeginMs());
    // first keeps the time from the earlier show, so the later show reported only to second.
    EXPECT_EQ(first.ShownTimeMs(), list_.At(1)->BeginMs());
    EXPECT_EQ(shown_, (std::vector<std::pair<int, int>>{{1, kLoadedNormal}, {0, kLoadedEvent}}));
}
