// The G-sensor graph: building the log list's samples of a 24-hour log list (24 generated log
// files of one hour, with the phases of a preview over the whole day: a one-minute normal file
// of one key picture a second every minute and an event file every half hour), and drawing the
// graph's picture of a 60-second event of four channels at 30 pictures a second.
#include "recorder/InfoLogFile.h"
#include "recorder/LogPreviewInfo.h"
#include "telemetry/GSensorSamples.h"
#include "telemetry/ui/GSensorGraphPainter.h"
#include "tools/mkcard/CardWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace trevix;

class DayOfLogs {
public:
    DayOfLogs() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("trevix-gsensor-bench-" + std::to_string(::getpid()));
        mkcard::CardDesc desc;
        desc.autoLogs = false;
        for (int hour = 0; hour < 24; ++hour)
            desc.logs.push_back({hour * 3600, 3600});
        const mkcard::WrittenCard card = mkcard::WriteCard(desc, folder_);
        logs.resize(card.logs.size());
        for (std::size_t i = 0; i < card.logs.size(); ++i)
            logs[i].Load(card.logs[i].path.string());
        const std::int64_t start = logs.front().m_pSamples.front().llTime;
        for (int minute = 0; minute < 24 * 60; ++minute) {
            CInfoVdxFile file;
            for (int second = 0; second < 60; ++second)
                file.AddRecord(Picture(start + (minute * 60LL + second) * 1000 + 200, 1, 0));
            preview.m_arrFiles.push_back(std::move(file));
        }
        for (int half = 0; half < 48; ++half) {
            CInfoVdxFile file;
            file.m_nEventCode = 1;
            for (int second = 0; second < 20; ++second)
                file.AddRecord(Picture(start + (half * 1800LL + 600 + second) * 1000 + 500,
                                       second < 10 ? 2 : 3, 1));
            preview.m_arrFiles.push_back(std::move(file));
        }
    }
    ~DayOfLogs() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    std::vector<CInfoLogFile> logs;
    CLogPreviewInfo preview{0, std::chrono::milliseconds(0)};

private:
    static FRAMEINFOVIDEO Picture(std::int64_t ms, std::uint8_t phase, std::uint8_t code) {
        FRAMEINFOVIDEO picture;
        picture.stTime = FromRecorderMs(ms);
        picture.byType = 2;
        picture.byPhase = phase;
        picture.byEventCode = code;
        return picture;
    }

    std::filesystem::path folder_;
};

void BM_LogListSamplesOneDay(benchmark::State& state) {
    static DayOfLogs day;
    for (auto _ : state) {
        std::vector<GSensorSample> samples = LogListSamples(day.logs);
        AssignLogPhases(samples, day.preview);
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["samples"] = static_cast<double>(LogListSamples(day.logs).size());
}
BENCHMARK(BM_LogListSamplesOneDay)->Unit(benchmark::kMillisecond);

void BM_DrawEventGraph(benchmark::State& state) {
    // 60 s, four channels at 30 pictures a second, a shock at 40 s that triggers the event.
    std::vector<GSensorSample> samples;
    const std::int64_t start = 1'715'900'000'000;
    for (int i = 0; i < 60 * 30; ++i)
        for (std::uint8_t channel = 0; channel < 4; ++channel) {
            GSensorSample sample;
            sample.timeMs = start + i * 1000LL / 30;
            const double t = i / 30.0;
            sample.gX =
                static_cast<float>(0.1 * std::sin(t) - (t > 40 ? 1.2 * std::exp(40 - t) : 0));
            sample.gY = static_cast<float>(0.05 * std::cos(3 * t));
            sample.gZ = static_cast<float>(1.0 + 0.02 * std::sin(7 * t));
            sample.phase = t < 40 ? 2 : 3;
            sample.channel = channel;
            samples.push_back(sample);
        }
    GraphScale scale;
    GraphPicture picture;
    picture.samples = samples;
    picture.drawnChannel = 0;
    picture.triggers = true;
    picture.geometry = GraphGeometry::Of(scale, 618, 92);
    picture.axis = TimeAxis::Of(samples, 618, false);
    QImage image;
    for (auto _ : state) {
        PaintGraph(image, picture);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawEventGraph)->Unit(benchmark::kMicrosecond);

} // namespace
