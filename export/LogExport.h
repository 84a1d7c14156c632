// The export of the loaded log list into one file (KML, GPX or CSV): walks the log files in list
// order, reports progress, stops before the next file when cancelled, and writes through a
// temporary file that is renamed onto the target only when whole.
#pragma once

#include "export/EventMarks.h"
#include "export/KmlText.h"
#include "recorder/InfoLogFile.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace trevix {

enum class LogExportFormat { Kml, Gpx, Csv };

// ".kml", ".gpx", ".csv".
std::string_view ExportExtension(LogExportFormat format);
// "kml", "gpx" or "csv" (any case); empty for anything else.
std::optional<LogExportFormat> ParseExportFormat(std::string_view text);

// What the export tells the one who waits for it. Every call comes from the exporting thread.
class ILogExportProgress {
public:
    virtual ~ILogExportProgress() = default;
    // Log file number (from 1) of count starts; it holds sampleCount samples.
    virtual void FileStarted(int number, int count, int sampleCount) = 0;
    // Samples of the current file done so far.
    virtual void SamplesDone(int done) = 0;
    // Read before each log file and once after the last.
    virtual bool CancelRequested() const = 0;
};

// The completion codes of the export's done message (1983).
enum class LogExportResult { Failed = 1, Cancelled = 2, Done = 3 };

struct LogExportOutcome {
    LogExportResult result = LogExportResult::Failed;
    int points = 0;      // KML placemarks, GPX track points, CSV rows
    int routePoints = 0; // points of the KML route line, GPX track points, CSV rows with a fix
    int error = 0;       // errno of a failed write (ENOSPC for a full disk)
};

struct LogExportRequest {
    std::span<const CInfoLogFile> logs;
    std::span<const EventMarkEntry> marks; // the log list's G-sensor graph entries
    LogExportFormat format = LogExportFormat::Kml;
    KmlChoices kml;
    std::filesystem::path target;
};

// The document's start: the time of the first sample with a usable fix in whole seconds, else
// the start time in the first log file's title, else 0.
std::int64_t ExportStartSeconds(std::span<const CInfoLogFile> logs);

// Writes the file; progress may be null. On failure or cancel nothing is left at the target
// (a file that was there before stays as it was).
LogExportOutcome ExportLogFiles(const LogExportRequest& request, ILogExportProgress* progress);

} // namespace trevix
