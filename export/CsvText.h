// CSV text of the GPS log: a header row, then one row per log sample with every field of the
// sample and the log file it came from. UTF-8, C-locale numbers, CR LF rows (RFC 4180); a value
// that is no number is an empty field.
#pragma once

#include "recorder/FrameInfo.h"

#include <string>
#include <string_view>

namespace trevix {

class CCsvWriter {
public:
    static void AppendHeader(std::string& out);
    static void AppendRow(std::string& out, std::string_view logTitle, const LogSample& sample);
};

// A CSV field: quoted (with quotes doubled) when it holds a comma, quote or line break.
void AppendCsvField(std::string& out, std::string_view field);

} // namespace trevix
