// What a printed page shows, without drawing it: the pictures chosen for printing, the page
// count, the paper sizes, the text lines of a picture and of the two log report pages, and the
// boxes every item takes on the logical page (millimetres, origin at the top left). The preview,
// the printer, the PDF writer, the tool and the tests all read the same content.
#pragma once

#include "recorder/FrameDecoder.h"
#include "recorder/FrameInfo.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trevix {

// What is printed: the loaded list kind (picture pages; a log adds its two report pages).
enum class PrintKind { Event = 1, Normal = 2, Memo = 3, Log = 4 };

// One picture to print: its camera, the recording (or memo) it belongs to and its place there.
struct PrintFrameInfo {
    int channel = 0;
    int recording = 0;
    FramePosition at;
    friend bool operator==(const PrintFrameInfo&, const PrintFrameInfo&) = default;
};

// The files of each camera that pictures are chosen from (empty for a camera without any).
using PrintChannelFiles = std::array<std::span<const CInfoVdxFile>, 4>;

// The pictures of a span: camera by camera of cameraMask, each camera's pictures in order; a
// picture is taken when its time lies in [fromMs, toMs] and is not before the next output time,
// which starts at the camera's first picture and moves on by 1000 / picturesPerSecond ms from
// each picture taken.
std::vector<PrintFrameInfo> SelectPrintFrames(const PrintChannelFiles& channels,
                                              unsigned cameraMask, std::int64_t fromMs,
                                              std::int64_t toMs, int picturesPerSecond,
                                              int recording = 0);

// Pages of a print job: one or four pictures a page, and the two report pages of a log.
int PrintPageCount(PrintKind kind, int pictures, int picturesPerPage);

// The logical page of a paper code (the standard paper codes 1 ... 41) in millimetres; A4
// (210 x 297) for A4 and every code without an entry.
QSizeF PaperSizeMm(int paperCode);
inline constexpr QSizeF kA4Mm{210.0, 297.0};

// One line beside a picture or on a report page: a label and its value (UTF-8).
struct PrintLine {
    std::string label;
    std::string value;
};

// The recorder data of one picture that its lines show.
struct PictureFacts {
    std::string recorderId;
    std::string cardId;
    std::string fileName;
    int frameNumber = 0; // from 1
    int frameCount = 0;
    SYSTEMTIME recorderTime;           // with its day of week
    std::optional<SYSTEMTIME> gpsTime; // none without a fix
    float gx = 0.0f, gy = 0.0f, gz = 0.0f;
    GPSINFO gps; // byGpsValid 0: no fix
    int gpsSpeedKmh = 0;
    int carPulseKmh = 0;
    int pulsesPerSecond = 0;
    std::uint8_t carSignals = 0;
    int externalInputs = 0; // how many inputs the recorder model offers (0 or 4)
};

// The eleven lines of a picture, in print order.
std::vector<PrintLine> PictureLines(const PictureFacts& facts);

// The external inputs a recorder model offers: four for the models with input lamps.
int ExternalInputsOfModel(int model);

// What the two report pages of a log show.
struct LogReportFacts {
    SYSTEMTIME logTime; // the log sample shown, local fields with day of week
    SYSTEMTIME printTime;
    std::string comment;
    std::string zoom;                // the graph's zoom as the graph shows it
    std::optional<LogSample> sample; // the shown sample; its fix may be invalid
    QImage graph;                    // the G-sensor graph area as shown on screen
    QImage logView;                  // the log view as shown on screen
    QImage map;                      // the map window as shown on screen; null when not taken
};

// The lines of the first report page (heading, times, comment, graph caption) and of the GPS
// information on the second; the heading of the map under the graph.
std::vector<std::string> ReportHeaderLines(const LogReportFacts& facts);
std::vector<std::string> ReportGpsLines(const LogReportFacts& facts);
std::string ReportMapHeading();

// The footer of a page: "- page / pages -".
std::string PageFooter(int page, int pages);

// Where things go on a logical page of size millimetres.
struct PageGeometry {
    QSizeF size = kA4Mm;
    // The frame line from (10, 20) to (width - 10, height - 20).
    QRectF Frame() const;
    // The footer's box, its text centred 17 units above the bottom edge.
    QRectF Footer() const;
    // The title's box at the top of the frame.
    QRectF Title() const;
    // The box of picture slot `slot` (0 ... perPage - 1) and the box of its lines below it.
    QRectF PictureBox(int slot, int perPage) const;
    QRectF LinesBox(int slot, int perPage) const;
    // The first report page: its text, the graph below it and, when a map is printed, the map's
    // heading and picture below the graph.
    struct ReportGraphBoxes {
        QRectF text;
        QRectF graph;
        std::optional<QRectF> mapHeading;
        std::optional<QRectF> map;
    };
    ReportGraphBoxes ReportGraphPage(bool withMap) const;
    // The second report page: the GPS text and the log view below it.
    QRectF ReportGpsBox() const;
    QRectF ReportLogViewBox() const;
};

// What one page holds, in the order it is drawn.
struct PageContent {
    enum class Kind { Pictures, ReportGraph, ReportGps };
    Kind kind = Kind::Pictures;
    int page = 1; // from 1
    int pages = 1;
    int perPage = 1;
    std::string title;
    // Picture pages: the pictures of this page with their lines (no-picture image when a
    // picture could not be decoded).
    struct Picture {
        QImage image;
        std::vector<PrintLine> lines;
    };
    std::vector<Picture> pictures;
    // Report pages: their lines and their picture (graph or log view); the first page adds the
    // map with its heading when one was taken.
    std::vector<std::string> reportLines;
    QImage reportPicture;
    QImage reportMap;
    std::string reportMapHeading;
};

} // namespace trevix
