/*
 * Builds CSV text of the GPS log. AppendHeader writes the column names once, then AppendRow writes
 * one line per sample in the same column order, each line ended with kExportEol. Numbers go
 * through shared helpers for padded and integer values, and the log title goes through
 * AppendCsvField's quoting. The header and the row both have nineteen columns in matching order,
 * so a column added to one needs the same place in the other.
 */
#include "export/CsvText.h"

#include "export/KmlText.h"
#include "export/TextNumbers.h"
#include "recorder/RecorderTime.h"

#include <array>
#include <charconv>
#include <cmath>

namespace trevix {
namespace {

// The shortest text that reads back as the same value; empty for values that are no number.
template <typename Float>
void AppendShortest(std::string& out, Float value) {
    // Infinity and NaN write nothing, which leaves an empty field between the commas.
    if (!std::isfinite(value))
        return;
    std::array<char, 64> buffer{};
    // With no precision given, to_chars writes the shortest form that parses back to the same
    // value of the argument's own type, so a float keeps float digits.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

void AppendDateTime(std::string& out, const SYSTEMTIME& time) {
    AppendPadded(out, time.wYear, 4);
    out += '-';
    AppendPadded(out, time.wMonth, 2);
    out += '-';
    AppendPadded(out, time.wDay, 2);
    out += ' ';
    AppendPadded(out, time.wHour, 2);
    out += ':';
    AppendPadded(out, time.wMinute, 2);
    out += ':';
    AppendPadded(out, time.wSecond, 2);
}

} // namespace

void AppendCsvField(std::string& out, std::string_view field) {
    // Quoting happens only when needed: for example a"b is written as "a""b" with quotes around
    // it, while plain text is copied as it is.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void CCsvWriter::AppendHeader(std::string& out) {
    out += "file,time_ms,local_time,gps_valid,latitude,longitude,altitude_m,speed_kmh,"
           "course_deg,satellites_used,hdop,satellites_in_view,gps_utc,car_signal,g_x,g_y,g_z,"
           "status,speed_raw";
    out += kExportEol;
}

void CCsvWriter::AppendRow(std::string& out, std::string_view logTitle, const LogSample& s) {
    AppendCsvField(out, logTitle);
    out += ',';
    AppendInt(out, s.llTime);
    out += ',';
    AppendDateTime(out, FromRecorderMs(s.llTime));
    out += ',';
    AppendInt(out, s.byGpsValid);
    out += ',';
    AppendShortest(out, s.dLat);
    out += ',';
    AppendShortest(out, s.dLon);
    out += ',';
    AppendShortest(out, s.fAltitude);
    out += ',';
    AppendShortest(out, s.fSpeed);
    out += ',';
    AppendShortest(out, s.fCourse);
    out += ',';
    AppendInt(out, s.bySatUsed);
    out += ',';
    AppendShortest(out, s.fHdop);
    out += ',';
    AppendInt(out, s.bySatView);
    out += ',';
    AppendDateTime(out, s.stGpsTime);
    out += ',';
    AppendInt(out, s.byCarSignal);
    out += ',';
    AppendShortest(out, s.fGx);
    out += ',';
    AppendShortest(out, s.fGy);
    out += ',';
    AppendShortest(out, s.fGz);
    out += ',';
    AppendInt(out, s.byStatus);
    out += ',';
    AppendInt(out, s.wSpeedRaw);
    out += kExportEol;
}

} // namespace trevix
