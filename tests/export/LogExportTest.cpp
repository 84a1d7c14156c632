/*
 * Tests export of logs to KML, GPX and CSV by building samples in memory, running ExportLogFiles
 * into a temporary folder and reading the written text back. The checks cover exact KML fragments,
 * counts of placemarks and route points, event marks, odd sample values and samples out of time
 * order. Fix, Log and Drive build samples and logs, List gathers move-only logs, and ExportOf runs
 * one export and returns both its outcome and its text. The last tests cancel part way through or
 * fill the folder, and then check that no new file appears under the target name.
 */
#include "export/LogExport.h"
#include "export/CsvText.h"
#include "export/EventMarks.h"
#include "export/KmlText.h"
#include "platform/OutputFile.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace trevix;

namespace {

// 2024-05-16 10:00:00 UTC, a Thursday.
constexpr std::int64_t kStartMs = 1715853600LL * 1000;

// A sample flagged as a valid fix with the given time, position, speed and course. Other fields
// keep their defaults; tests change byGpsValid and others afterwards for odd cases.
LogSample Fix(std::int64_t ms, double lat, double lon, float speed = 42.25f, float course = 90) {
    LogSample sample;
    sample.llTime = ms;
    sample.byGpsValid = 1;
    sample.dLat = lat;
    sample.dLon = lon;
    sample.fSpeed = speed;
    sample.fCourse = course;
    return sample;
}

// The path's stem is the title, such as "1,2024_05_16_10_00_00". The count is taken before the
// move, so it matches the samples.
CInfoLogFile Log(const std::string& title, std::vector<LogSample> samples) {
    CInfoLogFile log;
    log.m_strPath = "/card/log/" + title + ".log";
    log.m_nSampleCount = static_cast<int>(samples.size());
    log.m_pSamples = std::move(samples);
    return log;
}

// A log of count samples one second apart from startMs, moving north.
CInfoLogFile Drive(const std::string& title, std::int64_t startMs, int count) {
    std::vector<LogSample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(Fix(startMs + i * 1000LL, 35.5 + i * 1e-4, 139.7));
    return Log(title, samples);
}

// A log list made of the given logs (which can only move).
template <typename... Logs>
std::vector<CInfoLogFile> List(Logs&&... logs) {
    std::vector<CInfoLogFile> list;
    (list.push_back(std::move(logs)), ...);
    return list;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one past each match, so overlapping matches count: "aa" in "aaa" gives 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct Export {
    LogExportOutcome outcome;
    std::string text;
};

// Exports into "out" in a fresh temporary folder with no progress sink, and reads the text while
// dir is still in scope. Defaults are KML with default choices and no event marks.
Export ExportOf(const std::vector<CInfoLogFile>& logs,
                LogExportFormat format = LogExportFormat::Kml, KmlChoices choices = {},
                std::vector<EventMarkEntry> marks = {}) {
    test::TempDir dir;
    LogExportRequest request;
    request.logs = logs;
    request.marks = marks;
    request.format = format;
    request.kml = choices;
    request.target = dir.Path() / "out";
    Export result{ExportLogFiles(request, nullptr), {}};
    result.text = test::ReadFile(request.target);
    return result;
}

class LogExportTest : public ::testing::Test {
    // UTC, so names, times and weekdays come out as the strings expected below.
    test::ScopedTimeZone zone_{"UTC"};
};

TEST_F(LogExportTest, KmlTextOfOneSampleIsWrittenExactly) {
    const Export kml = ExportOf(
        List(Log("1,2024_05_16_10_00_00", {Fix(kStartMs + 500, 35.5, 139.75, 42.25f, 270.0f)})));
    ASSERT_EQ(kml.outcome.result, LogExportResult::Done);
    const std::string& text = kml.text;
    // rfind at position 0 returning 0 means the text starts with this prefix.
    EXPECT_EQ(
        text.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://"
                   "earth.google.com/kml/2.1\">\r\n<Document><name>2024Year 5Month 16Day "
                   "(Thu)</name>\r\n<Style id=\"point_style\">\r\n",
                   0),
        0u)
        << text;
    EXPECT_NE(text.find("<LineStyle><color>640000FF</color><width>5</width></LineStyle></Style>"
                        "\r\n<Folder><name>Pointer</name>\r\n<Placemark><name>10:00:00</name>"
                        "<Snippet/>\r\n"),
              std::string::npos);
    // Heading 270 turns the icon and the view to -90; the table keeps 270.0.
    EXPECT_NE(text.find("/icon/arrow_r_1.png</href></Icon><heading>-90</heading></IconStyle>"
                        "</Style>\r\n<Point><coordinates>139.750000,35.500000,0</coordinates>"
                        "</Point>\r\n"),
              std::string::npos);
    // A speed of 42.25 is shown as 42.2km/h, with one decimal.
    EXPECT_NE(text.find("<description><![CDATA[<table><tr><td>DATE</td><td>2024Year5Month16Day"
                        "(Thu)</td></tr><tr><td>TIME</td><td>10Hour0Minute0Second</td></tr><tr>"
                        "<td>Speed</td><td>42.2km/h</td></tr><tr><td>Heading</td><td>270.0Degree"
                        "</td></tr></table>]]></description>\r\n<LookAt><longitude>139.750000"
                        "</longitude><latitude>35.500000</latitude><tilt>50</tilt><range>400"
                        "</range><heading>-90</heading></LookAt>\r\n</Placemark>\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("</Placemark>\r\n</Folder>\r\n<Folder><name>Route</name>\r\n<Placemark>"
                        "<name></name>\r\n<styleUrl>#line_style</styleUrl>\r\n<LineString id=\""
                        "CarRoute\"><tessellate>1</tessellate>\r\n<coordinates>139.750000,"
                        "35.500000,0 </coordinates></LineString>\r\n</Placemark>\r\n</Folder>\r\n"
                        "</Document>\r\n</kml>\r\n"),
              std::string::npos);
}

TEST_F(LogExportTest, NumberRulesOfColourHeadingAndFileName) {
    // The alpha becomes the first two hex digits and the value the last six: 0 gives "00", 255
    // gives "FF".
    EXPECT_EQ(KmlLineColor(0, 0xFFFFFF), "00FFFFFF");
    EXPECT_EQ(KmlLineColor(255, 0x123456), "FF123456");
    // 180 stays and 180.5 becomes -180. 360 becomes 0. Values outside the circle are cut to whole
    // degrees without wrapping (400.9 gives 400, -12.7 gives -12). NaN gives 0.
    EXPECT_EQ(KmlHeading(180.0f), 180);
    EXPECT_EQ(KmlHeading(180.5f), -180);
    EXPECT_EQ(KmlHeading(360.0f), 0);
    EXPECT_EQ(KmlHeading(400.9f), 400);
    EXPECT_EQ(KmlHeading(-12.7f), -12);
    EXPECT_EQ(KmlHeading(std::numeric_limits<float>::quiet_NaN()), 0);
    // The name time of the title gives the date and time parts. A title that does not parse gives
    // zeros.
    EXPECT_EQ(ExportFileTitle("0000000123,2009_03_02_07_05_09"), "MV_20090302_070509");
    EXPECT_EQ(ExportFileTitle("garbage"), "MV_00000000_000000");
}

// Interval 10 with a sample a second: the first fix of each file, then at least 10 s apart.
TEST_F(LogExportTest, PlacemarksFollowTheIntervalAndRestartInEachFile) {
    // With the default interval, the first file gives placemarks at 10:00:00, :10 and :20. The
    // second restarts at 10:00:25, making 4 in all, while the route keeps all 30 samples.
    const std::vector<CInfoLogFile> logs =
        List(Drive("1,2024_05_16_10_00_00", kStartMs, 25),
             Drive("2,2024_05_16_10_00_25", kStartMs + 25000, 5));
    const Export kml = ExportOf(logs);
    EXPECT_EQ(kml.outcome.points, 4);
    EXPECT_EQ(kml.outcome.routePoints, 30);
    for (const char* name : {"10:00:00", "10:00:10", "10:00:20", "10:00:25"})
        EXPECT_NE(kml.text.find(std::string("<name>") + name + "</name>"), std::string::npos)
            << name;

    KmlChoices routeOnly;
    routeOnly.points = false;
    const Export route = ExportOf(logs, LogExportFormat::Kml, routeOnly);
    EXPECT_EQ(route.outcome.points, 0);
    // Without points, only the Route folder remains, with one coordinate triple ending in ",0 "
    // per sample.
    EXPECT_EQ(Count(route.text, "<Folder>"), 1u);
    EXPECT_EQ(Count(route.text, ",0 "), 30u);
}

// No usable fix anywhere: the name time of the first file names the document, the point folder
// is empty and the route has an empty coordinates element. Flagged fixes outside the globe or
// without numbers count as no fix.
TEST_F(LogExportTest, LogWithoutUsableFixStillGivesAWholeDocument) {
    // Latitude 91, longitude -181 and NaN all lie outside the globe or have no number, and the
    // last sample is flagged invalid.
    std::vector<LogSample> samples = {Fix(kStartMs, 91.0, 10.0), Fix(kStartMs + 1000, 10.0, -181.0),
                                      Fix(kStartMs + 2000, std::nan(""), 10.0),
                                      Fix(kStartMs + 3000, 10.0, 10.0)};
    samples[3].byGpsValid = 0;
    const Export kml = ExportOf(List(Log("7,2023_01_02_03_04_05", samples)));
    ASSERT_EQ(kml.outcome.result, LogExportResult::Done);
    EXPECT_NE(kml.text.find("<Document><name>2023Year 1Month 2Day (Mon)</name>"),
              std::string::npos);
    EXPECT_NE(kml.text.find("<Folder><name>Pointer</name>\r\n</Folder>"), std::string::npos);
    EXPECT_NE(kml.text.find("<coordinates></coordinates>"), std::string::npos);
    // No value reaches the text as "nan".
    EXPECT_EQ(kml.text.find("nan"), std::string::npos);

    // A log with no samples still gives a GPX with an empty track segment.
    const Export empty = ExportOf(List(Log("7,2023_01_02_03_04_05", {})), LogExportFormat::Gpx);
    EXPECT_EQ(empty.outcome.result, LogExportResult::Done);
    EXPECT_NE(empty.text.find("<trkseg>\r\n</trkseg>"), std::string::npos);
}

TEST_F(LogExportTest, EventMarkOfTheSampleSecondPicksTheSecondArrow) {
    // Each entry pairs a millisecond time with a value. MarkedAt takes whole seconds, and entries
    // with value 0 read as unmarked.
    const std::vector<EventMarkEntry> entries = {
        {kStartMs, 0}, {kStartMs + 1000, 1}, {kStartMs + 2000, 0}, {kStartMs + 5000, 4}};
    const CEventMarkLookup lookup(entries);
    const std::int64_t t0 = kStartMs / 1000;
    EXPECT_FALSE(lookup.MarkedAt(t0 - 100)); // before the first: the first entry
    EXPECT_TRUE(lookup.MarkedAt(t0 + 1));
    EXPECT_FALSE(lookup.MarkedAt(t0 + 3)); // no entry of that second
    EXPECT_TRUE(lookup.MarkedAt(t0 + 99)); // after the last: the last entry
    EXPECT_FALSE(CEventMarkLookup({}).MarkedAt(t0));
    // There are two starts, at the entries with nonzero values; the second falls at t0 + 5.
    ASSERT_EQ(lookup.EventStarts().size(), 2u);
    EXPECT_EQ(lookup.EventStarts()[1].second, t0 + 5);

    KmlChoices everySecond;
    everySecond.interval = 1;
    const Export kml = ExportOf(List(Drive("1,2024_05_16_10_00_00", kStartMs, 3)),
                                LogExportFormat::Kml, everySecond, entries);
    // Of three samples at t0, t0+1 and t0+2 at interval 1, only t0+1 is marked and gets the second
    // arrow.
    EXPECT_EQ(Count(kml.text, "arrow_r_2.png</href></Icon><heading>"), 1u);
    EXPECT_EQ(Count(kml.text, "arrow_r_1.png</href></Icon><heading>"), 2u);

    const Export gpx = ExportOf(List(Drive("1,2024_05_16_10_00_00", kStartMs, 8)),
                                LogExportFormat::Gpx, {}, entries);
    // Eight samples cover both starts and give two waypoints, the second at 10:00:05.
    EXPECT_EQ(Count(gpx.text, "<wpt "), 2u);
    EXPECT_NE(gpx.text.find("<time>2024-05-16T10:00:05Z</time><name>"), std::string::npos)
        << gpx.text;
}

// Samples out of order are written in their order; a later sample with an earlier time gives no
// placemark until the interval has passed again.
TEST_F(LogExportTest, SamplesOutOfOrderAreWrittenAsTheyStand) {
    // The samples lie at 20 s, 0 s and 31 s. 20 s gives the first placemark, 0 s is earlier so it
    // gives none, and 31 s is at least 10 s past 20 s so it gives the second. The route keeps the
    // written order.
    const Export kml = ExportOf(
        List(Log("1,2024_05_16_10_00_00",
                 {Fix(kStartMs + 20000, 1, 1), Fix(kStartMs, 2, 2), Fix(kStartMs + 31000, 3, 3)})));
    EXPECT_EQ(kml.outcome.points, 2);
    EXPECT_NE(kml.text.find("1.000000,1.000000,0 2.000000,2.000000,0 3.000000,3.000000,0 "),
              std::string::npos);
}

TEST_F(LogExportTest, CsvHoldsEverySampleWithQuotedTitles) {
    // An invalid fix with infinite hdop and the largest raw speed. It still gets a CSV row, but
    // does not count as a route point.
    LogSample odd = Fix(kStartMs + 1000, -33.25, -70.5, 12.5f, 359.5f);
    odd.byGpsValid = 0;
    odd.fHdop = std::numeric_limits<float>::infinity();
    odd.wSpeedRaw = 65535;
    const Export csv =
        ExportOf(List(Log("1,2024_05_16_10_00_00", {Fix(kStartMs, 35.5, 139.75), odd})),
                 LogExportFormat::Csv);
    EXPECT_EQ(csv.outcome.points, 2);
    EXPECT_EQ(csv.outcome.routePoints, 1);
    EXPECT_EQ(csv.text.rfind("file,time_ms,local_time,gps_valid,latitude,longitude,", 0), 0u);
    // The title holds a comma, so it is quoted. The raw speed 65535 is written as it stands at the
    // row's end.
    EXPECT_NE(csv.text.find("\r\n\"1,2024_05_16_10_00_00\",1715853601000,2024-05-16 10:00:01,0,"
                            "-33.25,-70.5,0,12.5,359.5,0,,0,0000-00-00 00:00:00,0,0,0,0,0,65535"
                            "\r\n"),
              std::string::npos)
        << csv.text;
}

TEST_F(LogExportTest, CancelBeforeTheSecondOfThreeFilesLeavesNoFile) {
    // Cancel is asked once the second file has started, before any of its samples count.
    struct CancelAtSecond final : ILogExportProgress {
        std::vector<int> files;
        void FileStarted(int number, int, int) override { files.push_back(number); }
        void SamplesDone(int) override {}
        bool CancelRequested() const override { return files.size() >= 2; }
    } progress;
    test::TempDir dir;
    const std::vector<CInfoLogFile> logs =
        List(Drive("1,2024_05_16_10_00_00", kStartMs, 5),
             Drive("2,2024_05_16_10_00_05", kStartMs + 5000, 5),
             Drive("3,2024_05_16_10_00_10", kStartMs + 10000, 5));
    LogExportRequest request;
    request.logs = logs;
    request.target = dir.Path() / "MV.kml";
    EXPECT_EQ(ExportLogFiles(request, &progress).result, LogExportResult::Cancelled);
    EXPECT_EQ(progress.files, (std::vector<int>{1, 2}));
    // The target is removed after a cancel, so the folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // A cancel during the last file removes the file as well.
    request.logs = std::span(logs).first(2);
    progress.files.clear();
    EXPECT_EQ(ExportLogFiles(request, &progress).result, LogExportResult::Cancelled);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A folder that fills up: the failure is reported with the system's error, the file never
// appears under its name, and an older file of that name stays as it was.
TEST_F(LogExportTest, FullFolderFailsAndLeavesTheOldFileAlone) {
    test::TempDir dir;
    const std::filesystem::path small = dir.Path() / "small";
    const test::SmallDisk disk(small);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not possible here";
    const std::filesystem::path target = small / "MV.kml";
    {
        COutputFile old;
        // An older target is committed first, so the test can check that it survives the failed
        // export.
        ASSERT_TRUE(old.Open(target) && old.Write("old") && old.Commit());
    }
    // Two hours of samples at interval 1 give 7200 placemarks, more text than the small disk
    // holds.
    const std::vector<CInfoLogFile> logs =
        List(Drive("1,2024_05_16_10_00_00", kStartMs, 3600),
             Drive("2,2024_05_16_11_00_00", kStartMs + 3600000, 3600));
    KmlChoices dense;
    dense.interval = 1;
    LogExportRequest request;
    request.logs = logs;
    request.kml = dense;
    request.target = target;
    const LogExportOutcome outcome = ExportLogFiles(request, nullptr);
    EXPECT_EQ(outcome.result, LogExportResult::Failed);
    // The outcome carries the system's errno for a full device.
    EXPECT_EQ(outcome.error, ENOSPC);
    EXPECT_EQ(test::ReadFile(target), "old");
    // Only the old file is left, with no partial output beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
