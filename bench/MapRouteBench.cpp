// The map's route of a one-hour normal recording: four channels of 60 one-minute files at 30
// pictures a second (an intra picture every 15), every picture with a fix, built as index records
// in memory. Measures the route's nodes and, apart, their script call texts.
#include "app/RecordingKind.h"
#include "mapctrl/MapRoute.h"
#include "mapctrl/MapScriptCalls.h"
#include "playback/MgrPlayControl.h"
#include "recorder/DriveRecInfo.h"

#include <benchmark/benchmark.h>

namespace {

using namespace trevix;

class HourOfDriving {
public:
    HourOfDriving() {
        const std::int64_t start = ToRecorderMs(SYSTEMTIME{2024, 5, 5, 17, 9, 0, 0, 0});
        RecordingContent content;
        content.mode = kRecordingModeNormal;
        content.videoKind = kVideoKindMpeg4;
        content.keyChannel = 0;
        content.beginMs = start;
        content.endMs = start + 3600 * 1000 - 34;
        for (CDriveRecChannel& channel : content.channels)
            for (int minute = 0; minute < 60; ++minute) {
                CInfoVdxFile file;
                for (int i = 0; i < 60 * 30; ++i) {
                    const std::int64_t ms = start + minute * 60'000LL + i * 1000LL / 30;
                    FRAMEINFOVIDEO picture;
                    picture.stTime = FromRecorderMs(ms);
                    picture.byType = i % 15 == 0 ? kFrameTypeIntra : kFrameTypePredicted;
                    picture.byPhase = 1;
                    picture.gps = FixFromDegrees(true, 35.0 + (ms - start) * 1e-8, 139.0);
                    file.AddRecord(picture);
                }
                channel.m_arrFiles.push_back(std::move(file));
            }
        recording.Adopt(std::move(content));
    }

    CDriveRecInfo recording;
};

HourOfDriving& Hour() {
    static HourOfDriving hour;
    return hour;
}

void BM_BuildRouteOneHourNormal(benchmark::State& state) {
    const CDriveRecInfo& recording = Hour().recording;
    std::size_t nodes = 0;
    for (auto _ : state) {
        const auto route = BuildRoute(kLoadedNormal, 0, MapRecordingOf(recording));
        nodes = route->size();
        benchmark::DoNotOptimize(route->data());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_BuildRouteOneHourNormal)->Unit(benchmark::kMillisecond);

// The texts of the route's script calls: clearRoute, one addSingleRoute per node, drawRoute.
void BM_RouteCallsOneHourNormal(benchmark::State& state) {
    const auto route = BuildRoute(kLoadedNormal, 0, MapRecordingOf(Hour().recording));
    for (auto _ : state) {
        std::vector<ScriptCall> calls{ClearRouteCall()};
        for (const MapPoint& point : *route)
            calls.push_back(AddSingleRouteCall(point));
        calls.push_back(DrawRouteCall(0));
        benchmark::DoNotOptimize(calls.data());
    }
}
BENCHMARK(BM_RouteCallsOneHourNormal)->Unit(benchmark::kMillisecond);

} // namespace
