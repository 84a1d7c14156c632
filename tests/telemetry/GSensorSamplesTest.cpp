// The graph's samples: from a recording and from log files, the phases a log preview gives log
// samples, the sample for a time, and the windows of the log list and of long Normal lists.
#include "telemetry/GSensorSamples.h"

#include "recorder/DriveRecInfo.h"
#include "recorder/InfoLogFile.h"
#include "recorder/LogPreviewInfo.h"
#include "recorder/RecorderTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace trevix {
namespace {

const std::int64_t kStart = ToRecorderMs(SYSTEMTIME{2024, 5, 5, 17, 9, 0, 0, 0});

GSensorSample At(std::int64_t ms, int segment = 0) {
    GSensorSample sample;
    sample.timeMs = ms;
    sample.segment = segment;
    return sample;
}

// One sample a second from kStart, in segments of segmentLength.
std::vector<GSensorSample> Seconds(int count, int segmentLength = 1 << 30) {
    std::vector<GSensorSample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(At(kStart + i * 1000LL, i / segmentLength));
    return samples;
}

FRAMEINFOVIDEO Picture(std::int64_t ms, std::uint8_t phase, float gx = 0.0f) {
    FRAMEINFOVIDEO picture;
    picture.stTime = FromRecorderMs(ms);
    picture.byPhase = phase;
    picture.fGx = gx;
    return picture;
}

TEST(GSensorSamplesTest, EventSamplesTakeEveryChannelSortedByTime) {
    RecordingContent content;
    content.keyChannel = 2;
    CInfoVdxFile front, rear;
    front.AddRecord(Picture(kStart + 200, 2, 0.5f));
    front.AddRecord(Picture(kStart, 2));
    rear.AddRecord(Picture(kStart + 100, 3, -std::numeric_limits<float>::quiet_NaN()));
    content.channels[0].m_arrFiles.push_back(std::move(front));
    content.channels[2].m_arrFiles.push_back(std::move(rear));
    CDriveRecInfo recording;
    recording.Adopt(std::move(content));

    const std::vector<GSensorSample> samples = EventGraphSamples(recording);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].timeMs, kStart);
    EXPECT_EQ(samples[1].channel, 2);
    EXPECT_EQ(samples[1].phase, 3);
    EXPECT_EQ(samples[2].gX, 0.5f);
    EXPECT_EQ(GraphChannel(recording), 2);
}

TEST(GSensorSamplesTest, LogSamplesAreSegmentedByFile) {
    std::vector<CInfoLogFile> logs(2);
    logs[0].m_pSamples.resize(3);
    logs[0].m_nSampleCount = 2; // the count bounds the array
    logs[1].m_pSamples.resize(1);
    logs[1].m_nSampleCount = 5; // and the array the count
    logs[1].m_pSamples[0].llTime = kStart;
    logs[1].m_pSamples[0].fGz = 1.25f;
    const std::vector<GSensorSample> samples = LogListSamples(logs);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[1].segment, 0);
    EXPECT_EQ(samples[2].segment, 1);
    EXPECT_EQ(samples[2].timeMs, kStart);
    EXPECT_EQ(samples[2].gZ, 1.25f);
}

