// The AVI export of one minute of one 720 x 480 MPEG-4 camera at 30 pictures a second with its
// sound, at the source's rate and quality 70 with the panes' display drawn in, to Motion-JPEG,
// MPEG-4 and MP4: "realtime_x" is seconds of film written per second of one core; "peak_mb" the
// growth of the peak resident size during the export. A second benchmark exports a long
// recording of four cameras at Motion-JPEG quality 100 (over 1.2 GB of films) and lets ffprobe
// count every picture of every file ("frames_counted" is 1 when all agree).
#include "export/AviExport.h"
#include "export/ui/AviOsdOverlay.h"
#include "recorder/DriveRecInfo.h"
#include "recorder/PictureFilterChoice.h"
#include "recorder/RecordingOptions.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace trevix;

// The recording of desc, written once per process under name; its first camera's data file.
std::string WriteRecording(const std::string& name, const std::string& desc) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root);
    mkcard::CardDesc card;
    card.autoLogs = false;
    if (!mkcard::ApplyDescText(desc, card).empty())
        return {};
    const mkcard::WrittenCard written = mkcard::WriteCard(card, root / "card");
    return written.Ok() ? written.recordings[0].channels.front().data.string() : std::string();
}

std::int64_t StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(field));
    return 0;
}

// Starts a new peak of the resident size (Linux: "5" into clear_refs).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A recording loaded for an export, the export's tools with the viewer's default decoding, and
// a choice of the whole recording at the source's rate into folder/out.
struct ExportSetup {
    CDriveRecInfo recording;
    CBasicLoadProgress progress;
    CAviOsdOverlay overlay;
    AviExportTools tools;
    AviExportChoice choice;

    bool Load(const std::string& path, const std::string& folder) {
        if (path.empty() || !recording.StartLoadEvent(path, &progress))
            return false;
        recording.WaitForLoad();
        const RecordingOptions defaults;
        tools.pictures.options.fill(
            ChoosePictureOptions(defaults.deblock, defaults.deinterlace, 0, kPlayStopped));
        tools.overlay = &overlay;
        choice.folder = std::filesystem::temp_directory_path() / folder / "out";
        choice.span = {recording.BeginMs(), recording.EndMs()};
        choice.lastRateItem = true;
        return true;
    }
};

void BM_AviExportMinute720x480(benchmark::State& state) {
    static const std::string path =
        WriteRecording("trevix-avi-bench", "event pre=30 post=30 codec=mpeg4 size=720x480 "
                                           "fps=30 channels=1 audio=tone\n");
    ExportSetup setup;
    if (!setup.Load(path, "trevix-avi-bench")) {
        state.SkipWithError("the card could not be written or read");
        return;
    }
    const CDriveRecInfo& recording = setup.recording;
    const AviExportTools& tools = setup.tools;
    AviExportChoice& choice = setup.choice;
    choice.name = "minute";
    choice.codec = static_cast<AviCodec>(state.range(0));
    choice.quality = 70;
    choice.cameraMask = 1;
    const std::atomic<bool> cancel{false};
    double filmSeconds = 0;
    std::int64_t peakGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(choice.folder);
        std::filesystem::create_directories(choice.folder);
        const std::int64_t before = StatusKilobytes("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        const AviExportOutcome outcome = ExportRecordingAvi(recording, choice, tools, cancel);
        if (outcome.error || outcome.files.size() != 1) {
            state.SkipWithError("the export failed");
            break;
        }
        filmSeconds += outcome.files[0].audioSeconds;
        peakGrowth = std::max(peakGrowth, StatusKilobytes("VmHWM:") - before);
    }
    state.counters["realtime_x"] = benchmark::Counter(filmSeconds, benchmark::Counter::kIsRate);
    state.counters["peak_mb"] = static_cast<double>(peakGrowth) / 1024.0;
    std::filesystem::remove_all(choice.folder);
}
BENCHMARK(BM_AviExportMinute720x480)
    ->Arg(static_cast<int>(AviCodec::Jpeg))
    ->Arg(static_cast<int>(AviCodec::Mpeg4))
    ->Arg(static_cast<int>(AviCodec::Mp4))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ffprobe's count of a film's video packets; -1 when it cannot tell.
long CountedPictures(const std::filesystem::path& file) {
    const std::string command = "ffprobe -v error -select_streams v -count_packets -show_entries "
                                "stream=nb_read_packets -of csv=p=0 '" +
                                file.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    long count = -1;
    if (pipe && std::fscanf(pipe.get(), "%ld", &count) != 1)
        count = -1;
    return count;
}

void BM_AviExportFourCamerasOver1_2GB(benchmark::State& state) {
    static const std::string path =
        WriteRecording("trevix-avi-long-bench", "event pre=60 post=60 codec=mpeg4 "
                                                "size=720x480 fps=30 channels=1234 audio=tone\n");
    ExportSetup setup;
    if (!setup.Load(path, "trevix-avi-long-bench")) {
        state.SkipWithError("the card could not be written or read");
        return;
    }
    const CDriveRecInfo& recording = setup.recording;
    const AviExportTools& tools = setup.tools;
    AviExportChoice& choice = setup.choice;
    choice.name = "long";
    choice.quality = 100;
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(choice.folder);
        std::filesystem::create_directories(choice.folder);
        const std::int64_t before = StatusKilobytes("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        const AviExportOutcome outcome = ExportRecordingAvi(recording, choice, tools, cancel);
        state.PauseTiming();
        std::uintmax_t bytes = 0;
        bool counted = !outcome.error && outcome.files.size() == 4;
        for (const AviFileResult& file : outcome.files) {
            bytes += std::filesystem::file_size(file.path);
            counted = counted && CountedPictures(file.path) == file.frames;
        }
        state.counters["gigabytes"] = static_cast<double>(bytes) / 1e9;
        state.counters["frames_counted"] = counted ? 1 : 0;
        state.counters["peak_mb"] =
            static_cast<double>(StatusKilobytes("VmHWM:") - before) / 1024.0;
        std::filesystem::remove_all(choice.folder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AviExportFourCamerasOver1_2GB)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
