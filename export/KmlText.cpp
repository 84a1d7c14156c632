/*
 * Builds the text pieces of a KML export, plus small helpers for checking a fix, the line colour,
 * the icon heading and the export file name. CKmlWriter looks up its language texts and icon
 * addresses once, in its constructor. The caller appends the head first, then any placemarks, then
 * the tail. AppendRoutePoint collects the route into a separate string that AppendTail writes in
 * one piece. AppendHead opens the point folder and AppendTail closes it under the same
 * choices_.points, so both must come from the same writer.
 */
#include "export/KmlText.h"

#include "app/Lang.h"
#include "export/TextNumbers.h"
#include "recorder/CardLayout.h"
#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace trevix {
namespace {

// Every label of the writer comes from the GUI section of the language texts, with english passed
// along with the key.
std::string Gui(std::string_view key, std::string_view english) {
    return Lang("GUI", key, english);
}

// A title field read like atoi: leading blanks and sign, then digits; none gives 0.
int FieldNumber(std::string_view field) {
    // Works like atoi on a field. For example, " -07" skips the blank, takes the sign and gives
    // -7; "12ab" gives 12; "ab" gives 0. No more digits are read once the value reaches 100000000,
    // so "1234567890" gives 123456789, and the result always fits in an int.
    std::size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '-' || field[at] == '+'))
        negative = field[at++] == '-';
    long value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9' && value < 100000000; ++at)
        value = value * 10 + (field[at] - '0');
    return static_cast<int>(negative ? -value : value);
}

// Leaves <IconStyle> open: AppendHead closes it at once, and AppendPlacemark first adds a
// <heading>.
void AppendIconStyle(std::string& out, std::string_view icon) {
    out += "<IconStyle><color>ff00ff00</color><scale>0.8</scale><Icon><href>";
    out += icon;
    out += "</href></Icon>";
}

} // namespace

bool HasUsableFix(const LogSample& sample) {
    return sample.byGpsValid != 0 && std::isfinite(sample.dLat) && std::isfinite(sample.dLon) &&
           std::abs(sample.dLat) <= 90.0 && std::abs(sample.dLon) <= 180.0;
}

// color is 0x00BBGGRR, so shifting it right by 16 gives blue, by 8 gives green, and the low byte
// is red. Only the low byte of opacity is used. For example, opacity 100 and color 0xFF give
// "640000FF", and opacity 256 gives alpha "00".
std::string KmlLineColor(int opacity, std::uint32_t color) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2X%.2X%.2X", static_cast<unsigned>(opacity) & 0xFF,
                  (color >> 16) & 0xFF, (color >> 8) & 0xFF);
    std::string result(text);
    std::snprintf(text, sizeof text, "%.2X", color & 0xFF);
    return result + text;
}

// The 1e9 bound keeps the float-to-int cast in range. For example, 270.5 becomes 270 and then -90;
// 180 stays 180; 360 becomes 0; -10.7 becomes -10; 400 stays 400.
int KmlHeading(float heading) {
    if (!std::isfinite(heading) || std::abs(heading) >= 1e9f)
        return 0;
    const int h = static_cast<int>(heading);
    return heading > 180.0f && heading <= 360.0f ? h - 360 : h;
}

// Each field of the title is read by FieldNumber and padded to 4 or 2 digits, so a field that is
// missing or not a number gives zeros.
std::string ExportFileTitle(std::string_view logTitle) {
    const RecorderTitle title(logTitle);
    std::string name = "MV_";
    AppendPadded(name, FieldNumber(title.Year()), 4);
    AppendPadded(name, FieldNumber(title.Month()), 2);
    AppendPadded(name, FieldNumber(title.Day()), 2);
    name += '_';
    AppendPadded(name, FieldNumber(title.Hour()), 2);
    AppendPadded(name, FieldNumber(title.Minute()), 2);
    AppendPadded(name, FieldNumber(title.Second()), 2);
    return name;
}

// The icon addresses are the host joined with the fixed paths. The labels are looked up here,
// once, rather than once for each placemark.
CKmlWriter::CKmlWriter(const KmlChoices& choices, std::string_view iconHost)
    : choices_(choices), arrow_(std::string(iconHost) + std::string(kKmlArrowPath)),
      eventArrow_(std::string(iconHost) + std::string(kKmlEventArrowPath)),
      year_(Gui("Year", "Year")), month_(Gui("Month", "Month")), day_(Gui("Day", "Day")),
      hour_(Gui("Hour", "Hour")), minute_(Gui("Minute", "Minute")),
      second_(Gui("Second", "Second")), date_(Gui("Date", "DATE")), time_(Gui("Time", "TIME")),
      speed_(Gui("Speed", "Speed")), heading_(Gui("Heading", "Heading")),
      degree_(Gui("Degree", "Degree")) {}

