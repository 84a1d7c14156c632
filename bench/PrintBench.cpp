// Printing to PDF from a four-camera 720 x 480 MPEG-4 recording: nine pictures four a page (the
// pictures of an incident), and a 100-page job, one picture a page, whose peak resident size
// shows that only one page's pictures are held at a time ("peak_rss_mb", the process's peak
// while the job runs; "rss_before_mb" the resident size before it).
#include "export/PrintPage.h"
#include "recorder/DriveRecInfo.h"
#include "recorder/PictureFilterChoice.h"
#include "recorder/RecordingOptions.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace trevix;

const std::filesystem::path& BenchRoot() {
    // The path is computed once and used for both the card and the PDF.
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / "trevix-print-bench";
    return root;
}

// The recording, written once for every run of the benchmarks; its path, empty on failure.
const std::string& BenchRecording() {
    // Clears any earlier tree before writing. The result is empty when ApplyDescText reports an
    // error text or when WriteCard fails.
    static const std::string path = [] {
        std::filesystem::remove_all(BenchRoot());
        mkcard::CardDesc desc;
        desc.autoLogs = false;
        if (!mkcard::ApplyDescText("event pre=10 post=16 codec=mpeg4 size=720x480 fps=5 "
                                   "channels=1234 audio=none\n",
                                   desc)
                 .empty())
            return std::string();
        const mkcard::WrittenCard card = mkcard::WriteCard(desc, BenchRoot() / "card");
        return card.Ok() ? card.recordings[0].Channel(0)->data.string() : std::string();
    }();
    return path;
}

// Picks the offscreen platform when there is no display and no platform set, so the benchmark runs
// headless. argc and argv are static because QGuiApplication keeps references to them for its
// whole life.
void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr)
        return;
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "trevix-bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

// A field of /proc/self/status in megabytes (VmRSS, VmHWM).
double StatusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

struct LoadedRecording {
    CBasicLoadProgress loader;
    CDriveRecInfo recording;
    PrintChannelFiles files;
    JpegSaveSettings settings;
    bool ok = false;
};

// Loads once. On any failure, ok stays false and RunJob skips the benchmark.
LoadedRecording& Recording() {
    static LoadedRecording loaded;
    static const bool started = [] {
        if (BenchRecording().empty() ||
            !loaded.recording.StartLoadEvent(BenchRecording(), &loaded.loader))
            return false;
        loaded.recording.WaitForLoad();
        for (const CDriveRecChannel& channel : loaded.recording.Channels())
            loaded.files[static_cast<std::size_t>(channel.m_nChannel)] = channel.m_arrFiles;
        const RecordingOptions defaults;
        loaded.settings.options.fill(
            ChoosePictureOptions(defaults.deblock, defaults.deinterlace, 0, kPlayStopped));
        loaded.ok = true;
        return true;
    }();
    (void)started;
    return loaded;
}

// The header's counts match the cameras in the mask times the seconds: 3 × 3 = 9 pictures, and 4 ×
// 25 = 100 pages at one a page.
void RunJob(benchmark::State& state, unsigned cameras, int seconds, int perPage) {
    EnsureGuiApplication();
    LoadedRecording& loaded = Recording();
    if (!loaded.ok) {
        state.SkipWithError("the card could not be written or read");
        return;
    }
    const std::int64_t from = loaded.recording.BeginMs();
    PrintJob job;
    job.kind = PrintKind::Event;
    job.perPage = perPage;
    job.title = "Bench";
    // The end is inclusive, so subtracting 1 keeps the span at exactly seconds. For 3 s that is
    // [from, from + 2999].
    job.frames = SelectPrintFrames(loaded.files, cameras, from, from + seconds * 1000 - 1, 1);
    const std::filesystem::path pdf = BenchRoot() / "out.pdf";
    int pages = 0;
    double before = 0;
    double peak = 0;
    for (auto _ : state) {
        before = StatusMegabytes("VmRSS");
        // Resets the peak resident size to the current one.
        std::ofstream("/proc/self/clear_refs") << "5";
        // The pictures and document are made afresh each iteration, so no job reuses another's
        // decoded pictures.
        CRecordingPrintPictures pictures(loaded.files, loaded.settings, PrintCardFacts{});
        CPrintDocument document(job, pictures);
        const std::optional<int> written = WritePrintPdf(document, pdf);
        if (!written) {
            state.SkipWithError("the PDF could not be written");
            break;
        }
        pages = *written;
        // The peak resident size since the reset above, so it covers this job alone.
        peak = StatusMegabytes("VmHWM");
    }
    // All counters come from the last iteration.
    state.counters["pictures"] = static_cast<double>(job.frames.size());
    state.counters["pages"] = pages;
    state.counters["rss_before_mb"] = before;
    state.counters["peak_rss_mb"] = peak;
    state.counters["pdf_mb"] =
        static_cast<double>(std::filesystem::file_size(pdf)) / (1024.0 * 1024.0);
}

void BM_PrintNinePicturesFourAPage(benchmark::State& state) {
    RunJob(state, 0x07, 3, 4);
}
BENCHMARK(BM_PrintNinePicturesFourAPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintHundredPages(benchmark::State& state) {
    RunJob(state, 0x0F, 25, 1);
}
// A single iteration, so the peak and before values describe one job.
BENCHMARK(BM_PrintHundredPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
