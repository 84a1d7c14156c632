/*
 * Builds the six rows of the log information pane for one log sample or for none. Each row pairs a
 * label key and default with value pieces anchored at fixed x positions. A null sample gives
 * placeholders everywhere. A sample without a GPS fix keeps its file number, recorder clock and
 * car-pulse speed, but shows dashes for GPS time, position, GPS speed and course. Latitude and
 * longitude come from one conversion of the sample's degrees into degrees, minutes and seconds,
 * and are right-aligned at a shared edge.
 */
#include "telemetry/LogInfoText.h"

#include "playback/MgrPlayControl.h"
#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"
#include "telemetry/LogValues.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace trevix {

namespace {

// The degree, minute and second marks of the position rows.
constexpr const char* kDegreeMark = "\u02DA";
constexpr const char* kMinuteMark = "\u2019";
constexpr const char* kSecondMark = "\u201D";

// Right edge shared by both position texts, so their fields line up under each other.
constexpr int kPositionRight = 216;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 256-byte buffer; vsnprintf truncates anything longer, so the result holds at most
// 255 bytes.
std::string Format(const char* format, ...) {
    std::array<char, 256> buffer{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    return buffer.data();
}

// The leading colon belongs to the value text; the year is zero-padded to four digits and every
// other field to two.
std::string ClockText(const SYSTEMTIME& time) {
    return Format(": %.4d.%.2d.%.2d %.2d:%.2d:%.2d", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
}

// Drops leading zeros from the title, so "000123" gives ": 123"; a title of zeros only, or an
// empty one, gives ": " alone.
std::string FileNumberText(std::string_view title) {
    const std::size_t first = title.find_first_not_of('0');
    return ": " +
           std::string(first == std::string_view::npos ? std::string_view{} : title.substr(first));
}

// degreeDigits is the precision of %u, so degrees are zero-padded to 2 digits for latitude and 3
// for longitude; seconds use %05.2f, so 7.5 prints as 07.50.
std::string PositionText(int degreeDigits, unsigned degrees, unsigned minutes, float seconds,
                         char hemisphere) {
    return Format("  %.*u%s %.2u%s %05.2f%s %c", degreeDigits, degrees, kDegreeMark, minutes,
                  kMinuteMark, static_cast<double>(seconds), kSecondMark, hemisphere);
}

// Same layout as PositionText with dashes in place of the numbers, so a row keeps its shape
// without a GPS fix.
std::string NoPositionText(const char* degrees, char hemisphere) {
    return Format("  %s%s --%s --.--%s %c", degrees, kDegreeMark, kMinuteMark, kSecondMark,
                  hemisphere);
}

} // namespace

std::vector<LogInfoRow> LogInfoRows(const LogSample* sample, std::string_view fileTitle,
                                    int carPulseKmh) {
    // A GPS fix needs both a sample and a nonzero valid flag; every GPS-derived value below
    // depends on it.
    const bool fix = sample != nullptr && sample->byGpsValid != 0;
    const std::string noClock = ": ----.--.-- --:--:--";
    std::vector<LogInfoRow> rows;

    rows.push_back({2,
                    "EventFile",
                    "EVENT File",
                    {{sample != nullptr ? FileNumberText(fileTitle) : ":", kLogInfoValueX}}});
    // Recorder time is shown to the whole second: llTime is cut to whole seconds before it is
    // converted.
    rows.push_back(
        {20,
         "RecorderClock",
         "Recorder Time",
         {{sample != nullptr ? ClockText(FromRecorderMs(WholeSecond(sample->llTime) * 1000))
                             : noClock,
           kLogInfoValueX}}});
    rows.push_back({40,
                    "GPSClock",
                    "GPS Time",
                    {{fix ? ClockText(sample->stGpsTime) : noClock, kLogInfoValueX}}});

    // Converted once and shared by both position rows; without a GPS fix it stays zero-initialised
    // and is not read.
    const GPSINFO position = fix ? FixFromDegrees(true, sample->dLat, sample->dLon) : GPSINFO{};
    rows.push_back({60,
                    "Latitude",
                    "Latitude",
                    {{":", kLogInfoValueX},
                     {fix ? PositionText(2, position.wLatDeg, position.wLatMin, position.fLatSec,
                                         position.chLatHemi)
                          : NoPositionText("--", 'N'),
                      kPositionRight, TextAlign::Right}}});
    rows.push_back({80,
                    "Longitude",
                    "Longitude",
                    {{":", kLogInfoValueX},
                     {fix ? PositionText(3, position.wLonDeg, position.wLonMin, position.fLonSec,
                                         position.chLonHemi)
                          : NoPositionText("---", 'E'),
                      kPositionRight, TextAlign::Right}}});

    // GPS speed is right-aligned at x 135 before its unit, the course name is centred at 195, and
    // the car-pulse speed with the raw speed in brackets is right-aligned at 315. That last piece
    // needs only a sample, not a GPS fix.
    rows.push_back(
        {100,
         "LogInfoSpeedGps",
         "Speed",
         {{": ", kLogInfoValueX},
          {fix ? Format("%d ", GpsSpeedKmh(sample->fSpeed)) : "- ", 135, TextAlign::Right},
          {"km/h", 137},
          {fix ? "[" + CourseName(sample->fCourse) + "]" : "[-]", 195, TextAlign::Centre},
          {sample != nullptr ? Format("%d km/h [%d]", carPulseKmh, sample->wSpeedRaw)
                             : "- km/h [-]",
           315, TextAlign::Right}}});
    return rows;
}

} // namespace trevix