// t0Seconds is turned into recorder milliseconds for FromRecorderMs. The document name reads as
// year, month and day, each followed by its label, then the weekday in parentheses. The name is
// XML-escaped because the labels are language texts.
void CKmlWriter::AppendHead(std::string& out, std::int64_t t0Seconds) const {
    const SYSTEMTIME t0 = FromRecorderMs(t0Seconds * 1000);
    out += "\xEF\xBB\xBF";
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<kml xmlns=\"http://earth.google.com/kml/2.1\">";
    out += kExportEol;
    std::string name;
    AppendInt(name, t0.wYear);
    name += year_ + " ";
    AppendInt(name, t0.wMonth);
    name += month_ + " ";
    AppendInt(name, t0.wDay);
    name += day_ + " (" + DayName(t0.wDayOfWeek) + ")";
    out += "<Document><name>";
    AppendXmlEscaped(out, name);
    out += "</name>";
    out += kExportEol;
    out += "<Style id=\"point_style\">";
    out += kExportEol;
    AppendIconStyle(out, arrow_);
    out += "</IconStyle></Style>";
    out += kExportEol;
    out += "<Style id=\"pointRec_style\">";
    out += kExportEol;
    AppendIconStyle(out, eventArrow_);
    out += "</IconStyle></Style>";
    out += kExportEol;
    out += "<Style id=\"line_style\">";
    out += kExportEol;
    out +=
        "<LineStyle><color>" + KmlLineColor(choices_.opacity, choices_.color) + "</color><width>";
    AppendInt(out, choices_.width);
    out += "</width></LineStyle></Style>";
    out += kExportEol;
    // This folder stays open for the placemarks; AppendTail closes it under the same condition.
    if (choices_.points) {
        out += "<Folder><name>";
        AppendXmlEscaped(out, Gui("Pointer", "Pointer"));
        out += "</name>";
        out += kExportEol;
    }
}

void CKmlWriter::AppendPlacemark(std::string& out, const LogSample& sample,
                                 bool eventMarked) const {
    // Dividing and then multiplying by 1000 drops the milliseconds, so the name and the table show
    // whole seconds. For example, 12345678 becomes 12345000.
    const SYSTEMTIME at = FromRecorderMs(sample.llTime / 1000 * 1000);
    // The heading is worked out once and used for both the icon and the LookAt view.
    const int h = KmlHeading(sample.fCourse);
    out += "<Placemark><name>";
    AppendPadded(out, at.wHour, 2);
    out += ':';
    AppendPadded(out, at.wMinute, 2);
    out += ':';
    AppendPadded(out, at.wSecond, 2);
    out += "</name><Snippet/>";
    out += kExportEol;
    out += "<Style>";
    AppendIconStyle(out, eventMarked ? eventArrow_ : arrow_);
    out += "<heading>";
    AppendInt(out, h);
    out += "</heading></IconStyle></Style>";
    out += kExportEol;
    // KML coordinates put longitude first, then latitude, then altitude, which is always 0 here.
    out += "<Point><coordinates>";
    AppendFixed(out, sample.dLon, 6);
    out += ',';
    AppendFixed(out, sample.dLat, 6);
    out += ",0</coordinates></Point>";
    out += kExportEol;
    // The table sits inside CDATA, so its labels go in without XML escaping.
    out += "<description><![CDATA[<table><tr><td>" + date_ + "</td><td>";
    AppendInt(out, at.wYear);
    out += year_;
    AppendInt(out, at.wMonth);
    out += month_;
    AppendInt(out, at.wDay);
    out += day_ + "(" + DayName(at.wDayOfWeek) + ")</td></tr><tr><td>" + time_ + "</td><td>";
    AppendInt(out, at.wHour);
    out += hour_;
    AppendInt(out, at.wMinute);
    out += minute_;
    AppendInt(out, at.wSecond);
    out += second_ + "</td></tr><tr><td>" + speed_ + "</td><td>";
    AppendFixed(out, sample.fSpeed, 1);
    out += "km/h</td></tr><tr><td>" + heading_ + "</td><td>";
    // The table shows the raw course to one decimal place, while the icon and the view use the
    // heading from KmlHeading.
    AppendFixed(out, sample.fCourse, 1);
    out += degree_ + "</td></tr></table>]]></description>";
    out += kExportEol;
    out += "<LookAt><longitude>";
    AppendFixed(out, sample.dLon, 6);
    out += "</longitude><latitude>";
    AppendFixed(out, sample.dLat, 6);
    out += "</latitude><tilt>50</tilt><range>400</range><heading>";
    AppendInt(out, h);
    out += "</heading></LookAt>";
    out += kExportEol;
    out += "</Placemark>";
    out += kExportEol;
}

// Each point ends with a space, and that space separates it from the next point in the coordinates
// list.
void CKmlWriter::AppendRoutePoint(std::string& route, const LogSample& sample) {
    AppendFixed(route, sample.dLon, 6);
    route += ',';
    AppendFixed(route, sample.dLat, 6);
    route += ",0 ";
}

// The route is written as it is; with route chosen but no points collected, the coordinates
// element is empty.
void CKmlWriter::AppendTail(std::string& out, std::string_view route) const {
    if (choices_.points) {
        out += "</Folder>";
        out += kExportEol;
    }
    if (choices_.route) {
        out += "<Folder><name>";
        AppendXmlEscaped(out, Gui("Route", "Route"));
        out += "</name>";
        out += kExportEol;
        out += "<Placemark><name></name>";
        out += kExportEol;
        out += "<styleUrl>#line_style</styleUrl>";
        out += kExportEol;
        out += "<LineString id=\"CarRoute\"><tessellate>1</tessellate>";
        out += kExportEol;
        out += "<coordinates>";
        out += route;
        out += "</coordinates></LineString>";
        out += kExportEol;
        out += "</Placemark>";
        out += kExportEol;
        out += "</Folder>";
        out += kExportEol;
    }
    out += "</Document>";
    out += kExportEol;
    out += "</kml>";
    out += kExportEol;
}

} // namespace trevix
