/*
 * Builds GPX 1.1 text piece by piece: AppendHead, then the waypoints, AppendTrackStart, and for
 * each log file AppendSegmentStart, its track points and AppendSegmentEnd, and finally AppendTail.
 * Each call appends whole elements ended by kExportEol, so the caller must keep this order to get
 * well-formed XML. Times come from IsoUtcTime, and a time it cannot write leaves its element out.
 */
#include "export/GpxText.h"

#include "export/KmlText.h"
#include "export/TextNumbers.h"

#include <cmath>
#include <ctime>

namespace trevix {
namespace {

void AppendLatLon(std::string& out, const LogSample& sample) {
    // Ends the start tag with '>' after the attributes, so the caller appends the child elements
    // and the end tag.
    out += " lat=\"";
    AppendFixed(out, sample.dLat, 7);
    out += "\" lon=\"";
    AppendFixed(out, sample.dLon, 7);
    out += "\">";
}

void AppendTime(std::string& out, std::int64_t ms) {
    const std::string time = IsoUtcTime(ms);
    if (!time.empty())
        out += "<time>" + time + "</time>";
}

} // namespace

std::string IsoUtcTime(std::int64_t ms) {
    // Rounds toward minus infinity for negative times: -1500 ms gives -1 - 1 = -2 s, which is the
    // second that contains it.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    std::tm fields{};
    // A failed conversion or a year beyond four digits returns empty, which makes AppendTime drop
    // the element.
    if (gmtime_r(&seconds, &fields) == nullptr || fields.tm_year < -1900 ||
        fields.tm_year > 9999 - 1900)
        return {};
    std::string text;
    AppendPadded(text, fields.tm_year + 1900, 4);
    text += '-';
    AppendPadded(text, fields.tm_mon + 1, 2);
    text += '-';
    AppendPadded(text, fields.tm_mday, 2);
    text += 'T';
    AppendPadded(text, fields.tm_hour, 2);
    text += ':';
    AppendPadded(text, fields.tm_min, 2);
    text += ':';
    AppendPadded(text, fields.tm_sec, 2);
    text += 'Z';
    return text;
}

void CGpxWriter::AppendHead(std::string& out, std::string_view name, std::int64_t t0Ms) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += kExportEol;
    out += "<gpx version=\"1.1\" creator=\"Trevix\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
           "http://www.topografix.com/GPX/1/1/gpx.xsd\">";
    out += kExportEol;
    out += "<metadata><name>";
    AppendXmlEscaped(out, name);
    out += "</name>";
    AppendTime(out, t0Ms);
    out += "</metadata>";
    out += kExportEol;
}

void CGpxWriter::AppendWaypoint(std::string& out, const LogSample& position, std::int64_t timeMs,
                                std::string_view name) {
    out += "<wpt";
    AppendLatLon(out, position);
    AppendTime(out, timeMs);
    out += "<name>";
    AppendXmlEscaped(out, name);
    out += "</name><type>event</type></wpt>";
    out += kExportEol;
}

void CGpxWriter::AppendTrackStart(std::string& out, std::string_view name) {
    out += "<trk><name>";
    AppendXmlEscaped(out, name);
    out += "</name>";
    out += kExportEol;
}

void CGpxWriter::AppendSegmentStart(std::string& out) {
    out += "<trkseg>";
    out += kExportEol;
}

void CGpxWriter::AppendTrackPoint(std::string& out, const LogSample& sample) {
    out += "<trkpt";
    AppendLatLon(out, sample);
    // A non-finite altitude leaves out the ele element rather than writing nan.
    if (std::isfinite(sample.fAltitude)) {
        out += "<ele>";
        AppendFixed(out, sample.fAltitude, 1);
        out += "</ele>";
    }
    AppendTime(out, sample.llTime);
    // Non-finite or negative speeds are left out, as are courses outside the range from 0 up to
    // below 360. The extension element is written only when one of the two remains.
    const bool speed = std::isfinite(sample.fSpeed) && sample.fSpeed >= 0.0f;
    const bool course =
        std::isfinite(sample.fCourse) && sample.fCourse >= 0.0f && sample.fCourse < 360.0f;
    if (speed || course) {
        out += "<extensions><gpxtpx:TrackPointExtension>";
        if (speed) {
            out += "<gpxtpx:speed>";
            // Speed is in km/h, and dividing by 3.6 gives m/s, so 36 km/h is written as 10.00.
            AppendFixed(out, sample.fSpeed / 3.6, 2);
            out += "</gpxtpx:speed>";
        }
        if (course) {
            // Rounding must not give 360, which lies outside the course's range.
            const double rounded = std::round(sample.fCourse * 10.0) / 10.0;
            out += "<gpxtpx:course>";
            // For example, 359.96 rounds to 360.0 and is written as 0.0.
            AppendFixed(out, rounded >= 360.0 ? 0.0 : rounded, 1);
            out += "</gpxtpx:course>";
        }
        out += "</gpxtpx:TrackPointExtension></extensions>";
    }
    out += "</trkpt>";
    out += kExportEol;
}

void CGpxWriter::AppendSegmentEnd(std::string& out) {
    out += "</trkseg>";
    out += kExportEol;
}

void CGpxWriter::AppendTail(std::string& out, bool trackStarted) {
    // Closes the trk element only when AppendTrackStart was called.
    if (trackStarted) {
        out += "</trk>";
        out += kExportEol;
    }
    out += "</gpx>";
    out += kExportEol;
}

} // namespace trevix
