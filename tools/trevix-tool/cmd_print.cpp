// trevix-tool print ROOT PATH --kind event|normal|memo|log --pdf FILE [--per-page 1|4] [--from
// TIME --to TIME --rate N] [--channels 1,2,3,4] [--title T] [--comment C]: writes the pages the
// viewer's print preview shows as a PDF file: the pictures of a span of the recording at PATH
// (the whole recording without --from and --to), of the memo whose sound is PATH, or of the log
// at PATH's preview video with the log's two report pages. Prints the number of pages.
#include "app/ViewerConfig.h"
#include "catalogue/MgrDBSearch.h"
#include "export/PrintPage.h"
#include "recorder/CardLayout.h"
#include "recorder/InfoLogFile.h"
#include "recorder/LogPreviewInfo.h"
#include "telemetry/GSensorSamples.h"
#include "telemetry/ui/GSensorGraphPainter.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/RecordOutput.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace trevix::tool {
namespace {

constexpr const char* kUsage =
    "usage: trevix-tool print ROOT PATH --kind event|normal|memo|log --pdf FILE [--per-page 1|4] "
    "[--from TIME --to TIME --rate N] [--channels 1,2,3,4] [--title T] [--comment C]\n"
    "  TIME is recorder milliseconds or +SECONDS after the start; N 1 ... 30\n";

// Prints the usage and returns 2. It is used for option errors both before and after the recording
// or log is loaded.
int Usage() {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}

// The graph of the log's samples as the G-sensor window draws it at its default zoom.
QImage LogGraph(std::span<const GSensorSample> samples) {
    GraphPicture picture;
    picture.samples = samples;
    picture.logMarks = false;
    // A default GraphScale gives the default zoom that the report's zoom text names; the graph is
    // drawn 640 by 180.
    const GraphScale scale;
    picture.geometry = GraphGeometry::Of(scale, 640, 180);
    // The time axis spans the samples across the geometry's width.
    picture.axis = TimeAxis::Of(samples, picture.geometry.width, true);
    QImage image;
    PaintGraph(image, picture);
    return image;
}

// Writes the document as PDF and prints the page count. A failed write returns 1 and prints no
// JSON.
int Finish(CPrintDocument& document, const std::string& pdf) {
    const std::optional<int> pages = WritePrintPdf(document, pdf);
    if (!pages) {
        std::fprintf(stderr, "trevix-tool print: %s could not be written\n", pdf.c_str());
        return 1;
    }
    JsonWriter json;
    json.BeginObject().Field("pages", *pages).EndObject();
    std::printf("%s\n", json.Text().c_str());
    return 0;
}

// Gathers what the pages show about the card. The car pulse type comes from the card's channel
// settings under ROOT. The model and map type come from the viewer settings, read relative to the
// current directory. An error getting the current directory is ignored and leaves that directory
// empty.
PrintCardFacts CardFacts(const std::string& root) {
    PrintCardFacts card;
    card.carPulseType = ReadCardChannelSettings(RecorderRoot(root)).carPulseType;
    std::error_code error;
    UserFolders folders;
    folders.workingDirectory = std::filesystem::current_path(error);
    ViewerConfig config(folders);
    config.ReadAll();
    card.model = config.ReadCurrentModel();
    card.mapType = config.MapType();
    return card;
}

int RunPrint(std::span<const std::string> args) {
    const std::vector<std::string> words =
        Positionals(args, {"--kind", "--pdf", "--per-page", "--from", "--to", "--rate",
                           "--channels", "--title", "--comment"});
    const std::string kind = OptionValue(args, "--kind", "event");
    const std::string pdf = OptionValue(args, "--pdf");
    const std::optional<unsigned> cameras =
        ParseChannels(OptionValue(args, "--channels", "1,2,3,4"));
    const std::optional<double> rate = NumberOption(args, "--rate", 1);
    const std::optional<double> perPage = NumberOption(args, "--per-page", 1);
    // The rate must be whole in 1 ... kMaxJpegRate, and the per-page count exactly 1 or 4. The
    // span options are checked only after loading, because TIME can be relative to the start.
    if (words.size() != 2 || pdf.empty() || !cameras || !rate || *rate < 1 ||
        *rate > kMaxJpegRate || std::floor(*rate) != *rate || !perPage ||
        (*perPage != 1 && *perPage != 4) ||
        (kind != "event" && kind != "normal" && kind != "memo" && kind != "log"))
        return Usage();

    PrintJob job;
    job.perPage = static_cast<int>(*perPage);
    job.title = OptionValue(args, "--title");
    // Read before the kind branches, so the memo, log and recording paths share the same card
    // facts.
    const PrintCardFacts card = CardFacts(words[0]);

    if (kind == "memo") {
        job.kind = PrintKind::Memo;
        // Memo pictures come from the memo sound file alone; the span and rate options have no
        // effect here.
        CMemoPrintPictures pictures({words[1]}, card, RecorderRoot(words[0]));
        job.frames = pictures.Frames(*cameras);
        CPrintDocument document(std::move(job), pictures);
        return Finish(document, pdf);
    }

    if (kind == "log") {
        CInfoLogFile log;
        // A log without samples is refused too, because the default span and the shown sample need
        // a first and a last sample.
        if (log.Load(words[1]) != 1 || log.m_nSampleCount <= 0) {
            std::fprintf(stderr, "trevix-tool print: %s cannot be loaded\n", words[1].c_str());
            return 1;
        }
        const std::span<const LogSample> samples(log.GetSample(0),
                                                 static_cast<std::size_t>(log.m_nSampleCount));
        // The log's own first and last sample times are the default span.
        const std::optional<TimeSpan> span =
            SpanOptions(args, samples.front().llTime, samples.back().llTime);
        if (!span)
            return Usage();
        // One preview video for each chosen camera.
        std::vector<std::unique_ptr<CLogPreviewInfo>> previews;
        PrintChannelFiles files;
        // Each chosen camera gets its own preview, loaded from the card and waited for, so all
        // files are known before frames are chosen. The previews stay alive in the vector until
        // the function returns.
        for (int channel = 0; channel < 4; ++channel) {
            if (!HasCamera(*cameras, channel))
                continue;
            auto preview = std::make_unique<CLogPreviewInfo>(channel, std::chrono::milliseconds(0));
            CBasicLoadProgress progress;
            preview->StartLoad(&progress, RecorderRoot(words[0]), kLogPreviewKinds, {}, {});
            preview->WaitForLoad();
            files[static_cast<std::size_t>(channel)] = preview->m_arrFiles;
            previews.push_back(std::move(preview));
        }
        job.kind = PrintKind::Log;
        job.frames =
            SelectPrintFrames(files, *cameras, span->fromMs, span->toMs, static_cast<int>(*rate));
        // The report shows the first sample of the span.
        const auto shown = std::find_if(samples.begin(), samples.end(), [&](const LogSample& s) {
            return s.llTime >= span->fromMs;
        });
        // If no sample lies at or after the span's start, the log's first sample is shown instead.
        const LogSample& sample = shown != samples.end() ? *shown : samples.front();
        job.report.sample = sample;
        job.report.logTime = FromRecorderMs(sample.llTime);
        job.report.printTime = FromRecorderMs(NowRecorderMs());
        job.report.comment = OptionValue(args, "--comment");
        // The zoom text names the same default scale that LogGraph draws at.
        job.report.zoom = "+-" + std::to_string(GraphScale::kDefaultScale) + " g";
        // The graph is built from this one log's samples only.
        std::vector<GSensorSample> graph = LogListSamples(std::span(&log, 1));
        job.report.graph = LogGraph(graph);
        CRecordingPrintPictures pictures(files, StillSettings(), card, samples);
        // The recorder id comes from the file of the first chosen frame; with no frames, the job
        // keeps its default id.
        if (!job.frames.empty())
            job.recorderId = FactsOfRecord(files[static_cast<std::size_t>(job.frames[0].channel)],
                                           job.frames[0].at, card)
                                 .recorderId;
        CPrintDocument document(std::move(job), pictures);
        return Finish(document, pdf);
    }

    CDriveRecInfo recording;
    const bool event = kind == "event";
    if (!LoadRecordingNow(recording, words[1], event,
                          event ? std::vector<std::string>{}
                                : NormalListOfChannel(RecorderRoot(words[0]), words[1]))) {
        std::fprintf(stderr, "trevix-tool print: %s cannot be loaded\n", words[1].c_str());
        return 1;
    }
    // Without --from and --to, the span is the whole recording.
    const std::optional<TimeSpan> span = SpanOptions(args, recording.BeginMs(), recording.EndMs());
    if (!span)
        return Usage();
    PrintChannelFiles files;
    // Only channel numbers 0 ... 3 fill the four slots; a channel with any other number is left
    // off the pages.
    for (const CDriveRecChannel& channel : recording.Channels())
        if (channel.m_nChannel >= 0 && channel.m_nChannel < 4)
            files[static_cast<std::size_t>(channel.m_nChannel)] = channel.m_arrFiles;
    job.kind = event ? PrintKind::Event : PrintKind::Normal;
    job.frames =
        SelectPrintFrames(files, *cameras, span->fromMs, span->toMs, static_cast<int>(*rate));
    if (!job.frames.empty())
        job.recorderId = FactsOfRecord(files[static_cast<std::size_t>(job.frames[0].channel)],
                                       job.frames[0].at, card)
                             .recorderId;
    // The GPS times of the pictures come from the card's logs.
    const std::vector<LogSample> samples =
        CardLogSamples(RecorderRoot(words[0]), span->fromMs, span->toMs);
    // The pictures are built from the files of the chosen channels and the log samples of the
    // span.
    CRecordingPrintPictures pictures(files, StillSettings(), card, samples);
    CPrintDocument document(std::move(job), pictures);
    return Finish(document, pdf);
}

const CommandRegistration registration(
    "print",
    "print ROOT PATH --kind event|normal|memo|log --pdf FILE [--per-page 1|4] [--from TIME --to "
    "TIME --rate N] [--channels 1,2,3,4] [--title T] [--comment C]   (the printed pages as PDF)",
    RunPrint, CommandNeeds::TextDrawing);

} // namespace
} // namespace trevix::tool
