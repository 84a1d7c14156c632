/*
 * Tests CLogPreviewInfo, a per-channel loader that indexes the key pictures of a card folder on
 * its own thread, pausing between files, together with FindEventMarks and the lookup from a time
 * to a key picture. Each loader gets a channel, a pause length and a shared CBasicLoadProgress;
 * StartLoad begins the work and WaitForLoad or the destructor ends it. Several loaders can report
 * into one progress object, which records finished loaders and a single completion. Afterwards the
 * loader exposes per-file key picture records, key times and event marks.
 */
#include "recorder/LogPreviewInfo.h"

#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace trevix::test {
namespace {

using namespace std::chrono_literals;

class LogPreviewTest : public ::testing::Test {
protected:
    void Write(std::vector<mkcard::RecordingDesc> recordings) {
        mkcard::CardDesc desc;
        desc.recordings = std::move(recordings);
        desc.autoLogs = false;
        card_ = mkcard::WriteCard(desc, dir_.Path());
        ASSERT_TRUE(card_.Ok()) << card_.error;
    }
    // Files of 3 seconds without audio, in the chosen codec; the caller picks channels and start.
    static mkcard::RecordingDesc Normal(int files, mkcard::Codec codec) {
        mkcard::RecordingDesc desc;
        desc.kind = mkcard::RecordingKind::Normal;
        desc.files = files;
        desc.fileSeconds = 3;
        desc.codec = codec;
        desc.audio = std::nullopt;
        return desc;
    }

    ScopedTimeZone zone_{"UTC"};
    TempDir dir_;
    mkcard::WrittenCard card_;
    CBasicLoadProgress owner_;
};

TEST_F(LogPreviewTest, FourLoadersIndexKeyPicturesAndPostOnce) {
    auto mpeg4 = Normal(2, mkcard::Codec::Mpeg4);
    mpeg4.channels = {true, true, true, false};
    auto jpeg = Normal(1, mkcard::Codec::Jpeg);
    // MPEG-4 on channels 0 to 2 and JPEG only on channel 3, starting at 100 s.
    jpeg.channels = {false, false, false, true};
    jpeg.startSeconds = 100;
    Write({mpeg4, jpeg});
    std::array<std::unique_ptr<CLogPreviewInfo>, 4> loaders;
    for (int channel = 0; channel < 4; ++channel) {
        loaders[static_cast<std::size_t>(channel)] =
            std::make_unique<CLogPreviewInfo>(channel, 1ms);
        loaders[static_cast<std::size_t>(channel)]->StartLoad(&owner_, dir_.Str(), "normal", {},
                                                              {});
    }
    // Up to 30 seconds for the first completion, then every loader is joined before the counts are
    // checked.
    ASSERT_TRUE(owner_.WaitForCompletions(1, 30s));
    for (auto& loader : loaders)
        loader->WaitForLoad();
    EXPECT_EQ(owner_.CompletionCount(), 1);
    // All four loaders finish, but the shared progress gets a single completion.
    EXPECT_EQ(owner_.FinishedLoaders(), 4);

    // MPEG-4: one entry per intra picture; JPEG: one per picture.
    const auto& written = *card_.recordings[0].Channel(0);
    int intra = 0;
    for (const auto& frame : written.frames)
        intra += frame.fields.type == mkcard::FrameType::Intra ? 1 : 0;
    ASSERT_EQ(loaders[0]->m_nFileCount, 2);
    EXPECT_EQ(loaders[0]->m_arrFiles[0].m_nFrameCount, intra);
    for (int i = 0; i < intra; ++i)
        EXPECT_EQ(loaders[0]->GetKeyFrame(0, i)->byType, kFrameTypeIntra);
    // An index past the last entry, a file past the last and a negative file all give null.
    EXPECT_EQ(loaders[0]->GetKeyFrame(0, intra), nullptr);
    EXPECT_EQ(loaders[0]->GetKeyFrame(2, 0), nullptr);
    EXPECT_EQ(loaders[0]->GetKeyFrame(-1, 0), nullptr);
    ASSERT_EQ(loaders[3]->m_nFileCount, 1);
    EXPECT_EQ(loaders[3]->m_arrFiles[0].m_nFrameCount,
              static_cast<int>(card_.recordings[2].Channel(3)->frames.size()));
}

TEST_F(LogPreviewTest, EventMarksAreWhereTheEventCodeTurnsNonzero) {
    std::vector<FRAMEINFOVIDEO> records(6);
    records[2].byEventCode = 2;
    records[3].byEventCode = 2;
    records[5].byEventCode = 1;
    // Codes 2, 2 at indexes 2 and 3 form one run and give one mark at 2; the code 1 at index 5
    // gives a second mark.
    const auto marks = FindEventMarks(records);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].keyIndex, 2);
    EXPECT_EQ(marks[0].eventCode, 2);
    EXPECT_EQ(marks[1].keyIndex, 5);
    EXPECT_TRUE(FindEventMarks({}).empty());

    auto normal = Normal(1, mkcard::Codec::Jpeg);
    normal.fileSeconds = 6;
    normal.channels = {true, false, false, false};
    // The written marker makes event code 4 appear among the marks of file 0.
    normal.markers = {{3, 4, 0}};
    Write({normal});
    CLogPreviewInfo loader(0, 1ms);
    loader.StartLoad(&owner_, dir_.Str(), "normal", {}, {});
    loader.WaitForLoad();
    ASSERT_EQ(loader.m_nFileCount, 1);
    ASSERT_FALSE(loader.EventMarks(0).empty());
    EXPECT_EQ(loader.EventMarks(0)[0].eventCode, 4);
    EXPECT_TRUE(loader.EventMarks(1).empty());
    EXPECT_EQ(owner_.CompletionCount(), 0); // only the fourth loader posts
}

