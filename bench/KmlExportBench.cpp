// The KML export of a 24-hour log list: 24 log files of 3600 samples (86,400 in all), every
// sample with a fix, placemarks every 10 s and the route, written to a file in the temporary
// folder. Reports the time per export and, apart, the heap the export holds at its peak beyond
// the log list (sampled every 1024 samples).
#include "export/LogExport.h"
#include "recorder/RecorderTime.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace trevix;

// Builds 24 logs of 3600 samples each, one second apart and continuous across files, since a
// sample's time is start + (hour × 3600 + i) × 1000. For example, hour 2 with i = 5 lies 7,205,000
// ms after start. Latitude rises 1e-5 per sample over the whole day, while longitude starts again
// each hour. Speed cycles through 60 to 99 and course through 0 to 359.
std::vector<CInfoLogFile> DayOfLogs() {
    const std::int64_t start = ToRecorderMs(SYSTEMTIME{2024, 5, 5, 0, 5, 0, 0, 0});
    std::vector<CInfoLogFile> logs(24);
    for (int hour = 0; hour < 24; ++hour) {
        CInfoLogFile& log = logs[static_cast<std::size_t>(hour)];
        // The leading number is hour + 1, and the hour in the name is padded to two digits, so
        // hour 3 gives "4,…_03_00_00.log".
        log.m_strPath = "/card/log/" + std::to_string(hour + 1) + ",2024_05_05_" +
                        (hour < 10 ? "0" : "") + std::to_string(hour) + "_00_00.log";
        for (int i = 0; i < 3600; ++i) {
            LogSample sample;
            sample.llTime = start + (hour * 3600LL + i) * 1000;
            sample.byGpsValid = 1;
            sample.dLat = 35.0 + (hour * 3600 + i) * 1e-5;
            sample.dLon = 139.0 + i * 1e-5;
            sample.fSpeed = 60.0f + static_cast<float>(i % 40);
            sample.fCourse = static_cast<float>(i % 360);
            log.m_pSamples.push_back(sample);
        }
        log.m_nSampleCount = 3600;
    }
    return logs;
}

// Built on the first call and then shared, so no timed export pays for making the 86,400 samples.
const std::vector<CInfoLogFile>& Day() {
    static const std::vector<CInfoLogFile> logs = DayOfLogs();
    return logs;
}

// Under glibc, uordblks counts the bytes handed out from the arenas and hblkhd the bytes in
// mmapped blocks, so their sum is all the heap in use.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The base is read at construction, after the log list and request already exist. The peak is
// therefore the growth the export alone causes. The peak is sampled at each file start and at
// every 1024th count of done samples.
class PeakHeap final : public ILogExportProgress {
public:
    PeakHeap() : base_(HeapInUse()) {}
    void FileStarted(int, int, int) override { Sample(); }
    void SamplesDone(int done) override {
        if (done % 1024 == 0)
            Sample();
    }
    // Never cancels, so the measured export runs to its end.
    bool CancelRequested() const override { return false; }
    double PeakMegabytes() const { return static_cast<double>(peak_ - base_) / (1 << 20); }

private:
    void Sample() { peak_ = std::max(peak_, HeapInUse()); }
    std::size_t base_;
    std::size_t peak_ = 0;
};

LogExportRequest DayRequest(const std::filesystem::path& target) {
    LogExportRequest request;
    request.logs = Day();
    request.target = target;
    return request;
}

void BM_KmlOfADay(benchmark::State& state) {
    const std::filesystem::path target = std::filesystem::temp_directory_path() /
                                         ("trevix-bench-" + std::to_string(::getpid()) + ".kml");
    const LogExportRequest request = DayRequest(target);
    LogExportOutcome outcome;
    for (auto _ : state) {
        // No progress observer here, so the timed exports carry no heap sampling.
        outcome = ExportLogFiles(request, nullptr);
        benchmark::DoNotOptimize(outcome);
    }
    // One more export, untimed and after the loop, with the observer attached to measure the peak
    // heap.
    PeakHeap heap;
    ExportLogFiles(request, &heap);
    std::error_code error;
    state.counters["samples"] = 86400;
    // Taken from the last timed export.
    state.counters["placemarks"] = outcome.points;
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(target, error)) / (1 << 20);
    state.counters["peak_heap_MB"] = heap.PeakMegabytes();
    std::filesystem::remove(target, error);
}
BENCHMARK(BM_KmlOfADay)->Unit(benchmark::kMillisecond);

} // namespace
