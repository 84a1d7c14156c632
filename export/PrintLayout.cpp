/*
 * Builds the text and page geometry for printing pictures and log reports. SelectPrintFrames thins
 * each camera's records to a picture rate, and PrintPageCount follows from pictures per page. The
 * line builders turn picture and log facts into strings, with labels looked up by key with an
 * English default and dashes in place of GPS values without a fix. PageGeometry works in
 * millimetres from the page's top-left corner: a frame inset from the edges, a title strip, and a
 * content area that holds one slot, four quarter slots, or the boxes of the report pages.
 */
#include "export/PrintLayout.h"

#include "app/Lang.h"
#include "recorder/Vocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace trevix {

namespace {

constexpr const char* kDegree = "\u00B0";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte buffer; longer output is cut at 511 characters.
std::string Format(const char* format, ...) {
    std::array<char, 512> buffer{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    return buffer.data();
}

// Looks a label up in the GUI section by key, with the English text as the default.
std::string Gui(std::string_view key, std::string_view englishDefault) {
    return Lang("GUI", key, englishDefault);
}

// ": 2024.05.17(Fri)  09:30:00" of a picture's clock.
std::string PictureClock(const SYSTEMTIME& time) {
    return Format(": %d.%.2d.%.2d(%s)  %.2d:%.2d:%.2d", time.wYear, time.wMonth, time.wDay,
                  DayName(time.wDayOfWeek).c_str(), time.wHour, time.wMinute, time.wSecond);
}

// Whole degrees, minutes and seconds of a decimal position.
struct Dms {
    int degrees = 0;
    int minutes = 0;
    double seconds = 0.0;
};
Dms SplitDecimal(double value) {
    // The sign is dropped, because callers print a hemisphere letter. Non-finite values become 0,
    // and magnitudes above 360 are capped.
    const double magnitude = std::isfinite(value) ? std::min(std::fabs(value), 360.0) : 0.0;
    Dms dms;
    dms.degrees = static_cast<int>(magnitude);
    const double minutes = (magnitude - dms.degrees) * 60.0;
    dms.minutes = static_cast<int>(minutes);
    dms.seconds = (minutes - dms.minutes) * 60.0;
    return dms;
}

// Keeps nan and inf out of printed numbers by printing 0 instead.
float Finite(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

// For each enabled camera, picks records at least one step apart within fromMs..toMs. The result
// lists entries camera by camera, each holding channel, recording and file/record indices.
std::vector<PrintFrameInfo> SelectPrintFrames(const PrintChannelFiles& channels,
                                              unsigned cameraMask, std::int64_t fromMs,
                                              std::int64_t toMs, int picturesPerSecond,
                                              int recording) {
    // 1000 / pps in whole milliseconds: 3 per second gives 333. Rates above 1000 are clamped, and
    // the floor of 1 keeps the step from being 0.
    const std::int64_t step = std::max(1000 / std::clamp(picturesPerSecond, 1, 1000), 1);
    std::vector<PrintFrameInfo> frames;
    // Only channels 0 to 3 are read; bit n of cameraMask enables channel n.
    for (int channel = 0; channel < 4; ++channel) {
        if ((cameraMask & (1u << channel)) == 0)
            continue;
        const std::span<const CInfoVdxFile> files = channels[static_cast<std::size_t>(channel)];
        std::optional<std::int64_t> nextOutput;
        bool ended = false;
        for (int file = 0; file < static_cast<int>(files.size()) && !ended; ++file) {
            const CInfoVdxFile& info = files[static_cast<std::size_t>(file)];
            const int count = RecordCount(info);
            for (int frame = 0; frame < count; ++frame) {
                const std::int64_t time =
                    ToRecorderMs(info.m_pFrames[static_cast<std::size_t>(frame)].stTime);
                // Spacing starts from the channel's first record. After that, nextOutput advances
                // only from records actually taken.
                if (!nextOutput)
                    nextOutput = time;
                // Records are treated as in time order: the first one after toMs ends the whole
                // channel, later files included.
                if (time > toMs) {
                    ended = true;
                    break;
                }
                if (time >= fromMs && time >= *nextOutput) {
                    frames.push_back({channel, recording, {file, frame}});
                    // With step 250 and records every 100 ms from 0, the records at 0, 300 and 600
                    // are taken.
                    nextOutput = time + step;
                }
            }
        }
    }
    return frames;
}

// Log prints add two pages. Example: 9 pictures at 4 per page take 3 pages, or 5 for a Log.
int PrintPageCount(PrintKind kind, int pictures, int picturesPerPage) {
    const int count = std::max(pictures, 0);
    const int picturePages = picturesPerPage == 4 ? (count + 3) / 4 : count;
    return kind == PrintKind::Log ? picturePages + 2 : picturePages;
}

QSizeF PaperSizeMm(int paperCode) {
    // Nominal sizes of the standard paper codes, portrait, whole millimetres.
    static constexpr std::array<std::array<int, 2>, 42> kSizes = {{
        {210, 297}, {215, 279}, {215, 279}, {279, 431}, {431, 279}, {215, 355},  {139, 215},
        {184, 266}, {297, 420}, {210, 297}, {210, 297}, {148, 210}, {250, 354},  {182, 257},
        {215, 330}, {215, 275}, {254, 355}, {279, 431}, {215, 279}, {98, 225},   {104, 241},
        {114, 263}, {114, 279}, {127, 292}, {431, 558}, {558, 863}, {863, 1117}, {110, 220},
        {162, 229}, {324, 458}, {229, 324}, {114, 162}, {114, 229}, {250, 353},  {176, 250},
        {176, 125}, {110, 230}, {98, 190},  {92, 165},  {377, 279}, {215, 305},  {215, 330},
    }};
    // Codes 1 to 41 index the table; any other code falls back to kA4Mm.
    if (paperCode < 1 || paperCode >= static_cast<int>(kSizes.size()))
        return kA4Mm;
    const auto& size = kSizes[static_cast<std::size_t>(paperCode)];
    return {static_cast<double>(size[0]), static_cast<double>(size[1])};
}

// Models 23 and 24 get four external inputs and every other model none. PictureLines lists at most
// this many inputs.
int ExternalInputsOfModel(int model) {
    return model == 23 || model == 24 ? 4 : 0;
}

std::vector<PrintLine> PictureLines(const PictureFacts& f) {
    // Without a GPS fix, the coordinates and the GPS speed print as dashes.
    const bool fix = f.gps.byGpsValid != 0;
    std::vector<PrintLine> lines;
    lines.push_back({Gui("DRID", "Recorder ID"), ": " + f.recorderId});
    lines.push_back({Gui("SDID", "SD Card ID"), ": " + f.cardId});
    lines.push_back({Gui("FileName", "File Name"), ": " + f.fileName});
    lines.push_back({Gui("FrameNo", "Frame No."), Format(": %d/%d", f.frameNumber, f.frameCount)});
    lines.push_back({Gui("FrameTime", "Rec Time (Recorder)"), PictureClock(f.recorderTime)});
    lines.push_back({Gui("GPSTime", "Rec Time (GPS)"),
                     f.gpsTime ? PictureClock(*f.gpsTime) : ":  ----.--.--( )  --:--:--"});
    lines.push_back({Gui("Acceleration", "Acceleration"),
                     Format(": X %.2f , Y %.2f , Z %.2f", static_cast<double>(Finite(f.gx)),
                            static_cast<double>(Finite(f.gy)), static_cast<double>(Finite(f.gz)))});
    // Degrees and minutes are zero-padded and seconds use %05.2f, so 5 degrees, 3 minutes and 7.5
    // seconds print as 05°03' 07.50.
    const std::string latitude =
        fix ? Format("%.2d%s%.2d' %05.2f%c", f.gps.wLatDeg, kDegree, f.gps.wLatMin,
                     static_cast<double>(Finite(f.gps.fLatSec)), f.gps.chLatHemi)
            : Format("--%s--' --.--", kDegree);
    const std::string longitude =
        fix ? Format("%.3d%s%.2d' %05.2f%c", f.gps.wLonDeg, kDegree, f.gps.wLonMin,
                     static_cast<double>(Finite(f.gps.fLonSec)), f.gps.chLonHemi)
            : Format("---%s--' --.--", kDegree);
    lines.push_back({Gui("GPSCoord", "GPS Coordinate"), ": WGS84  " + latitude + "  " + longitude});
    lines.push_back({Gui("Speed", "Speed"), fix ? Format(": %d km/h", f.gpsSpeedKmh) : ": - km/h"});
    lines.push_back({Gui("CarPulse", "Car Pulse"),
                     Format(": %d km/h [%d %s/%s]", f.carPulseKmh, f.pulsesPerSecond,
                            Gui("Pulse", "pulse").c_str(), Gui("Second", "sec").c_str())});

    std::vector<std::string> active;
    // Example: signals 0x2D with four inputs give ": Brake, Emergency Light, External Input 2".
    // 0x01 is a brake bit, 0x0C is both turn bits, and 0x20 is input 2.
    if ((f.carSignals & 0x03) != 0)
        active.push_back(Gui("Brake", "Brake"));
    // Both turn bits at once print as one emergency light instead of left and right.
    if ((f.carSignals & 0x0C) == 0x0C) {
        active.push_back(Gui("Emergency", "Emergency Light"));
    } else {
        if ((f.carSignals & 0x08) != 0)
            active.push_back(Gui("TurnLeft", "Left"));
        if ((f.carSignals & 0x04) != 0)
            active.push_back(Gui("TurnRight", "Right"));
    }
    // Input n is bit 0x10 << n, so the fourth input is 0x80.
    for (int input = 0; input < std::min(f.externalInputs, 4); ++input)
        if ((f.carSignals & (0x10 << input)) != 0)
            active.push_back(Gui("ExtInput", "External Input") + Format(" %d", input + 1));
    // With nothing active, the line ends at ": ".
    std::string joined = ": ";
    for (std::size_t i = 0; i < active.size(); ++i)
        joined += (i == 0 ? "" : ", ") + active[i];
    lines.push_back({Gui("CarSignal", "Car Signal"), joined});
    return lines;
}

std::vector<std::string> ReportHeaderLines(const LogReportFacts& facts) {
    const auto clockLine = [](const std::string& label, const SYSTEMTIME& t) {
        return Format("%s : %d / %.2d / %.2d   (%s)     %.2d : %.2d : %.2d", label.c_str(), t.wYear,
                      t.wMonth, t.wDay, DayName(t.wDayOfWeek).c_str(), t.wHour, t.wMinute,
                      t.wSecond);
    };
    // Six lines in a fixed order: title, log time, print time, comment, graph heading and zoom.
    return {
        Gui("LogReport", "Log Report"),
        clockLine(Gui("LogTime", "Log Time"), facts.logTime),
        clockLine(Gui("PrintTime", "Print Time"), facts.printTime),
        Gui("Comment", "Comment") + Format(" < %s >", facts.comment.c_str()),
        Gui("GSensorGraph", "G-Sensor Graph"),
        Format("%s : %s", Gui("Zoom", "Zoom").c_str(), facts.zoom.c_str()),
    };
}

std::vector<std::string> ReportGpsLines(const LogReportFacts& facts) {
    std::vector<std::string> lines;
    lines.push_back(Format("GPS %s", Gui("Information", "Information").c_str()));
    // No sample and a sample without a fix both give the same dashed lines after the heading.
    const bool fix = facts.sample && facts.sample->byGpsValid != 0;
    const std::string speed = Gui("Speed", "Speed");
    const std::string altitude = Gui("Altitude", "Altitude");
    const std::string satellites = Gui("Satelite", "Satellite");
    if (!fix) {
        lines.push_back("----/--/-- --:--:--");
        lines.push_back(Format("-- %s --' --.--\" -", kDegree));
        lines.push_back(Format("--- %s --' --.--\" -", kDegree));
        lines.push_back(Format("%s - km/h [-],  %s - m", speed.c_str(), altitude.c_str()));
        lines.push_back(Format("%s : -/-,  HDOP : -", satellites.c_str()));
        return lines;
    }
    const LogSample& s = *facts.sample;
    const SYSTEMTIME& t = s.stGpsTime;
    lines.push_back(Format("%.4d/%.2d/%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour,
                           t.wMinute, t.wSecond));
    const Dms lat = SplitDecimal(s.dLat);
    const Dms lon = SplitDecimal(s.dLon);
    // Hemisphere comes from the sign of the decimal value, e.g. -33.5 prints as 33 ° 30' 00.00" S.
    lines.push_back(Format("%.2d %s %.2d' %05.2f\" %c", lat.degrees, kDegree, lat.minutes,
                           lat.seconds, s.dLat < 0 ? 'S' : 'N'));
    lines.push_back(Format("%.3d %s %.2d' %05.2f\" %c", lon.degrees, kDegree, lon.minutes,
                           lon.seconds, s.dLon < 0 ? 'W' : 'E'));
    // Speed is clamped to 0..10000 and rounded half up, e.g. 42.6 becomes 43.
    const float knownSpeed = std::clamp(Finite(s.fSpeed), 0.0f, 10000.0f);
    lines.push_back(Format("%s %d km/h [%s],  %s %.1f m", speed.c_str(),
                           static_cast<int>(knownSpeed + 0.5f), CourseName(s.fCourse).c_str(),
                           altitude.c_str(), static_cast<double>(Finite(s.fAltitude))));
    lines.push_back(Format("%s : %d/%d,  HDOP : %.2f", satellites.c_str(), s.bySatUsed, s.bySatView,
                           static_cast<double>(Finite(s.fHdop))));
    return lines;
}

std::string ReportMapHeading() {
    return Gui("MAP", "Map");
}

// Page 3 of 5 prints as "- 3 / 5 -".
std::string PageFooter(int page, int pages) {
    return Format("- %d / %d -", page, pages);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The frame sits 10 mm in from the sides and 20 mm from the top and bottom.
constexpr double kFrameX = 10.0;
constexpr double kFrameY = 20.0;
constexpr double kInner = 5.0; // from the frame line to the content
constexpr double kTitleHeight = 10.0;
constexpr double kSlotGap = 5.0;
constexpr double kLinesShare = 0.42;      // of a slot's height, the lines below its picture
constexpr double kReportGap = 3.0;        // between the boxes of a report page
constexpr double kMapHeadingHeight = 8.0; // one report line

// The content area inside the frame, below the title.
QRectF ContentArea(const QSizeF& size) {
    // On A4 (210 x 297) this gives left 15 and top 35, width 180 and height 237, ending 25 mm
    // above the bottom edge.
    const double left = kFrameX + kInner;
    const double top = kFrameY + kInner + kTitleHeight;
    return {left, top, size.width() - 2 * left, size.height() - kFrameY - kInner - top};
}

// A slot of the content area: the whole of it, or a quarter (reading order).
QRectF SlotArea(const QSizeF& size, int slot, int perPage) {
    const QRectF area = ContentArea(size);
    if (perPage != 4)
        return area;
    // On A4 each quarter is (180 - 5) / 2 = 87.5 wide and (237 - 5) / 2 = 116 high.
    const double width = (area.width() - kSlotGap) / 2;
    const double height = (area.height() - kSlotGap) / 2;
    // Slots 0 and 1 form the top row, and slots 2 and 3 the bottom row. Slot 3 on A4 starts at
    // (107.5, 156).
    return {area.left() + (slot % 2) * (width + kSlotGap),
            area.top() + (slot / 2) * (height + kSlotGap), width, height};
}

} // namespace

QRectF PageGeometry::Frame() const {
    return {QPointF(kFrameX, kFrameY), QPointF(size.width() - kFrameX, size.height() - kFrameY)};
}

QRectF PageGeometry::Footer() const {
    // A 6 mm strip across the whole page width, from 17 to 11 mm above the bottom edge, so it lies
    // below the frame line.
    return {0.0, size.height() - 17.0, size.width(), 6.0};
}

QRectF PageGeometry::Title() const {
    // Runs from 22 to 32 mm down, above the content area, which starts at 35.
    return {kFrameX + kInner, kFrameY + 2.0, size.width() - 2 * (kFrameX + kInner), kTitleHeight};
}

QRectF PageGeometry::PictureBox(int slot, int perPage) const {
    const QRectF area = SlotArea(size, slot, perPage);
    // 4:3, as wide as the slot unless the lines would not fit below it.
    const double height = std::min(area.width() * 0.75, area.height() * (1.0 - kLinesShare));
    const double width = height / 0.75;
    return {area.left() + (area.width() - width) / 2, area.top(), width, height};
}

QRectF PageGeometry::LinesBox(int slot, int perPage) const {
    const QRectF area = SlotArea(size, slot, perPage);
    const QRectF picture = PictureBox(slot, perPage);
    // The lines start 3 mm under the picture and fill the slot to its bottom.
    const double top = picture.bottom() + 3.0;
    return {area.left(), top, area.width(), area.bottom() - top};
}

PageGeometry::ReportGraphBoxes PageGeometry::ReportGraphPage(bool withMap) const {
    const QRectF area = ContentArea(size);
    ReportGraphBoxes boxes;
    // With a map the text gives up room it does not fill (six lines of at most 8 mm).
    boxes.text = {area.left(), area.top(), area.width(), area.height() * (withMap ? 0.3 : 0.4)};
    const double below = boxes.text.bottom() + kReportGap;
    const double rest = area.bottom() - below;
    if (!withMap) {
        boxes.graph = {area.left(), below, area.width(), rest};
        return boxes;
    }
    // The graph is a wide strip; the map takes what is left under its heading.
    boxes.graph = {area.left(), below, area.width(), rest * 0.4};
    boxes.mapHeading =
        QRectF(area.left(), boxes.graph.bottom() + kReportGap, area.width(), kMapHeadingHeight);
    // The map starts 1 mm below its heading and runs to the bottom of the content area.
    const double mapTop = boxes.mapHeading->bottom() + 1.0;
    boxes.map = QRectF(area.left(), mapTop, area.width(), area.bottom() - mapTop);
    return boxes;
}

QRectF PageGeometry::ReportGpsBox() const {
    const QRectF area = ContentArea(size);
    // The GPS text takes the top 35% of the content area. The log view takes everything below it
    // after the 3 mm gap.
    return {area.left(), area.top(), area.width(), area.height() * 0.35};
}

QRectF PageGeometry::ReportLogViewBox() const {
    const QRectF area = ContentArea(size);
    const QRectF gps = ReportGpsBox();
    return {area.left(), gps.bottom() + kReportGap, area.width(),
            area.bottom() - gps.bottom() - kReportGap};
}

} // namespace trevix
