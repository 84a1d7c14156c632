// The KML text of the GPS log export: the document head with its styles, one placemark per
// chosen sample (an arrow turned to the heading and a table of date, time, speed and heading),
// and the route as one line. Plain text building: the caller decides which samples to write and
// where the text goes. Line feeds are written as CR LF, as the file is a Windows text file.
#pragma once

#include "recorder/FrameInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trevix {

inline constexpr std::string_view kExportEol = "\r\n";

// Where the two arrow icons are served; the paths are fixed, the host is a deployment value.
inline constexpr std::string_view kKmlIconHost = "http://map.trevix.example";
inline constexpr std::string_view kKmlArrowPath = "/icon/arrow_r_1.png";
inline constexpr std::string_view kKmlEventArrowPath = "/icon/arrow_r_2.png";

// The choices of the export dialog ([KML] settings), already checked against their ranges.
struct KmlChoices {
    bool points = true;
    bool route = true;
    int interval = 10;          // seconds between placemarks, 1-30
    int width = 5;              // line width, 1-10
    int opacity = 100;          // 0-255
    std::uint32_t color = 0xFF; // 0x00BBGGRR
};

// A sample whose position can be written: the fix is flagged valid and the coordinates are
// numbers within the globe's ranges (a card may hold anything in a flagged sample).
bool HasUsableFix(const LogSample& sample);

// KML's aabbggrr colour text of the line, upper-case: "%.2X%.2X%.2X%.2X" of opacity, blue,
// green and red.
std::string KmlLineColor(int opacity, std::uint32_t color);

// The heading the icon and the view are turned to: truncated toward zero, minus 360 above 180
// up to 360; 0 for values that are no number or do not fit.
int KmlHeading(float heading);

// "MV_%.4d%.2d%.2d_%.2d%.2d%.2d" of the start time in a log file's title (a recorder file's
// title: "serial,YYYY_MM_DD_hh_mm_ss"); fields that are no number read as 0.
std::string ExportFileTitle(std::string_view logTitle);

class CKmlWriter {
public:
    explicit CKmlWriter(const KmlChoices& choices, std::string_view iconHost = kKmlIconHost);

    // Byte-order mark, XML declaration, document name of t0 (local time, whole seconds), the
    // three styles and, with points, the start of the point folder.
    void AppendHead(std::string& out, std::int64_t t0Seconds) const;
    // One point placemark for the sample; eventMarked picks the second arrow.
    void AppendPlacemark(std::string& out, const LogSample& sample, bool eventMarked) const;
    // "%f,%f,0 " of longitude and latitude, for the route's coordinates.
    static void AppendRoutePoint(std::string& route, const LogSample& sample);
    // Closes the point folder (with points), writes the route folder (with route) and ends the
    // document.
    void AppendTail(std::string& out, std::string_view route) const;

private:
    KmlChoices choices_;
    std::string arrow_;
    std::string eventArrow_;
    // Language texts, looked up once per export.
    std::string year_, month_, day_, hour_, minute_, second_;
    std::string date_, time_, speed_, heading_, degree_;
};

} // namespace trevix
