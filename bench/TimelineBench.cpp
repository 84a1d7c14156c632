// Going to a time in a one-hour normal recording: four channels of sixty one-minute files at
// 30 pictures per second. The index is built in memory over empty data files, so the pass
// measures finding and opening the pictures, not decoding them.
#include "recorder/DriveRecInfo.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace trevix;

// Makes a folder named after the process id, holding a one-byte data file per channel and minute.
// The index itself is built in memory, 1800 records per file.
class OneHourRecording {
public:
    OneHourRecording() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("trevix-timeline-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::int64_t start = ToRecorderMs(SYSTEMTIME{2024, 5, 5, 17, 9, 0, 0, 0});
        RecordingContent content;
        for (CDriveRecChannel& recorded : content.channels) {
            const int channel = recorded.m_nChannel;
            for (int minute = 0; minute < 60; ++minute) {
                const std::string title = std::to_string(channel) + "_" + std::to_string(minute);
                std::ofstream((folder_ / (title + ".vdd")).string()).put('\0');
                CInfoVdxFile file;
                file.m_strName = (folder_ / (title + ".vdx")).string();
                file.m_nCodec = kCodecMpeg4;
                for (int i = 0; i < 1800; ++i) {
                    FRAMEINFOVIDEO frame;
                    // Integer division spaces pictures 33 or 34 ms apart: i = 1 gives 33, i = 2
                    // gives 66, and i = 1799 gives 59,966.
                    frame.stTime = FromRecorderMs(start + minute * 60000 + i * 1000 / 30);
                    // One intra picture every 30, so once a second.
                    frame.byType = i % 30 == 0 ? kFrameTypeIntra : kFrameTypePredicted;
                    file.AddRecord(frame);
                }
                recorded.m_arrFiles.push_back(std::move(file));
            }
        }
        content.mode = kRecordingModeNormal;
        content.videoKind = kVideoKindMpeg4;
        content.beginMs = start;
        // The last picture lies at 59 × 60,000 + 59,966 = 3,599,966 ms, which is 3,600,000 − 34.
        content.endMs = start + 3600000 - 34;
        recording.Adopt(std::move(content));
        recording.SetViews({&status, nullptr, nullptr});
    }
    // The error_code overload keeps removal from throwing during destruction.
    ~OneHourRecording() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    CBasicPlayStatus status;
    CDriveRecInfo recording;

private:
    std::filesystem::path folder_;
};

void BM_GotoTimeOneHourNormal(benchmark::State& state) {
    // Static, so the recording is built once across runs and removed at exit.
    static OneHourRecording hour;
    // A fixed seed, so every run visits the same sequence of times, uniform over both ends
    // inclusive.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> at(hour.recording.BeginMs(),
                                                   hour.recording.EndMs());
    for (auto _ : state)
        benchmark::DoNotOptimize(hour.recording.GotoTime(at(random)));
}
BENCHMARK(BM_GotoTimeOneHourNormal)->Unit(benchmark::kMillisecond);

} // namespace
