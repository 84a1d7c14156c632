// The map's route and trigger markers built from a recording's records: the steps over key
// pictures, the packed indices a click hands back, recordings without fixes or pictures, the
// 100-entry rule, the start fix of a selection, and the script arguments in the C form.
#include "mapctrl/MapRoute.h"
#include "mapctrl/MapCentre.h"
#include "mapctrl/MapScriptCalls.h"
#include "mapctrl/TriggerMarkers.h"

#include "app/RecordingKind.h"
#include "playback/MgrPlayControl.h"
#include "recorder/RecorderTime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>
#include <vector>

namespace trevix {
namespace {

const std::int64_t kStart = ToRecorderMs(SYSTEMTIME{2024, 5, 5, 17, 9, 0, 0, 0});

// A picture at ms; a fix at (35 + ms offset in degrees / 1000) when withFix.
FRAMEINFOVIDEO Picture(std::int64_t ms, std::uint8_t type, bool withFix = true,
                       std::uint8_t phase = 1) {
    FRAMEINFOVIDEO picture;
    picture.stTime = FromRecorderMs(ms);
    picture.byType = type;
    picture.byPhase = phase;
    picture.gps = FixFromDegrees(withFix, 35.0 + (ms - kStart) / 1e6, 139.0);
    return picture;
}

CInfoVdxFile File(std::vector<FRAMEINFOVIDEO> pictures) {
    CInfoVdxFile file;
    for (const FRAMEINFOVIDEO& picture : pictures)
        file.AddRecord(picture);
    return file;
}

// Pictures every periodMs from startMs, a key picture every keyEvery-th.
std::vector<FRAMEINFOVIDEO> Stream(std::int64_t startMs, int count, int periodMs, int keyEvery,
                                   bool withFix = true) {
    std::vector<FRAMEINFOVIDEO> pictures;
    for (int i = 0; i < count; ++i)
        pictures.push_back(
            Picture(startMs + std::int64_t{i} * periodMs, i % keyEvery == 0 ? 2 : 3, withFix));
    return pictures;
}

MapRecording Key(std::span<const CInfoVdxFile> files, int channel = 0) {
    MapRecording recording;
    recording.keyChannel = channel;
    recording.channels[static_cast<std::size_t>(channel)] = files;
    return recording;
}

std::vector<int> Frames(const std::vector<MapPoint>& route) {
    std::vector<int> frames;
    for (const MapPoint& point : route)
        frames.push_back(point.frmIdx);
    return frames;
}

TEST(MapRouteTest, EventRouteStepsExactSecondsOverKeyPicturesOfTheFirstFile) {
    // Key pictures every 300 ms: the mark moves by exactly 1 s from the first picture's time
    // (0, 1200, 2100, 3000 ms), not to a second after the picture taken (that would give 2400).
    // The picture at 2100 ms has no fix: it uses its step but gives no node. The second file
    // is not walked.
    std::vector<FRAMEINFOVIDEO> pictures = Stream(kStart, 31, 100, 3);
    pictures[21].gps.byGpsValid = 0;
    const std::vector<CInfoVdxFile> files = {File(pictures),
                                             File(Stream(kStart + 4000, 9, 100, 3))};

    const std::vector<MapPoint> route = BuildEventRoute(7, Key(files, 2));
    EXPECT_EQ(Frames(route), (std::vector<int>{0, 12, 30}));
    EXPECT_EQ(route[1], PointOfFix(pictures[12].gps, 7, 12, kMapPointEvent));
}

TEST(MapRouteTest, NormalRouteStepGrowsBySecondPerMinuteAndPacksIndices) {
    EXPECT_EQ(NormalRouteStepMs(kStart, kStart + 59'999), 5000);
    EXPECT_EQ(NormalRouteStepMs(kStart, kStart + 10 * 60'000), 15000);
    EXPECT_LE(NormalRouteStepMs(kStart, kStart - 10 * 60'000), 0);

    // Two files of 8 s, one key picture a second: with a 5 s step the nodes are at 0, 5, 10 and
    // 15 s, the last two in the second file.
    const std::vector<CInfoVdxFile> files = {File(Stream(kStart, 16, 500, 2)),
                                             File(Stream(kStart + 8000, 16, 500, 2))};
    MapRecording recording = Key(files, 3);
    recording.beginMs = kStart;
    recording.endMs = kStart + 15'500;
    const std::vector<MapPoint> route = *BuildRoute(kLoadedNormal, 2, recording);
    ASSERT_EQ(route.size(), 4u);
    EXPECT_EQ(route[0].evtLgIdx, PackNormalDrive(2, 3));
    EXPECT_EQ(route[0].evtType, kMapPointNormal);
    EXPECT_EQ(Frames(route),
              (std::vector<int>{0, 10, PackNormalFrame(1, 4), PackNormalFrame(1, 14)}));

    EXPECT_EQ(BuildNormalRoute(2, recording, 0).size(), 1u);
    EXPECT_EQ(BuildNormalRoute(2, recording, -5000).size(), 1u);
    EXPECT_FALSE(BuildRoute(kLoadedMemo, 2, recording));
    EXPECT_FALSE(BuildRoute(kLoadedLog, 2, recording));
}

TEST(MapRouteTest, CardDataWithoutFixesPicturesOrOrderBuildsNothingOrSkips) {
    const std::vector<CInfoVdxFile> noFix = {File(Stream(kStart, 50, 100, 5, false))};
    const std::vector<CInfoVdxFile> empty = {CInfoVdxFile{}, CInfoVdxFile{}};
    for (const std::vector<CInfoVdxFile>* files : {&noFix, &empty}) {
        const MapRecording recording = Key(*files);
        EXPECT_TRUE(BuildEventRoute(0, recording).empty());
        EXPECT_TRUE(BuildNormalRoute(0, recording, 5000).empty());
        EXPECT_FALSE(EventMarker(0, recording));
        EXPECT_FALSE(NormalMarker(0, recording));
        EXPECT_FALSE(NormalSelectionFix(recording, false).hasGps);
        EXPECT_FALSE(EventSelectionFix(recording, 3, false).hasGps);
    }
    MapRecording outside;
    outside.keyChannel = 9;
    EXPECT_TRUE(BuildEventRoute(0, outside).empty());
    EXPECT_TRUE(BuildTriggerMarkers(kLoadedEvent, std::span(&outside, 1))[0] == CInfoMapObject{});

    // A picture stamped before the mark does not qualify; the next one at or after it does.
    const std::vector<CInfoVdxFile> backwards = {
        File({Picture(kStart, 1), Picture(kStart - 9000, 1), Picture(kStart + 1000, 1)})};
    EXPECT_EQ(Frames(BuildEventRoute(0, Key(backwards))), (std::vector<int>{0, 2}));

    // A normal picture beyond what 16 bits address cannot be sought back: no node for it.
    std::vector<FRAMEINFOVIDEO> longFile(0x10001, Picture(kStart, 3));
    longFile.back() = Picture(kStart + 1000, 2);
    const std::vector<CInfoVdxFile> files = {File(longFile)};
    EXPECT_TRUE(BuildNormalRoute(0, Key(files), 500).empty());
}

TEST(MapRouteTest, MarkersSpreadOverHundredEntriesAndTakeTheTriggerFix) {
    EXPECT_EQ(MarkerEntryOf(42, 100), 42);
    EXPECT_EQ(MarkerEntryOf(249, 250), 99);

    // Event recording r has its trigger (phase 3) from picture r % 3; the picture before the
    // trigger has a fix that must not be taken.
    std::vector<std::vector<CInfoVdxFile>> files;
    for (int r = 0; r < 250; ++r) {
        std::vector<FRAMEINFOVIDEO> pictures = Stream(kStart, 5, 100, 1);
        for (int i = r % 3; i < 5; ++i)
            pictures[static_cast<std::size_t>(i)].byPhase = 3;
        files.push_back({File(pictures)});
    }
    std::vector<MapRecording> recordings;
    for (const auto& recordingFiles : files)
        recordings.push_back(Key(recordingFiles));

    const std::vector<CInfoMapObject> markers = BuildTriggerMarkers(kLoadedEvent, recordings);
    ASSERT_EQ(markers.size(), 100u);
    // Recordings 0, 1 and 2 all go to entry 0: the last written wins.
    EXPECT_EQ(markers[0].point->evtLgIdx, 2);
    EXPECT_EQ(markers[0].point->frmIdx, 2);
    EXPECT_EQ(markers[99].point->evtLgIdx, 249);
    EXPECT_EQ(BuildTriggerMarkers(kLoadedEvent, std::span(recordings).first(3)).size(), 3u);
    EXPECT_TRUE(BuildTriggerMarkers(kLoadedMemo, recordings).empty());
    EXPECT_EQ(BuildTriggerMarkers(kLoadedLog, recordings), std::vector<CInfoMapObject>(1));
}

TEST(MapRouteTest, NormalMarkerSearchesChannelsInOrderFromChannelZero) {
    // The key channel 2 has a fix in its first picture; channel 1 has one only in its second
    // file: channel 1 is searched first.
    std::vector<FRAMEINFOVIDEO> second = Stream(kStart, 4, 100, 1, false);
    second[3].gps.byGpsValid = 1;
    const std::vector<CInfoVdxFile> channel1 = {File(Stream(kStart, 4, 100, 1, false)),
                                                File(second)};
    const std::vector<CInfoVdxFile> channel2 = {File(Stream(kStart, 4, 100, 1))};
    MapRecording recording = Key(channel2, 2);
    recording.channels[1] = channel1;

    const std::optional<MapPoint> marker = NormalMarker(5, recording);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->evtLgIdx, PackNormalDrive(5, 1));
    EXPECT_EQ(marker->frmIdx, PackNormalFrame(1, 3));
    EXPECT_EQ(marker->evtType, kMapPointNormal);
}

TEST(MapRouteTest, SelectionCentresOnNearestKeyFixOrFirstFix) {
    // Fixes on key pictures 4 and 8 and on the predicted picture 7.
    std::vector<FRAMEINFOVIDEO> pictures = Stream(kStart, 10, 100, 2, false);
    for (std::size_t i : {4u, 7u, 8u})
        pictures[i].gps.byGpsValid = 1;
    const std::vector<CInfoVdxFile> files = {File(pictures)};
    const MapRecording recording = Key(files);
    auto centre = [&](int current) {
        return FixLatitude(*EventSelectionFix(recording, current, false).centre);
    };
    EXPECT_EQ(centre(7), FixLatitude(pictures[4].gps)); // back first, key pictures only
    EXPECT_EQ(centre(2), FixLatitude(pictures[4].gps)); // then forwards
    EXPECT_EQ(centre(50), FixLatitude(pictures[8].gps));
    EXPECT_FALSE(EventSelectionFix(recording, 5, true).centre);
    EXPECT_TRUE(EventSelectionFix(recording, 5, true).hasGps);
    EXPECT_EQ(FixLatitude(*NormalSelectionFix(recording, false).centre),
              FixLatitude(pictures[4].gps));

    std::vector<CInfoLogFile> logs(2);
    for (CInfoLogFile& log : logs) {
        log.m_pSamples.resize(3);
        log.m_nSampleCount = 3;
    }
    EXPECT_EQ(FirstLogFix(logs), nullptr);
    logs[1].m_pSamples[1].byGpsValid = 1;
    EXPECT_EQ(FirstLogFix(logs), &logs[1].m_pSamples[1]);
}

// A comma-decimal numeric facet for the C++ streams.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(MapRouteTest, ScriptArgumentsUseThePointWhateverTheLocale) {
    const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaDecimal));
    // Takes effect only where the C library has a comma locale installed.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const MapPoint point{PackNormalDrive(1, 2), PackNormalFrame(3, 4), -35.1722224, 136.8833336,
                         kMapPointNormal};
    const ScriptCall node = AddSingleRouteCall(point);
    const ScriptCall move = MoveCenterCall(0, 1e-7, -0.5);
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(previous);

    EXPECT_EQ(node,
              (ScriptCall{"addSingleRoute", {"-35.172222", "136.883334", "65538", "196612", "1"}}));
    EXPECT_EQ(move.arguments, (std::vector<std::string>{"0.000000", "-0.500000", "0", "0"}));
}

} // namespace
} // namespace trevix