TEST_F(LogPreviewTest, PausesBetweenFilesAndCancelStopsAfterTheCurrentFile) {
    auto normal = Normal(3, mkcard::Codec::Jpeg);
    normal.channels = {true, false, false, false};
    Write({normal});
    {
        CLogPreviewInfo loader(0); // the real 500 ms pause
        const auto start = std::chrono::steady_clock::now();
        loader.StartLoad(&owner_, dir_.Str(), "normal", {}, {});
        loader.WaitForLoad();
        // Three files with the default 500 ms pause between them take at least 1000 ms, and the
        // position and range end at 3.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
        EXPECT_EQ(loader.m_nFileCount, 3);
        EXPECT_EQ(owner_.Position(), 3);
        EXPECT_EQ(owner_.RangeHigh(), 3);
    }
    CBasicLoadProgress cancelled;
    CLogPreviewInfo loader(0, 200ms);
    loader.StartLoad(&cancelled, dir_.Str(), "normal", {}, {});
    // Waiting until the first file is done makes the cancel land during the 200 ms pause that
    // follows it.
    while (cancelled.Position() < 1)
        std::this_thread::sleep_for(1ms);
    cancelled.SetLoadState(kLoadStateCancel);
    loader.WaitForLoad();
    // Only the first file stays indexed, and the cancelled loader still reports once as finished.
    EXPECT_EQ(loader.m_nFileCount, 1);
    EXPECT_EQ(cancelled.FinishedLoaders(), 1);
}

TEST_F(LogPreviewTest, DestroyingARunningLoaderDoesNotWaitForEveryPause) {
    auto normal = Normal(4, mkcard::Codec::Jpeg);
    normal.channels = {true, false, false, false};
    Write({normal});
    const auto start = std::chrono::steady_clock::now();
    {
        CLogPreviewInfo loader(0, 10s);
        loader.StartLoad(&owner_, dir_.Str(), "normal", {}, {});
        std::this_thread::sleep_for(50ms);
    }
    // A 10 s pause does not hold up destruction: the loader is gone in under 5 s and has still
    // reported as finished.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(owner_.FinishedLoaders(), 1);
}

TEST_F(LogPreviewTest, ALogPreviewCoversBothFoldersAndShowsTheLatestKeyPictureOfATime) {
    auto normal = Normal(1, mkcard::Codec::Jpeg);
    normal.fileSeconds = 20;
    normal.channels = {true, false, false, false};
    mkcard::RecordingDesc event;
    event.kind = mkcard::RecordingKind::Event;
    // The event starts 5 s into the 20 s normal file, so the two files overlap in time.
    event.startSeconds = 5; // inside the normal file's span
    event.preSeconds = 2;
    event.postSeconds = 2;
    event.codec = mkcard::Codec::Jpeg;
    event.channels = {true, false, false, false};
    event.audio = std::nullopt;
    Write({normal, event});
    CLogPreviewInfo loader(0, 1ms);
    // kLogPreviewKinds makes one loader read both folders, and the normal file is listed first.
    loader.StartLoad(&owner_, dir_.Str(), kLogPreviewKinds, {}, {});
    loader.WaitForLoad();
    ASSERT_EQ(loader.m_nFileCount, 2);
    EXPECT_EQ(loader.m_arrFiles[0].m_nEventCode, 0); // normal first
    EXPECT_NE(loader.m_arrFiles[1].m_nEventCode, 0);

    const std::span<const std::int64_t> normalTimes = loader.KeyTimes(0);
    const std::span<const std::int64_t> eventTimes = loader.KeyTimes(1);
    ASSERT_FALSE(normalTimes.empty());
    ASSERT_FALSE(eventTimes.empty());
    // Before the event only the normal file covers; where both do, the later (event) file.
    const auto early = loader.KeyPictureAt(normalTimes[1] + 1);
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(*early, (FramePosition{0, 1}));
    // At the event's third key time both files cover, and the later event file wins.
    const auto during = loader.KeyPictureAt(eventTimes[2]);
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(*during, (FramePosition{1, 2}));
    // Long after the last picture, and before the first, nothing is near.
    EXPECT_FALSE(loader.KeyPictureAt(normalTimes.back() + kPreviewPictureReachMs + 1000));
    EXPECT_FALSE(loader.KeyPictureAt(normalTimes.front() - 1));
    // A file index with no file gives no key times.
    EXPECT_TRUE(loader.KeyTimes(2).empty());
}

} // namespace
} // namespace trevix::test
