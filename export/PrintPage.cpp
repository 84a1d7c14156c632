/*
 * Builds printable pages from a print job and draws them on any painter. A picture source turns
 * each PrintFrameInfo into an image plus its facts: recordings decode frames of channel files,
 * while memos read the JPEG beside a memo sound file and the frame header it carries.
 * CPrintDocument::Page asks the source only for the pictures of the page asked for, and puts the
 * no-picture image in place of any that fail. CPrintPage::Draw maps the millimetre PageGeometry
 * onto the target. PrintPages and WritePrintPdf walk the pages from 1 to PageCount. Card log
 * lookups supply GPS times and recorder identifiers: CMemoPrintPictures caches them per second in
 * a map it shares across calls.
 */
#include "export/PrintPage.h"

#include "catalogue/MemoDisplay.h"
#include "catalogue/MgrDBSearch.h"
#include "codec/PictureFilters.h"
#include "platform/CardPath.h"
#include "platform/MountTable.h"
#include "platform/OutputFile.h"
#include "platform/ProfileStore.h"
#include "platform/TraceLog.h"
#include "playback/PaneOsd.h"
#include "recorder/CardLayout.h"
#include "recorder/InfoLogFile.h"
#include "recorder/Vocabulary.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

namespace trevix {

namespace {

// The recorder time's fields with the day of the week filled in.
SYSTEMTIME WithDayOfWeek(SYSTEMTIME time) {
    using namespace std::chrono;
    // When the fields form no valid date (month 0, day 31 of a 30-day month), wDayOfWeek keeps
    // whatever it held. c_encoding numbers Sunday 0 through Saturday 6.
    const year_month_day date{year{time.wYear}, month{time.wMonth}, day{time.wDay}};
    if (date.ok())
        time.wDayOfWeek = static_cast<std::uint16_t>(weekday(sys_days(date)).c_encoding());
    return time;
}

QImage ImageOf(const DecodedFrame& picture) {
    // A null QImage here makes CPrintDocument::Page print the no-picture image instead.
    if (picture.Empty() || picture.width <= 0 || picture.height <= 0)
        return {};
    QImage image(picture.width, picture.height, QImage::Format_BGR888);
    // Copied row by row because a QImage pads each scan line to a 32-bit boundary, so its rows
    // need not lie back to back as the decoded rows do.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.Row(y).data(), picture.Stride());
    // A single-field picture is shown at full height, as the panes show it.
    if (IsSingleField(picture.width, picture.height))
        return image.scaled(picture.width, picture.height * 2, Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    return image;
}

// The GPS time of the log sample of second ms, when that sample has a fix.
std::optional<SYSTEMTIME> GpsTimeAt(std::span<const LogSample> samples, std::int64_t ms) {
    // Works in whole seconds. For ms 12 345 the second is 12, and a sample with llTime 12 900
    // matches. lower_bound needs samples sorted by llTime, as CardLogSamples returns them.
    const std::int64_t second = ms / 1000;
    const auto found = std::lower_bound(
        samples.begin(), samples.end(), second,
        [](const LogSample& sample, std::int64_t s) { return sample.llTime / 1000 < s; });
    // No sample in that second, or a sample without a fix, gives no GPS time.
    if (found == samples.end() || found->llTime / 1000 != second || found->byGpsValid == 0)
        return std::nullopt;
    return WithDayOfWeek(found->stGpsTime);
}

// The facts a picture record carries, besides its file and place.
void FillRecordFacts(PictureFacts& facts, const FRAMEINFOVIDEO& record,
                     const PrintCardFacts& card) {
    facts.gx = record.fGx;
    facts.gy = record.fGy;
    facts.gz = record.fGz;
    facts.gps = record.gps;
    // The GPS speed is taken from wGpsB as it stands, with no conversion.
    facts.gpsSpeedKmh = record.gps.wGpsB;
    // The car-pulse speed depends on the card's pulse type. The raw pulses per second are kept
    // beside it.
    facts.carPulseKmh = CarPulseSpeed(card.carPulseType, record.wSpeedRaw);
    facts.pulsesPerSecond = record.wSpeedRaw;
    facts.carSignals = record.byAux;
    facts.externalInputs = ExternalInputsOfModel(card.model);
}

} // namespace

// When RecordAt finds no record, the facts stay at their defaults: empty strings, zero frame
// counts and default times.
PictureFacts FactsOfRecord(std::span<const CInfoVdxFile> files, FramePosition at,
                           const PrintCardFacts& card) {
    PictureFacts facts;
    const FRAMEINFOVIDEO* record = RecordAt(files, at);
    if (record == nullptr)
        return facts;
    const CInfoVdxFile& file = files[static_cast<std::size_t>(at.file)];
    facts.recorderId = file.m_strDRID;
    facts.cardId = file.m_strSDID;
    // Only the file name is kept, with its extension replaced: "dir/clip.idx" prints as
    // "clip.vdd".
    facts.fileName =
        std::filesystem::path(file.m_strName).replace_extension(".vdd").filename().string();
    // Frame positions count from 0, but the printed number counts from 1.
    facts.frameNumber = at.frame + 1;
    facts.frameCount = RecordCount(file);
    facts.recorderTime = WithDayOfWeek(record->stTime);
    FillRecordFacts(facts, *record, card);
    return facts;
}

CRecordingPrintPictures::CRecordingPrintPictures(PrintChannelFiles channels,
                                                 JpegSaveSettings settings, PrintCardFacts card,
                                                 std::span<const LogSample> logSamples)
    : channels_(channels), settings_(std::move(settings)), card_(card), logSamples_(logSamples) {}

// A channel outside 0 … 3, or a position without a record, returns a null image and default facts.
PrintPicture CRecordingPrintPictures::Picture(const PrintFrameInfo& frame) {
    PrintPicture picture;
    if (frame.channel < 0 || frame.channel > 3)
        return picture;
    const std::span<const CInfoVdxFile> files = channels_[static_cast<std::size_t>(frame.channel)];
    const FRAMEINFOVIDEO* record = RecordAt(files, frame.at);
    if (record == nullptr)
        return picture;
    picture.facts = FactsOfRecord(files, frame.at, card_);
    // The GPS time is looked up only when the record has a fix. Even then it stays empty when
    // logSamples_ holds no fixed sample of that second.
    if (record->gps.byGpsValid != 0)
        picture.facts.gpsTime = GpsTimeAt(logSamples_, ToRecorderMs(record->stTime));
    // Each channel decodes with its own options from the JPEG save settings.
    const DecodedFrame decoded = decoder_.Decode(
        files, frame.at, settings_.options[static_cast<std::size_t>(frame.channel)]);
    if (decoded.Empty())
        return picture;
    // A hidden picture still needs a successful decode, because the replacement pixels take the
    // decoded width and height.
    if ((record->byFlags & kFlagHiddenPicture) != 0) {
        const std::vector<std::uint8_t> hidden =
            HiddenPicturePixels(settings_.hiddenPicture, decoded.width, decoded.height);
        picture.image = ImageOf(DecodedFrame{hidden, decoded.width, decoded.height});
    } else {
        picture.image = ImageOf(decoded);
    }
    return picture;
}

// Memo-major order: with cameras 0 and 2 chosen and two memos that have both, the result is (0,0),
// (2,0), (0,1), (2,1). Channels are passed to MemoPictureForAudio counting from 1. The position
// stays default because a memo picture has one frame.
std::vector<PrintFrameInfo> CMemoPrintPictures::Frames(unsigned cameraMask) const {
    std::vector<PrintFrameInfo> frames;
    for (std::size_t memo = 0; memo < memos_.size(); ++memo)
        for (int channel = 0; channel < 4; ++channel)
            if (HasCamera(cameraMask, channel) && MemoPictureForAudio(memos_[memo], channel + 1))
                frames.push_back({channel, static_cast<int>(memo), {}});
    return frames;
}

PrintPicture CMemoPrintPictures::Picture(const PrintFrameInfo& frame) {
    PrintPicture picture;
    // recording is the memo's index, so an index outside memos_ returns an empty picture.
    if (frame.recording < 0 || frame.recording >= static_cast<int>(memos_.size()))
        return picture;
    const std::string& memo = memos_[static_cast<std::size_t>(frame.recording)];
    const std::optional<std::string> path = MemoPictureForAudio(memo, frame.channel + 1);
    // Falls back to the memo sound file's name when it has no picture for this camera.
    picture.facts.fileName = std::filesystem::path(path ? *path : memo).filename().string();
    picture.facts.frameNumber = 1;
    picture.facts.frameCount = 1;
    // Time and frame numbers are filled before the picture is read, so a memo without a picture
    // still prints its lines.
    const std::int64_t timeMs = MemoTimeMs(memo);
    picture.facts.recorderTime = FromRecorderMs(timeMs);
    picture.facts.externalInputs = ExternalInputsOfModel(card_.model);
    if (!path)
        return picture;
    // Reads one byte past the limit, so an oversized file shows up as too big and is rejected
    // rather than read cut short.
    const auto bytes = ReadWholeFile(*path, kMaxMemoPictureBytes + 1);
    if (!bytes || bytes->empty() || bytes->size() > kMaxMemoPictureBytes)
        return picture;
    const std::span<const std::uint8_t> block(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                              bytes->size());
    // Header facts are used only when FrameOfPictureFile accepts the block for the card's map
    // type; otherwise sensor and GPS fields keep their defaults.
    if (const std::optional<FRAMEINFOVIDEO> record = FrameOfPictureFile(block, card_.mapType))
        FillRecordFacts(picture.facts, *record, card_);
    // Without a card root, no logs are read: the identifiers stay empty and the GPS time stays
    // unset.
    if (!cardRoot_.empty()) {
        const CardLogSecond& second = LogSecond(timeMs);
        picture.facts.recorderId = second.recorderId;
        picture.facts.cardId = second.cardId;
        if (picture.facts.gps.byGpsValid != 0)
            picture.facts.gpsTime = second.gpsTime;
    }
    // The same bytes are decoded as a JPEG. A failed decode leaves the image null for the
    // no-picture substitute.
    CCodecJpg decoder;
    if (decoder.Decode(block, PictureOptions{}))
        picture.image = ImageOf(decoder.GetPicture());
    return picture;
}

// Cached by whole second, so the several cameras of one memo read the card's logs once. The
// returned reference stays valid after later inserts because std::map never moves its elements.
const CardLogSecond& CMemoPrintPictures::LogSecond(std::int64_t ms) {
    const std::int64_t second = ms / 1000;
    const auto known = logSeconds_.find(second);
    if (known != logSeconds_.end())
        return known->second;
    return logSeconds_.emplace(second, CardLogAt(cardRoot_, ms)).first->second;
}

namespace {

// Calls use with every log of the card at root that may hold samples from fromMs to toMs: a log
// starts at its title's time, so one starting after the span, or more than a day before it, is
// not read.
void ForEachCardLog(std::string_view root, std::int64_t fromMs, std::int64_t toMs,
                    const std::function<bool(const CInfoLogFile&)>& use) {
    // For a span starting and ending at 100 000 000 ms, only logs whose titles start between 13
    // 600 000 and 100 000 000 ms are read. Directories and titles that do not parse are skipped.
    constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
    for (const CardEntry& entry : FindCardEntries(LogPattern(root))) {
        if (entry.isDirectory)
            continue;
        const std::optional<std::int64_t> start = TitleTimeToSeconds(TitleOfPath(entry.path));
        if (!start || *start * 1000 > toMs || *start * 1000 < fromMs - kDayMs)
            continue;
        CInfoLogFile log;
        // Only logs that Load reports as 1 are offered. A callback returning false ends the whole
        // search.
        if (log.Load(entry.path) == 1 && !use(log))
            return;
    }
}

} // namespace

// The first log that holds a sample of that second decides the result, and the search stops there.
// With no such sample, every field stays empty.
CardLogSecond CardLogAt(std::string_view root, std::int64_t ms) {
    CardLogSecond found;
    const std::int64_t second = ms / 1000;
    ForEachCardLog(root, ms, ms, [&](const CInfoLogFile& log) {
        for (int i = 0; i < log.m_nSampleCount; ++i) {
            const LogSample* sample = log.GetSample(i);
            if (sample == nullptr || sample->llTime / 1000 != second)
                continue;
            found.recorderId = log.m_strDRID;
            found.cardId = log.m_strSDID;
            if (sample->byGpsValid != 0)
                found.gpsTime = WithDayOfWeek(sample->stGpsTime);
            return false;
        }
        return true;
    });
    return found;
}

// Samples reach back 1000 ms before fromMs because GpsTimeAt truncates to whole seconds. For
// fromMs 5 500, the sample of second 5 may sit at 5 000. stable_sort keeps file order among equal
// times and gives GpsTimeAt its sorted input.
std::vector<LogSample> CardLogSamples(std::string_view root, std::int64_t fromMs,
                                      std::int64_t toMs) {
    std::vector<LogSample> samples;
    ForEachCardLog(root, fromMs, toMs, [&](const CInfoLogFile& log) {
        for (int i = 0; i < log.m_nSampleCount; ++i) {
            const LogSample* sample = log.GetSample(i);
            if (sample != nullptr && sample->llTime >= fromMs - 1000 && sample->llTime <= toMs)
                samples.push_back(*sample);
        }
        return true;
    });
    std::stable_sort(samples.begin(), samples.end(),
                     [](const LogSample& a, const LogSample& b) { return a.llTime < b.llTime; });
    return samples;
}

// ---------------------------------------------------------------------------------------------

int CPrintDocument::PageCount() const {
    return PrintPageCount(job_.kind, static_cast<int>(job_.frames.size()), job_.perPage);
}

PageContent CPrintDocument::Page(int page) {
    PageContent content;
    content.pages = PageCount();
    // The page is clamped into range, with at least one page as the upper bound: page 0 gives 1,
    // and page 9 of 5 gives 5.
    content.page = std::clamp(page, 1, std::max(content.pages, 1));
    // Any perPage other than 4 is treated as 1.
    content.perPage = job_.perPage == 4 ? 4 : 1;
    content.title = job_.title;
    int picturePage = content.page;
    // A log prints its graph report as page 1 and its GPS report as page 2. Pictures start at page
    // 3, hence the shift by 2.
    if (job_.kind == PrintKind::Log) {
        if (content.page == 1) {
            content.kind = PageContent::Kind::ReportGraph;
            content.reportLines = ReportHeaderLines(job_.report);
            content.reportPicture = job_.report.graph;
            // The map and its heading are added only when a map image was captured.
            if (!job_.report.map.isNull()) {
                content.reportMap = job_.report.map;
                content.reportMapHeading = ReportMapHeading();
            }
            return content;
        }
        if (content.page == 2) {
            content.kind = PageContent::Kind::ReportGps;
            content.reportLines = ReportGpsLines(job_.report);
            content.reportPicture = job_.report.logView;
            return content;
        }
        picturePage -= 2;
    }
    // With four a page, picture page 1 holds frames 0 … 3 and page 2 holds frames 4 … 7. The last
    // page may hold fewer.
    const std::size_t first = static_cast<std::size_t>((picturePage - 1) * content.perPage);
    for (std::size_t i = first;
         i < job_.frames.size() && i < first + static_cast<std::size_t>(content.perPage); ++i) {
        PrintPicture picture = pictures_.Picture(job_.frames[i]);
        // The job's own no-picture image is preferred; otherwise the drawn one is used. The lines
        // are printed either way.
        if (picture.image.isNull()) {
            TRACE("No picture to print: channel %d, file %d, frame %d", job_.frames[i].channel,
                  job_.frames[i].at.file, job_.frames[i].at.frame);
            picture.image = noPicture_.isNull() ? NoPictureImage() : noPicture_;
        }
        content.pictures.push_back({std::move(picture.image), PictureLines(picture.facts)});
    }
    return content;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Millimetres of the logical page to device units of the painter's target.
class PageMapper {
public:
    // Scale factors are device units per millimetre, with the page size held to at least 1 mm to
    // avoid dividing by zero. A4 on a 2480-wide target gives about 11.81 per millimetre.
    PageMapper(const QRectF& target, const QSizeF& pageMm)
        : target_(target), sx_(target.width() / std::max(pageMm.width(), 1.0)),
          sy_(target.height() / std::max(pageMm.height(), 1.0)) {}
    QRectF Rect(const QRectF& mm) const {
        return {target_.left() + mm.left() * sx_, target_.top() + mm.top() * sy_, mm.width() * sx_,
                mm.height() * sy_};
    }
    QFont Font(double heightMm, bool bold = false) const {
        QFont font(QStringLiteral("DejaVu Sans"));
        // The pixel size follows the vertical scale, rounded and at least 1: 5 mm at 11.81 per
        // millimetre gives 59.
        font.setPixelSize(std::max(1, static_cast<int>(heightMm * sy_ + 0.5)));
        font.setBold(bold);
        return font;
    }
    // A length only, with no target offset, as used for the pen width.
    double Y(double mm) const { return mm * sy_; }

private:
    QRectF target_;
    double sx_;
    double sy_;
};

// image drawn as large as fits into box, keeping its proportions, centred.
void DrawFitted(QPainter& painter, const QRectF& box, const QImage& image) {
    if (image.isNull() || box.isEmpty())
        return;
    // The smaller ratio makes the image fit both ways and may enlarge it. A 320 x 240 image in a
    // 100 x 50 box scales by 0.208 to 66.7 x 50, with 16.7 left on each side.
    const double scale = std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF placed(box.left() + (box.width() - size.width()) / 2,
                        box.top() + (box.height() - size.height()) / 2, size.width(),
                        size.height());
    painter.drawImage(placed, image);
}

// Lines one under another from the top of the box: the labels in a column, their values beside.
void DrawLines(QPainter& painter, const PageMapper& map, const QRectF& boxMm,
               const std::vector<PrintLine>& lines, double lineMm) {
    // Text takes 62% of the line height. Labels get the left 34% of the box, and values the rest.
    painter.setFont(map.Font(lineMm * 0.62));
    const double labelWidth = boxMm.width() * 0.34;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double top = boxMm.top() + static_cast<double>(i) * lineMm;
        painter.drawText(map.Rect({boxMm.left(), top, labelWidth, lineMm}),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdString(lines[i].label));
        painter.drawText(
            map.Rect({boxMm.left() + labelWidth, top, boxMm.width() - labelWidth, lineMm}),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QString::fromStdString(lines[i].value));
    }
}

} // namespace

void CPrintPage::Draw(QPainter& painter, const QRectF& target, const QSizeF& pageMm,
                      const PageContent& content) {
    const PageMapper map(target, pageMm);
    const PageGeometry geometry{pageMm};
    // save and restore return the caller's painter state unchanged after the page.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(target, Qt::white);
    // The frame pen is 0.3 mm, but never thinner than one device unit.
    painter.setPen(QPen(Qt::black, std::max(1.0, map.Y(0.3))));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map.Rect(geometry.Frame()));