TEST(GSensorSamplesTest, FindByTimeTakesTheSampleNotLater) {
    const std::vector<GSensorSample> samples = Seconds(3);
    EXPECT_EQ(FindByTime(samples, kStart - 1, true), -1);
    EXPECT_EQ(FindByTime(samples, kStart - 1, false), 0);
    EXPECT_EQ(FindByTime(samples, kStart, true), 0);
    EXPECT_EQ(FindByTime(samples, kStart + 1999, true), 1);
    EXPECT_EQ(FindByTime(samples, kStart + 2000, true), 2);
    EXPECT_EQ(FindByTime(samples, kStart + 99'000, false), 2);
    EXPECT_EQ(FindByTime({}, kStart, false), -1);
    // Samples out of time order still give an index inside the list.
    std::vector<GSensorSample> shuffled = {At(kStart + 5000), At(kStart), At(kStart + 9000),
                                           At(kStart + 1000)};
    const int index = FindByTime(shuffled, kStart + 3000, true);
    EXPECT_TRUE(index >= -1 && index < 4);
}

TEST(GSensorSamplesTest, LogWindowHoldsSixtySamplesAroundTheIndex) {
    const std::vector<GSensorSample> one = Seconds(200);
    EXPECT_EQ(LogWindowAround(one, 100), (SampleWindow{71, 130}));
    EXPECT_EQ(LogWindowAround(one, 5), (SampleWindow{0, 59}));
    EXPECT_EQ(LogWindowAround(one, 199), (SampleWindow{140, 199}));
    // The window stops at the end of the segment and then reaches back over the previous one.
    const std::vector<GSensorSample> files = Seconds(200, 100);
    EXPECT_EQ(LogWindowAround(files, 90), (SampleWindow{40, 99}));
    EXPECT_EQ(LogWindowAround(files, 100), (SampleWindow{100, 159}));
    // A short list is shown whole, by segment.
    const std::vector<GSensorSample> shortList = Seconds(40, 25);
    EXPECT_EQ(LogWindowAround(shortList, 30), (SampleWindow{25, 39}));
    EXPECT_EQ(LogWindowAround(one, 200).Count(), 0);
    EXPECT_EQ(LogWindowAround(one, -1).Count(), 0);
}

TEST(GSensorSamplesTest, NormalWindowFollowsTheTimeAndKeepsItsWindowNearTheMiddle) {
    // Ten pictures a second for 120 s.
    std::vector<GSensorSample> samples;
    for (int i = 0; i < 1200; ++i)
        samples.push_back(At(kStart + i * 100LL));
    NormalGraphWindow window;
    EXPECT_TRUE(window.Update(samples, kStart + 60'000));
    EXPECT_EQ(window.Window(), (SampleWindow{450, 750}));
    EXPECT_FALSE(window.Update(samples, kStart + 60'900)); // within 1 s of the middle
    EXPECT_TRUE(window.Update(samples, kStart + 61'100));
    EXPECT_EQ(window.Window(), (SampleWindow{461, 761}));
    EXPECT_TRUE(window.Update(samples, kStart + 2000)); // the first 30 s
    EXPECT_EQ(window.Window(), (SampleWindow{0, 300}));
    EXPECT_TRUE(window.Update(samples, kStart + 119'000)); // the last 30 s
    EXPECT_EQ(window.Window(), (SampleWindow{899, 1199}));

    const std::vector<GSensorSample> shortList(samples.begin(), samples.begin() + 301);
    NormalGraphWindow whole;
    EXPECT_TRUE(whole.Update(shortList, kStart + 29'000));
    EXPECT_EQ(whole.Window(), (SampleWindow{0, 300}));
    whole.Update({}, kStart);
    EXPECT_EQ(whole.Window().Count(), 0);
}

class LogPhasesTest : public ::testing::Test {
protected:
    // A preview file of one key picture a second over [fromSecond, toSecond] after kStart.
    void AddFile(std::uint8_t eventCode, int fromSecond, int toSecond, std::uint8_t phase = 1,
                 int triggerSecond = 1 << 30) {
        CInfoVdxFile file;
        file.m_nEventCode = eventCode;
        for (int s = fromSecond; s <= toSecond; ++s) {
            FRAMEINFOVIDEO picture = Picture(kStart + s * 1000LL + 300, phase);
            if (eventCode != 0) {
                picture.byPhase = s < triggerSecond ? 2 : 3;
                picture.byEventCode = eventCode;
            }
            file.AddRecord(picture);
        }
        preview.m_arrFiles.push_back(std::move(file));
    }

    CLogPreviewInfo preview{0, std::chrono::milliseconds(0)};
    std::vector<GSensorSample> samples = Seconds(100);
};

TEST_F(LogPhasesTest, NormalFilesMarkTheirSpanAndEventFilesGivePhaseAndCode) {
    AddFile(0, 10, 40);
    AddFile(2, 30, 35, 0, 33);    // seconds 30-32 before the trigger, 33-35 from it
    AddFile(1, 200, 210, 0, 205); // outside the log
    AssignLogPhases(samples, preview);
    EXPECT_EQ(samples[9].phase, 0);
    EXPECT_EQ(samples[10].phase, 1);
    EXPECT_EQ(samples[29].phase, 1);
    EXPECT_EQ(samples[30].phase, 2);
    EXPECT_EQ(samples[30].eventCode, 2);
    EXPECT_EQ(samples[33].phase, 3);
    EXPECT_EQ(samples[35].phase, 3);
    EXPECT_EQ(samples[36].phase, 1);
    EXPECT_EQ(samples[41].phase, 0);
}

TEST_F(LogPhasesTest, APhaseTwoIsCarriedToTheNextSampleAndLaterFilesOverwrite) {
    AddFile(4, 50, 50, 0, 99); // one picture before the trigger
    AddFile(0, 70, 80);
    AddFile(0, 75, 76, 1);
    AssignLogPhases(samples, preview);
    EXPECT_EQ(samples[50].phase, 2);
    EXPECT_EQ(samples[51].phase, 2);
    EXPECT_EQ(samples[51].eventCode, 4);
    EXPECT_EQ(samples[52].phase, 0);

    // A later event file overwrites the normal file's phase 1.
    AddFile(1, 72, 73, 0, 73);
    AssignLogPhases(samples, preview);
    EXPECT_EQ(samples[72].phase, 2);
    EXPECT_EQ(samples[73].phase, 3);
    EXPECT_EQ(samples[74].phase, 1);
}

TEST_F(LogPhasesTest, UntrustedSamplesAndPicturesNeitherCrashNorHang) {
    AddFile(1, 10, 20, 0, 15);
    preview.m_arrFiles.emplace_back(); // an unreadable file: empty entry
    samples.push_back(At(std::numeric_limits<std::int64_t>::max()));
    samples.push_back(At(std::numeric_limits<std::int64_t>::min()));
    std::swap(samples[3], samples[60]);
    AssignLogPhases(samples, preview);
    EXPECT_EQ(samples[16].phase, 3);
    AssignLogPhases({}, preview);
}

} // namespace
} // namespace trevix
