// What printed pages show, without drawing them: the span rule, the page count, the paper
// table, every line of a picture with and without a GPS fix, the report pages' lines and the
// map under the report's graph.
#include "export/PrintLayout.h"
#include "export/PrintPage.h"

#include <gtest/gtest.h>

namespace trevix {
namespace {

// A file of pictures at the given recorder times (milliseconds after 09:30:00).
CInfoVdxFile FileAt(std::initializer_list<int> offsetsMs) {
    // Each offset becomes one JPEG record in the file's frame list, and the frame count is set to
    // match the list so the two agree.
    CInfoVdxFile file;
    // The SYSTEMTIME fields are year, month, weekday, day, hour, minute, second and milliseconds,
    // so this is 09:30:00.000 on the recorder clock.
    const std::int64_t start = ToRecorderMs(SYSTEMTIME{2024, 5, 5, 17, 9, 30, 0, 0});
    for (const int offset : offsetsMs) {
        FRAMEINFOVIDEO record;
        record.stTime = FromRecorderMs(start + offset);
        record.byType = kFrameTypeJpeg;
        file.m_pFrames.push_back(record);
    }
    file.m_nFrameCount = static_cast<int>(file.m_pFrames.size());
    return file;
}

// The expected order shows camera order: every pick from channel 0 comes before the picture from
// channel 2.
TEST(PrintLayout, SpanRuleTakesOnePictureAStepPerCameraInCameraOrder) {
    const std::int64_t start = ToRecorderMs(SYSTEMTIME{2024, 5, 5, 17, 9, 30, 0, 0});
    // Camera 1 at 5 pictures a second over two files; camera 3 with one picture.
    const std::vector<CInfoVdxFile> front = {FileAt({0, 200, 400, 600, 800, 1000}),
                                             FileAt({1200, 1400, 1600, 1800, 2000, 2200})};
    // Its one picture at 1.5 s lies inside the span, so it is taken as the first pick of that
    // camera.
    const std::vector<CInfoVdxFile> rear = {FileAt({1500})};
    PrintChannelFiles channels;
    channels[0] = front;
    // Index 1 stays empty, so the 0x02 mask below finds no files and selects nothing.
    channels[2] = rear;

    // From 0.3 s to 2.0 s at 2 a second, the step counted from each picture taken: 0.4, 1.0,
    // 1.6 (2.0 comes before 2.1; 2.2 lies after the span).
    const std::vector<PrintFrameInfo> frames =
        SelectPrintFrames(channels, 0x05, start + 300, start + 2000, 2);
    // Traced: 0.4 s is picture 2 of file 0, 1.0 s is picture 5 of file 0, 1.6 s is picture 2 of
    // file 1 (1200, 1400, 1600), and the rear picture at 1.5 s is picture 0 of its only file.
    const std::vector<PrintFrameInfo> expected = {
        {0, 0, {0, 2}}, {0, 0, {0, 5}}, {0, 0, {1, 2}}, {2, 0, {0, 0}}};
    EXPECT_EQ(frames, expected);
    // Bit 1 of the mask names channel 1, which holds no files, so even a wide span yields nothing.
    EXPECT_TRUE(SelectPrintFrames(channels, 0x02, start, start + 5000, 1).empty());
}

TEST(PrintLayout, PageCountPaperSizesAndFooter) {
    // Event pages hold the given number of pictures each: 9 at 4 a page is 3 pages, and at 1 a
    // page it is 9.
    EXPECT_EQ(PrintPageCount(PrintKind::Event, 9, 4), 3);
    EXPECT_EQ(PrintPageCount(PrintKind::Event, 9, 1), 9);
    EXPECT_EQ(PrintPageCount(PrintKind::Normal, 8, 4), 2);
    // Log pages do not follow that ceiling: 5 pictures at 4 a page give 4 pages, and even 0
    // pictures give 2.
    EXPECT_EQ(PrintPageCount(PrintKind::Log, 5, 4), 4);
    EXPECT_EQ(PrintPageCount(PrintKind::Log, 0, 1), 2);
    EXPECT_EQ(PaperSizeMm(1), QSizeF(215, 279));
    EXPECT_EQ(PaperSizeMm(8), QSizeF(297, 420));
    EXPECT_EQ(PaperSizeMm(9), QSizeF(210, 297));
    EXPECT_EQ(PaperSizeMm(11), QSizeF(148, 210));
    EXPECT_EQ(PaperSizeMm(12), QSizeF(250, 354));
    EXPECT_EQ(PaperSizeMm(13), QSizeF(182, 257));
    // Index 0 and index 256 are both outside the table, and both fall back to A4.
    EXPECT_EQ(PaperSizeMm(0), kA4Mm);
    EXPECT_EQ(PaperSizeMm(256), kA4Mm);
    EXPECT_EQ(PageFooter(2, 3), "- 2 / 3 -");

    // Four slots lie inside the frame, side by side and without overlap.
    const PageGeometry page{PaperSizeMm(11)};
    // On 148 by 210 paper the frame keeps 10 mm at the left and right and 20 mm at the top and
    // bottom.
    EXPECT_EQ(page.Frame(), QRectF(QPointF(10, 20), QPointF(138, 190)));
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_TRUE(page.Frame().contains(page.PictureBox(slot, 4))) << slot;
        EXPECT_TRUE(page.Frame().contains(page.LinesBox(slot, 4))) << slot;
        EXPECT_FALSE(page.PictureBox(slot, 4).intersects(page.LinesBox(slot, 4))) << slot;
    }
    // Slot 0's text must not run into the picture of slot 2 either.
    EXPECT_FALSE(page.LinesBox(0, 4).intersects(page.PictureBox(2, 4)));
}

TEST(PrintLayout, PictureLinesWithAndWithoutFix) {
    PictureFacts facts;
    facts.recorderId = "TRX0000001";
    facts.cardId = "SD00000001";
    facts.fileName = "0000000001.vdd";
    facts.frameNumber = 7;
    facts.frameCount = 50;
    // The 450 ms do not show in the printed time, which stops at whole seconds.
    facts.recorderTime = {2024, 5, 5, 17, 9, 30, 1, 450};
    // The GPS time is held apart from the recorder time, and here its hour differs, 00 against 09.
    facts.gpsTime = SYSTEMTIME{2024, 5, 5, 17, 0, 30, 1, 0};
    // 0.125 prints as 0.12 and the others with two decimals, as the acceleration line below shows.
    facts.gx = 0.125f;
    facts.gy = -1.5f;
    facts.gz = 1.0f;
    facts.gps.byGpsValid = 1;
    facts.gps.chLatHemi = 'N';
    facts.gps.wLatDeg = 35;
    facts.gps.wLatMin = 4;
    // Minutes and seconds print zero-padded, 04' and 05.50, and longitude degrees take three
    // digits, 009.
    facts.gps.fLatSec = 5.5f;
    facts.gps.chLonHemi = 'E';
    facts.gps.wLonDeg = 9;
    facts.gps.wLonMin = 41;
    facts.gps.fLonSec = 30.25f;
    facts.gpsSpeedKmh = 42;
    facts.carPulseKmh = 40;
    facts.pulsesPerSecond = 1180;
    facts.carSignals = 0x01 | 0x08 | 0x20;
    facts.externalInputs = 4;

    // The label and value of each line are compared in order, so a change in line order fails the
    // test.
    const std::vector<PrintLine> lines = PictureLines(facts);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Recorder ID", ": TRX0000001"},
        {"SD Card ID", ": SD00000001"},
        {"File Name", ": 0000000001.vdd"},
        {"Frame No.", ": 7/50"},
        {"Rec Time (Recorder)", ": 2024.05.17(Fri)  09:30:01"},
        {"Rec Time (GPS)", ": 2024.05.17(Fri)  00:30:01"},
        {"Acceleration", ": X 0.12 , Y -1.50 , Z 1.00"},
        {"GPS Coordinate", ": WGS84  35\u00B004' 05.50N  009\u00B041' 30.25E"},
        {"Speed", ": 42 km/h"},
        {"Car Pulse", ": 40 km/h [1180 pulse/sec]"},
        {"Car Signal", ": Brake, Left, External Input 2"},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].label, expected[i].first);
        EXPECT_EQ(lines[i].value, expected[i].second);
    }

    // No fix: the placeholders; a model without inputs lists none; both turns are the hazard
    // lights.
    facts.gps.byGpsValid = 0;
    // Resetting the optional GPS time makes the GPS time line print its dashed placeholder.
    facts.gpsTime.reset();
    facts.externalInputs = 0;
    facts.carSignals = 0x0C | 0x10;
    const std::vector<PrintLine> noFix = PictureLines(facts);
    // Index 5 is the GPS time line and index 7 the coordinate line, in the order of the first
    // list.
    EXPECT_EQ(noFix[5].value, ":  ----.--.--( )  --:--:--");
    EXPECT_EQ(noFix[7].value, ": WGS84  --\u00B0--' --.--  ---\u00B0--' --.--");
    EXPECT_EQ(noFix[8].value, ": - km/h");
    EXPECT_EQ(noFix[10].value, ": Emergency Light");
}