    if (!content.title.empty()) {
        painter.setFont(map.Font(5.0, true));
        painter.drawText(map.Rect(geometry.Title()), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(content.title));
    }

    switch (content.kind) {
    case PageContent::Kind::Pictures:
        for (std::size_t slot = 0; slot < content.pictures.size(); ++slot) {
            const int index = static_cast<int>(slot);
            const PageContent::Picture& picture = content.pictures[slot];
            DrawFitted(painter, map.Rect(geometry.PictureBox(index, content.perPage)),
                       picture.image);
            const QRectF lines = geometry.LinesBox(index, content.perPage);
            // Lines are at most 4.2 mm high four to a page and 6 mm high one to a page, and shrink
            // to fit. Eleven lines in a 40 mm box get min(6, 3.64) = 3.64 mm.
            const double lineMm =
                std::min(content.perPage == 4 ? 4.2 : 6.0,
                         lines.height() /
                             static_cast<double>(std::max<std::size_t>(picture.lines.size(), 1)));
            DrawLines(painter, map, lines, picture.lines, lineMm);
        }
        break;
    case PageContent::Kind::ReportGraph:
    case PageContent::Kind::ReportGps: {
        const bool graphPage = content.kind == PageContent::Kind::ReportGraph;
        // Map boxes are asked for only on the graph page when a map exists. The GPS page ignores
        // these boxes except through this call.
        const PageGeometry::ReportGraphBoxes graphBoxes =
            geometry.ReportGraphPage(graphPage && !content.reportMap.isNull());
        const QRectF textBox = graphPage ? graphBoxes.text : geometry.ReportGpsBox();
        // Report lines share the text box evenly, each at most 8 mm high.
        const double lineMm = std::min(
            8.0, textBox.height() /
                     static_cast<double>(std::max<std::size_t>(content.reportLines.size(), 1)));
        for (std::size_t i = 0; i < content.reportLines.size(); ++i) {
            // The first line heads the page.
            painter.setFont(map.Font(lineMm * (i == 0 ? 0.8 : 0.55), i == 0));
            const QRectF line(textBox.left(), textBox.top() + static_cast<double>(i) * lineMm,
                              textBox.width(), lineMm);
            painter.drawText(map.Rect(line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QString::fromStdString(content.reportLines[i]));
        }
        DrawFitted(painter, map.Rect(graphPage ? graphBoxes.graph : geometry.ReportLogViewBox()),
                   content.reportPicture);
        if (graphPage && graphBoxes.map) {
            // As large as the report lines above it.
            painter.setFont(map.Font(graphBoxes.mapHeading->height() * 0.55));
            painter.drawText(map.Rect(*graphBoxes.mapHeading),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QString::fromStdString(content.reportMapHeading));
            DrawFitted(painter, map.Rect(*graphBoxes.map), content.reportMap);
        }
        break;
    }
    }

    painter.setFont(map.Font(3.5));
    painter.drawText(map.Rect(geometry.Footer()), Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromStdString(PageFooter(content.page, content.pages)));
    painter.restore();
}

QImage CPrintPage::Render(const PageContent& content, const QSizeF& pageMm, int width) {
    // The height follows the page's proportions: width 800 on A4 gives 800 × 297 / 210 = 1131.
    const int height =
        std::max(1, static_cast<int>(width * pageMm.height() / std::max(pageMm.width(), 1.0)));
    QImage image(std::max(width, 1), height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, QRectF(0, 0, image.width(), image.height()), pageMm, content);
    return image;
}

QImage NoPictureImage() {
    // The border is inset by 2 so the 4-unit pen stays inside the 320 x 240 image.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(40, 40, 40), 4));
    painter.drawRect(2, 2, 316, 236);
    painter.drawLine(0, 0, 320, 240);
    painter.drawLine(320, 0, 0, 240);
    return image;
}

bool PrintPages(CPrintDocument& document, QPainter& painter, QPagedPaintDevice& device) {
    const int pages = document.PageCount();
    // Draws on the device's whole area. Document pages start at 1 and PageContent numbers pages
    // from 1 likewise.
    const QRectF target(0, 0, device.width(), device.height());
    for (int page = 1; page <= pages; ++page) {
        // The first page is already open once painting begins; each later page must first open a
        // new one.
        if (page > 1 && !device.newPage())
            return false;
        // Each page's pictures live only while it is drawn.
        CPrintPage::Draw(painter, target, document.Job().pageMm, document.Page(page));
    }
    return true;
}

std::optional<int> WritePrintPdf(CPrintDocument& document, const std::filesystem::path& path,
                                 const QString& creator) {
    const int pages = document.PageCount();
    // A job without pages writes no file.
    if (pages <= 0)
        return std::nullopt;
    // The PDF goes to a temporary file first, so a failed write never replaces an existing file at
    // path.
    const std::filesystem::path temporary = TemporaryPathFor(path);
    bool written = false;
    {
        QFile file(QString::fromStdString(temporary.string()));
        if (!file.open(QIODevice::WriteOnly)) {
            TRACE("Fail to create %s", temporary.string().c_str());
            return std::nullopt;
        }
        QPdfWriter writer(&file);
        const PrintJob& job = document.Job();
        // Zero margins make the writer's area the whole logical page, so the millimetre mapping in
        // Draw covers the full paper at 300 dots per inch.
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(job.pageMm, QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QString::fromStdString(job.title));
        writer.setCreator(creator);
        // HTML-escaped because both strings go into the XMP XML. arg fills every %2, so the
        // recorder id appears in source and keywords.
        const QString title = QString::fromStdString(job.title).toHtmlEscaped();
        const QString recorder = QString::fromStdString(job.recorderId).toHtmlEscaped();
        writer.setDocumentXmpMetadata(
            QStringLiteral(
                "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                "xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
                "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
                "<dc:source>%2</dc:source><pdf:Keywords>Recorder ID %2</pdf:Keywords>"
                "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
                .arg(title, recorder)
                .toUtf8());
        QPainter painter;
        // The painter must end before the file closes so the writer finishes the PDF. Success
        // needs both the drawing and end to succeed.
        if (painter.begin(&writer)) {
            written = PrintPages(document, painter, writer);
            written = painter.end() && written;
        }
        file.close();
        // Write errors that surface only on close also count as failure.
        written = written && file.error() == QFileDevice::NoError;
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, path, error);
    // On any failure the temporary file is removed. The error_code overloads report rather than
    // throw.
    if (!written || error) {
        TRACE("Fail to write %s", path.string().c_str());
        std::filesystem::remove(temporary, error);
        return std::nullopt;
    }
    return pages;
}

} // namespace trevix
