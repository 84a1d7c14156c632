/*
 * Writes the loaded log list into one KML, GPX or CSV file. ExportLogFiles opens the output file,
 * wraps it in a CTextSink, and passes control to the writer for the chosen format. Each writer
 * goes through WalkFiles, which checks for cancel before each file, reports progress, and flushes
 * the sink once about a mebibyte has built up. When the walk is whole and not cancelled, the rest
 * of the text is flushed and the file committed; otherwise the file is discarded. The outcome
 * counts points and route points as each format defines them, and holds the file's error on
 * failure.
 */
#include "export/LogExport.h"

#include "export/CsvText.h"
#include "export/GpxText.h"
#include "platform/OutputFile.h"
#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"
#include "recorder/Vocabulary.h"

#include <algorithm>
#include <cstdlib>

namespace trevix {
namespace {

// The text is handed to the file in pieces of about this size, so that a long log list never
// holds its whole file in memory (the KML route stays whole until its folder is written).
constexpr std::size_t kFlushBytes = 1 << 20;

// The count is the smaller of the stored samples and m_nSampleCount, with a negative count read as
// 0. For example, 500 stored with a count of 520 gives 500, so no read goes past the vector.
std::span<const LogSample> Samples(const CInfoLogFile& log) {
    const std::size_t count =
        std::min(log.m_pSamples.size(), static_cast<std::size_t>(std::max(log.m_nSampleCount, 0)));
    return {log.m_pSamples.data(), count};
}

std::string TitleOf(const CInfoLogFile& log) {
    return std::string(TitleOfPath(log.m_strPath));
}

// Collects the text and hands it to the file in pieces.
class CTextSink {
public:
    // Reserving a little over the threshold leaves room for the text a sample adds past the
    // threshold before FlushIfFull sends it on.
    explicit CTextSink(COutputFile& file) : file_(file) { text_.reserve(kFlushBytes + 4096); }
    std::string& Text() { return text_; }
    void FlushIfFull() {
        if (text_.size() >= kFlushBytes)
            Flush();
    }
    // The text is cleared whether or not the write succeeded.
    bool Flush() {
        const bool ok = file_.Write(text_);
        text_.clear();
        return ok;
    }

private:
    COutputFile& file_;
    std::string text_;
};

// The sample with a usable fix nearest to second, within a minute; null when none.
const LogSample* NearestFix(std::span<const CInfoLogFile> logs, std::int64_t second) {
    // Starting at 61 lets only distances of 60 seconds or less count. Because the test is strict,
    // a tie keeps the earlier sample in list order. For example, for second 100, fixes at 95 s and
    // 105 s both lie 5 s away, and the one at 95 s is kept. The pointer points into the log's
    // samples.
    const LogSample* best = nullptr;
    std::int64_t bestDistance = 61;
    for (const CInfoLogFile& log : logs)
        for (const LogSample& sample : Samples(log)) {
            // llTime is in milliseconds; dividing by 1000 truncates it to whole seconds.
            const std::int64_t distance = std::llabs(sample.llTime / 1000 - second);
            if (distance < bestDistance && HasUsableFix(sample)) {
                best = &sample;
                bestDistance = distance;
            }
        }
    return best;
}

// Walks the files in order with the progress calls; false when cancelled before a file.
template <typename PerSample, typename PerFile>
bool WalkFiles(std::span<const CInfoLogFile> logs, ILogExportProgress* progress,
               PerFile&& beforeFile, PerSample&& perSample, CTextSink& sink) {
    const int count = static_cast<int>(logs.size());
    for (int i = 0; i < count; ++i) {
        // Cancel is checked only here, so a file that has started is walked to its last sample.
        if (progress != nullptr && progress->CancelRequested())
            return false;
        const CInfoLogFile& log = logs[static_cast<std::size_t>(i)];
        const std::span<const LogSample> samples = Samples(log);
        if (progress != nullptr)
            progress->FileStarted(i + 1, count, static_cast<int>(samples.size()));
        // beforeFile runs even for a file with no samples, so a GPX segment or a CSV title is
        // still set up for it.
        beforeFile(log);
        int done = 0;
        for (const LogSample& sample : samples) {
            perSample(sample);
            sink.FlushIfFull();
            if (progress != nullptr)
                progress->SamplesDone(++done);
        }
    }
    return true;
}

bool WriteKml(const LogExportRequest& request, ILogExportProgress* progress, CTextSink& sink,
              LogExportOutcome& outcome) {
    const KmlChoices& choices = request.kml;
    TRACE("%d, %d, %d", choices.interval, choices.width, choices.opacity);
    const CKmlWriter writer(choices);
    const CEventMarkLookup marks(request.marks);
    writer.AppendHead(sink.Text(), ExportStartSeconds(request.logs));
    std::string route;
    // last holds the llTime of the last placemark. beforeFile sets it back to 0 for each file.
    std::int64_t last = 0;
    // For example, with interval 10 the spacing is 10000 ms. Fixes at 1000, 5000, 11000 and 12000
    // ms then give placemarks at 1000 and 11000.
    const std::int64_t spacing = static_cast<std::int64_t>(choices.interval) * 1000;
    const bool walked = WalkFiles(
        request.logs, progress, [&](const CInfoLogFile&) { last = 0; },
        [&](const LogSample& sample) {
            if (!HasUsableFix(sample))
                return;
            // The first fix of every file gives a placemark (last starts at 0 for each file).
            if (choices.points && (last == 0 || sample.llTime - last >= spacing)) {
                last = sample.llTime;
                writer.AppendPlacemark(sink.Text(), sample, marks.MarkedAt(sample.llTime / 1000));
                ++outcome.points;
            }
            // The route takes every usable fix, whatever the placemark spacing.
            if (choices.route) {
                CKmlWriter::AppendRoutePoint(route, sample);
                ++outcome.routePoints;
            }
        },
        sink);
    // After a cancel no tail is written, and ExportLogFiles discards the file.
    if (!walked)
        return false;
    writer.AppendTail(sink.Text(), route);
    return true;
}

bool WriteGpx(const LogExportRequest& request, ILogExportProgress* progress, CTextSink& sink,
              LogExportOutcome& outcome) {
    const std::int64_t t0 = ExportStartSeconds(request.logs);
    // The name comes from the first log's title; an empty list gives an empty name.
    const std::string name =
        request.logs.empty() ? std::string() : ExportFileTitle(TitleOf(request.logs.front()));
    CGpxWriter::AppendHead(sink.Text(), name, t0 * 1000);
    // Waypoints come before the track. Each event start gets the nearest fix within a minute, and
    // an event with none is left out. The waypoint's time is the event's second, not the sample's,
    // and an event code with no name is written as "Event".
    for (const CEventMarkLookup::EventStart& event : CEventMarkLookup(request.marks).EventStarts())
        if (const LogSample* at = NearestFix(request.logs, event.second)) {
            std::string eventName = EventName(event.eventCode);
            CGpxWriter::AppendWaypoint(sink.Text(), *at, event.second * 1000,
                                       eventName.empty() ? "Event" : eventName);
        }
    CGpxWriter::AppendTrackStart(sink.Text(), name);
    // Each log file gets its own track segment. Opening a new one first closes the one before it,
    // and the last one is closed after the walk.
    bool segmentOpen = false;
    const bool walked = WalkFiles(
        request.logs, progress,
        [&](const CInfoLogFile&) {
            if (segmentOpen)
                CGpxWriter::AppendSegmentEnd(sink.Text());
            CGpxWriter::AppendSegmentStart(sink.Text());
            segmentOpen = true;
        },
        [&](const LogSample& sample) {
            if (!HasUsableFix(sample))
                return;
            CGpxWriter::AppendTrackPoint(sink.Text(), sample);
            ++outcome.points;
            // For GPX, points and routePoints are always equal.
            ++outcome.routePoints;
        },
        sink);
    if (!walked)
        return false;
    if (segmentOpen)
        CGpxWriter::AppendSegmentEnd(sink.Text());
    CGpxWriter::AppendTail(sink.Text(), true);
    return true;
}

bool WriteCsv(const LogExportRequest& request, ILogExportProgress* progress, CTextSink& sink,
              LogExportOutcome& outcome) {
    // Every sample becomes a row, fix or not; routePoints counts only the rows with a usable fix.
    // beforeFile sets the title column for each file.
    CCsvWriter::AppendHeader(sink.Text());
    std::string title;
    return WalkFiles(
        request.logs, progress, [&](const CInfoLogFile& log) { title = TitleOf(log); },
        [&](const LogSample& sample) {
            CCsvWriter::AppendRow(sink.Text(), title, sample);
            ++outcome.points;
            if (HasUsableFix(sample))
                ++outcome.routePoints;
        },
        sink);
}

} // namespace

// Kml breaks out of the switch to the final return, so a value outside the enum also gives ".kml".
std::string_view ExportExtension(LogExportFormat format) {
    switch (format) {
    case LogExportFormat::Gpx:
        return ".gpx";
    case LogExportFormat::Csv:
        return ".csv";
    case LogExportFormat::Kml:
        break;
    }
    return ".kml";
}

std::optional<LogExportFormat> ParseExportFormat(std::string_view text) {
    // Each character is cast to unsigned char before tolower, so bytes above 127 do not reach it
    // as negative values. For example, "KML" is accepted and "kmz" gives nullopt.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "kml")
        return LogExportFormat::Kml;
    if (lower == "gpx")
        return LogExportFormat::Gpx;
    if (lower == "csv")
        return LogExportFormat::Csv;
    return std::nullopt;
}

// The first usable fix in list order is taken, not the earliest time. The title is used only when
// no file holds a usable fix.
std::int64_t ExportStartSeconds(std::span<const CInfoLogFile> logs) {
    for (const CInfoLogFile& log : logs)
        for (const LogSample& sample : Samples(log))
            if (HasUsableFix(sample))
                return sample.llTime / 1000;
    if (logs.empty())
        return 0;
    return TitleTimeToSeconds(TitleOf(logs.front())).value_or(0);
}

LogExportOutcome ExportLogFiles(const LogExportRequest& request, ILogExportProgress* progress) {
    LogExportOutcome outcome;
    COutputFile file;
    // When the file cannot be opened, the result stays at its default, Failed, and the file's
    // error is handed back.
    if (!file.Open(request.target)) {
        outcome.error = file.Error();
        return outcome;
    }
    CTextSink sink(file);
    bool whole = false;
    switch (request.format) {
    case LogExportFormat::Kml:
        whole = WriteKml(request, progress, sink, outcome);
        break;
    case LogExportFormat::Gpx:
        whole = WriteGpx(request, progress, sink, outcome);
        break;
    case LogExportFormat::Csv:
        whole = WriteCsv(request, progress, sink, outcome);
        break;
    }
    // A cancel that came during the last file still removes the file.
    if (!whole || (progress != nullptr && progress->CancelRequested())) {
        file.Discard();
        outcome.result = LogExportResult::Cancelled;
        return outcome;
    }
    // Commit is not tried when the last flush fails, so the target is left as it was.
    if (!sink.Flush() || !file.Commit()) {
        outcome.error = file.Error();
        outcome.result = LogExportResult::Failed;
        return outcome;
    }
    outcome.result = LogExportResult::Done;
    return outcome;
}

} // namespace trevix