TEST(PrintLayout, ReportLinesWithAndWithoutFix) {
    LogReportFacts facts;
    facts.logTime = {2024, 5, 5, 17, 9, 30, 5, 0};
    facts.printTime = {2024, 6, 1, 3, 14, 2, 9, 0};
    facts.comment = "rear collision";
    facts.zoom = "+-2 g";
    // With no sample set, the header lines still print in full, and the GPS lines that follow are
    // placeholders only.
    EXPECT_EQ(ReportHeaderLines(facts),
              (std::vector<std::string>{
                  "Log Report", "Log Time : 2024 / 05 / 17   (Fri)     09 : 30 : 05",
                  "Print Time : 2024 / 06 / 03   (Mon)     14 : 02 : 09",
                  "Comment < rear collision >", "G-Sensor Graph", "Zoom : +-2 g"}));
    EXPECT_EQ(ReportGpsLines(facts),
              (std::vector<std::string>{"GPS Information", "----/--/-- --:--:--",
                                        "-- \u00B0 --' --.--\" -", "--- \u00B0 --' --.--\" -",
                                        "Speed - km/h [-],  Altitude - m",
                                        "Satellite : -/-,  HDOP : -"}));

    LogSample sample;
    sample.byGpsValid = 1;
    // The negative latitude prints as a positive value with S, and the decimal degrees are split
    // back into 35° 04' 05.50".
    sample.dLat = -(35 + 4.0 / 60 + 5.5 / 3600);
    sample.dLon = 139 + 41.0 / 60 + 30.25 / 3600;
    // The speed 41.6 rounds to 42, the course 90 prints as [E], and the altitude 35.25 prints with
    // one decimal as 35.2.
    sample.fSpeed = 41.6f;
    sample.fCourse = 90.0f;
    sample.fAltitude = 35.25f;
    sample.bySatUsed = 7;
    sample.bySatView = 10;
    sample.fHdop = 1.2f;
    // The weekday field is 0 here, and the printed GPS line carries no weekday.
    sample.stGpsTime = {2024, 5, 0, 17, 0, 30, 5, 0};
    facts.sample = sample;
    EXPECT_EQ(ReportGpsLines(facts),
              (std::vector<std::string>{"GPS Information", "2024/05/17 00:30:05",
                                        "35 \u00B0 04' 05.50\" S", "139 \u00B0 41' 30.25\" E",
                                        "Speed 42 km/h [E],  Altitude 35.2 m",
                                        "Satellite : 7/10,  HDOP : 1.20"}));
}

