// The JPEG span conversion of 60 s of one 720 x 480 MPEG-4 camera at 30 pictures a second, as
// the Save Jpeg dialog runs it at the highest rate: every key picture decoded, checked for the
// hidden flag, encoded with the recorder's segments and written whole. The "pictures_per_s"
// counter is the pictures written per second of one core.
#include "export/JpegSnapshots.h"
#include "recorder/DriveRecChannel.h"
#include "recorder/PictureFilterChoice.h"
#include "recorder/RecorderTime.h"
#include "recorder/RecordingOptions.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace trevix;

// The recording, written once for every run of the benchmark; its path, empty on failure.
const std::string& BenchRecording() {
    static const std::string path = [] {
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / "trevix-jpeg-bench";
        std::filesystem::remove_all(root);
        mkcard::CardDesc desc;
        desc.autoLogs = false;
        if (!mkcard::ApplyDescText("event pre=30 post=30 codec=mpeg4 size=720x480 fps=30 "
                                   "channels=1 audio=none\n",
                                   desc)
                 .empty())
            return std::string();
        const mkcard::WrittenCard card = mkcard::WriteCard(desc, root / "card");
        return card.Ok() ? card.recordings[0].Channel(0)->data.string() : std::string();
    }();
    return path;
}

void BM_JpegSpanOneCamera720x480(benchmark::State& state) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "trevix-jpeg-bench";
    CDriveRecChannel channel(0);
    if (BenchRecording().empty() || !channel.AddFile(BenchRecording())) {
        state.SkipWithError("the card could not be written or read");
        return;
    }
    const auto records = channel.m_arrFiles[0].Records();
    const JpegSpan span{ToRecorderMs(records.front().stTime), ToRecorderMs(records.back().stTime),
                        kMaxJpegRate};
    // The decoding of still pictures with the viewer's default settings.
    const RecordingOptions defaults;
    JpegSaveSettings settings;
    settings.options.fill(
        ChoosePictureOptions(defaults.deblock, defaults.deinterlace, 0, kPlayStopped));
    const std::filesystem::path out = root / "out";
    const std::atomic<bool> cancel{false};
    std::size_t pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        CJpegPictureWriter writer(settings);
        state.ResumeTiming();
        const JpegSaveOutcome outcome = ConvertSpan(channel, span, out, writer, cancel);
        if (!outcome.Succeeded()) {
            state.SkipWithError("the conversion failed");
            break;
        }
        pictures += outcome.files.size();
    }
    state.counters["pictures"] =
        static_cast<double>(pictures) / static_cast<double>(state.iterations());
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_JpegSpanOneCamera720x480)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
