// The printed pages: the job (pictures, pictures a page, title, report facts) put together page
// by page, and the one drawing routine that the preview, the printer and the PDF writer use. A
// page decodes only its own pictures, so a long job holds one page's pictures at a time.
#pragma once

#include "export/JpegSnapshots.h"
#include "export/PrintLayout.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace trevix {

// A decoded picture to print and the data printed beside it.
struct PrintPicture {
    QImage image; // null when the picture could not be read or decoded
    PictureFacts facts;
};

// Where the pictures of a job come from.
class IPrintPictures {
public:
    virtual ~IPrintPictures() = default;
    virtual PrintPicture Picture(const PrintFrameInfo& frame) = 0;
};

// What the recorder card adds to the pictures' data.
struct PrintCardFacts {
    int carPulseType = -1; // the card's car-pulse setting
    int model = 21;        // CurrentModel, for the external inputs
    int mapType = 0;       // MapType, for the plausibility of a memo picture's position
};

// The pictures of a recording's channels (or of a log's preview camera): each channel's files,
// decoded as still pictures; a hidden picture prints as the hidden-picture image. logSamples,
// when given, supply the GPS time of a picture's second.
class CRecordingPrintPictures final : public IPrintPictures {
public:
    CRecordingPrintPictures(PrintChannelFiles channels, JpegSaveSettings settings,
                            PrintCardFacts card, std::span<const LogSample> logSamples = {});
    PrintPicture Picture(const PrintFrameInfo& frame) override;

private:
    PrintChannelFiles channels_;
    JpegSaveSettings settings_;
    PrintCardFacts card_;
    std::span<const LogSample> logSamples_;
    CFrameDecoder decoder_;
};

// What the card's logs tell of one second: the identifiers of the log that holds its sample
// and, when that sample has a fix, its GPS time. Empty when no log holds the second.
struct CardLogSecond {
    std::string recorderId;
    std::string cardId;
    std::optional<SYSTEMTIME> gpsTime;
};
CardLogSecond CardLogAt(std::string_view root, std::int64_t ms);

// The memo pictures of memo sound files: PrintFrameInfo::recording is the memo's index. A
// picture's data come from the frame header it carries; the logs of the card at cardRoot add
// the recorder identifiers and the GPS time of the memo's second.
class CMemoPrintPictures final : public IPrintPictures {
public:
    explicit CMemoPrintPictures(std::vector<std::string> memoAudioPaths, PrintCardFacts card = {},
                                std::string cardRoot = {})
        : memos_(std::move(memoAudioPaths)), card_(card), cardRoot_(std::move(cardRoot)) {}
    PrintPicture Picture(const PrintFrameInfo& frame) override;
    // The pictures the memos have of the cameras of cameraMask, memo by memo.
    std::vector<PrintFrameInfo> Frames(unsigned cameraMask) const;

private:
    // The card's logs at the second of ms, read once for all the pictures of that second.
    const CardLogSecond& LogSecond(std::int64_t ms);

    std::vector<std::string> memos_;
    PrintCardFacts card_;
    std::string cardRoot_;
    std::map<std::int64_t, CardLogSecond> logSeconds_;
};

// The facts of a picture record of files (no GPS time; the frame line data).
PictureFacts FactsOfRecord(std::span<const CInfoVdxFile> files, FramePosition at,
                           const PrintCardFacts& card);

// The log samples of the card at root from fromMs to toMs (recorder milliseconds) in time order,
// from the log files that start within a day before toMs: the GPS times of a recording's
// pictures, whose records carry none.
std::vector<LogSample> CardLogSamples(std::string_view root, std::int64_t fromMs,
                                      std::int64_t toMs);

// A print job: what it prints and how the pages are set.
struct PrintJob {
    PrintKind kind = PrintKind::Event;
    std::vector<PrintFrameInfo> frames;
    int perPage = 1;
    QSizeF pageMm = kA4Mm;
    std::string title;
    LogReportFacts report;  // print kind Log only
    std::string recorderId; // for the PDF's metadata
};

// The pages of a job, put together one at a time.
class CPrintDocument {
public:
    CPrintDocument(PrintJob job, IPrintPictures& pictures, QImage noPicture = {})
        : job_(std::move(job)), pictures_(pictures), noPicture_(std::move(noPicture)) {}

    PrintJob& Job() { return job_; }
    const PrintJob& Job() const { return job_; }
    int PageCount() const;
    // Page page (1 ... PageCount()) with its pictures decoded. A log's report pages come first.
    PageContent Page(int page);

private:
    PrintJob job_;
    IPrintPictures& pictures_;
    QImage noPicture_;
};

// Draws pages on any painter: a printer, a PDF writer or a preview image.
class CPrintPage {
public:
    // Draws content onto the painter's area target (device units), the logical page of size
    // millimetres mapped onto it (stretched both ways).
    static void Draw(QPainter& painter, const QRectF& target, const QSizeF& pageMm,
                     const PageContent& content);
    // The page drawn into an image of width pixels (height by the page's proportions).
    static QImage Render(const PageContent& content, const QSizeF& pageMm, int width);
};

// The picture drawn in place of one that cannot be decoded: grey with a crossed frame.
QImage NoPictureImage();

// Writes every page of document as a PDF file at path (a temporary file renamed when whole),
// with the job's title and recorder id in its metadata. The number of pages written, nothing
// when the file could not be written.
std::optional<int> WritePrintPdf(CPrintDocument& document, const std::filesystem::path& path,
                                 const QString& creator = QStringLiteral("Trevix"));

// Draws every page of document on a paged device (a printer or a PDF writer), starting a new
// page between them. False when a new page cannot be started.
bool PrintPages(CPrintDocument& document, QPainter& painter, QPagedPaintDevice& device);

} // namespace trevix