// The map taken when printing starts goes under the graph, inside the frame; without one the
// page has no map and the graph keeps its room.
TEST(PrintLayout, ReportGraphPagePlacesTheMapOnlyWhenOneWasTaken) {
    const PageGeometry page{kA4Mm};
    const PageGeometry::ReportGraphBoxes plain = page.ReportGraphPage(false);
    // Without a map both optional boxes stay empty.
    EXPECT_FALSE(plain.map);
    EXPECT_FALSE(plain.mapHeading);
    const PageGeometry::ReportGraphBoxes boxes = page.ReportGraphPage(true);
    ASSERT_TRUE(boxes.map && boxes.mapHeading);
    for (const QRectF& box : {boxes.text, boxes.graph, *boxes.mapHeading, *boxes.map})
        EXPECT_TRUE(page.Frame().contains(box)) << box.top() << " " << box.bottom();
    // The boxes stack from top to bottom: text, graph, map heading, map.
    EXPECT_LE(boxes.text.bottom(), boxes.graph.top());
    EXPECT_LE(boxes.graph.bottom(), boxes.mapHeading->top());
    EXPECT_LE(boxes.mapHeading->bottom(), boxes.map->top());
    // The map is held to more than 50 mm of height.
    EXPECT_GT(boxes.map->height(), 50.0);

    // The document needs a picture source; an empty one is enough because only the report map is
    // checked.
    struct NoPictures final : IPrintPictures {
        PrintPicture Picture(const PrintFrameInfo&) override { return {}; }
    } pictures;
    PrintJob job;
    job.kind = PrintKind::Log;
    CPrintDocument document(job, pictures);
    EXPECT_TRUE(document.Page(1).reportMap.isNull());
    // Job() is written through after the document was made, and the next Page call shows the new
    // map.
    document.Job().report.map = QImage(40, 30, QImage::Format_RGB32);
    const PageContent first = document.Page(1);
    EXPECT_EQ(first.reportMap.size(), QSize(40, 30));
    EXPECT_EQ(first.reportMapHeading, "Map");
    // Only page 1 carries the map; page 2 has none.
    EXPECT_TRUE(document.Page(2).reportMap.isNull());
}

} // namespace
} // namespace trevix
