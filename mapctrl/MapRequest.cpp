/*
 * Parses untrusted request text using only string_view operations that stay inside the given text.
 * The handler calls FirstRequestLine, then HostIsLoopback, then ParseRequest, and for any other
 * request RequestPath and ParseTilePath. The private helpers split a line at runs of "/", read
 * numbers that the C library would accept, read tile numbers as plain digits, and compare header
 * names without regard to case.
 */
#include "mapctrl/MapRequest.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace trevix {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // without reading past its end.
    return text.substr(0, prefix.size()) == prefix;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded, and every other byte must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    // Line feed is not trimmed because lines have already been split at it.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The C library's number readers skip leading white space and take a "+"; from_chars does
// neither, so both are done here. Text without a number reads as 0.
std::string_view NumberStart(std::string_view token) {
    while (!token.empty() &&
           (token.front() == ' ' || (token.front() >= '\t' && token.front() <= '\r')))
        token.remove_prefix(1);
    // A "+" is dropped only when a "-" does not follow. In "+-5" it stays, from_chars then fails,
    // and the value is 0.
    if (!token.empty() && token.front() == '+' && token.size() > 1 && token[1] != '-')
        token.remove_prefix(1);
    return token;
}

double ReadDouble(std::string_view token) {
    token = NumberStart(token);
    double value = 0.0;
    // from_chars reads the longest numeric prefix, so "3.5abc" gives 3.5. No number at all, or one
    // out of range, gives 0.
    if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc())
        return 0.0;
    return value;
}

std::int32_t ReadInt(std::string_view token) {
    token = NumberStart(token);
    std::int32_t value = 0;
    // A value outside the 32-bit range is reported as out of range and reads as 0.
    if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc())
        return 0;
    return value;
}

// Up to six "/"-separated tokens, each found by skipping a run of "/".
std::size_t Tokens(std::string_view line, std::array<std::string_view, 6>& tokens) {
    std::size_t count = 0;
    std::size_t at = 0;
    // "GET /POSITION/1.5/2.5/3/4 HTTP/1.0" yields "GET ", "POSITION", "1.5", "2.5", "3" and "4
    // HTTP", and stops at six. Every token is non-empty.
    while (count < tokens.size()) {
        at = line.find_first_not_of('/', at);
        if (at == std::string_view::npos)
            break;
        // find returns npos for the last token, and min turns that into the end of the line.
        const std::size_t end = std::min(line.find('/', at), line.size());
        tokens[count++] = line.substr(at, end - at);
        at = end;
    }
    return count;
}

// Plain decimal digits, at most 7 of them (the largest tile index at zoom 22 has 7).
std::optional<std::int64_t> ReadTileNumber(std::string_view text) {
    // Seven digits keep the value below ten million, so it cannot overflow. A sign, a blank or an
    // empty text is refused.
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string_view FirstRequestLine(std::string_view request) {
    // Only line feeds are skipped here, so a carriage return stays part of the line.
    const std::size_t start = request.find_first_not_of('\n');
    if (start == std::string_view::npos)
        return {};
    request.remove_prefix(start);
    return request.substr(0, request.find('\n'));
}

int ParseRequest(std::string_view firstLine, PositionRequest& position) {
    std::array<std::string_view, 6> tokens;
    const std::size_t count = Tokens(firstLine, tokens);
    // For "GET / HTTP/1.0" the tokens are "GET ", " HTTP" and "1.0".
    if (count < 2 || !StartsWith(tokens[0], "GET"))
        return kRequestMalformed;
    // Tokens are never empty, so front() always has a character, and a space right after "/" marks
    // the bare page path.
    if (tokens[1].front() == ' ')
        return kRequestPage;
    // A click needs "POSITION" followed by four more tokens. Extra text after the fourth number
    // ends up inside that token and is ignored by the number reader.
    if (!StartsWith(tokens[1], "POSITION") || count < 6)
        return kRequestMalformed;
    position.latitude = ReadDouble(tokens[2]);
    position.longitude = ReadDouble(tokens[3]);
    position.evtLgIdx = ReadInt(tokens[4]);
    position.frmIdx = ReadInt(tokens[5]);
    return kRequestPosition;
}

std::optional<std::string_view> RequestPath(std::string_view firstLine) {
    // The test is for exactly "GET /", so another method, a missing path or a double space yields
    // nothing.
    if (!StartsWith(firstLine, "GET /"))
        return std::nullopt;
    std::string_view path = firstLine.substr(4);
    // The path runs to the first space or carriage return, so any query text stays in it.
    return path.substr(0, std::min(path.find_first_of(" \r"), path.size()));
}

std::optional<TileAddress> ParseTilePath(std::string_view path) {
    constexpr std::string_view prefix = "/tiles/";
    if (!StartsWith(path, prefix))
        return std::nullopt;
    path.remove_prefix(prefix.size());
    std::array<std::string_view, 3> parts;
    // The first two parts end at a slash and may be empty; ReadTileNumber refuses them then.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t slash = path.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        parts[i] = path.substr(0, slash);
        path.remove_prefix(slash + 1);
    }
    // The extension is everything after the first dot, so "5.png.png" has extension "png.png" and
    // is refused.
    const std::size_t dot = path.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    parts[2] = path.substr(0, dot);
    const std::string_view extension = path.substr(dot + 1);
    if (extension != "png" && extension != "jpg")
        return std::nullopt;
    const auto z = ReadTileNumber(parts[0]);
    const auto x = ReadTileNumber(parts[1]);
    const auto y = ReadTileNumber(parts[2]);
    if (!z || !x || !y || *z > kMaxTileZoom)
        return std::nullopt;
    // At z 3 the side is 8, so x and y must each lie between 0 and 7.
    const std::int64_t side = std::int64_t{1} << *z;
    if (*x >= side || *y >= side)
        return std::nullopt;
    // The extension views the caller's path text and must not outlive it.
    return TileAddress{static_cast<int>(*z), *x, *y, extension};
}

bool HostIsLoopback(std::string_view request, int port) {
    const std::size_t firstEnd = request.find('\n');
    // A request with no line feed has no header lines and is refused.
    if (firstEnd == std::string_view::npos)
        return false;
    std::string_view rest = request.substr(firstEnd + 1);
    std::optional<std::string_view> host;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        // min keeps the last line, which may lack a line feed, from stepping past the end.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // A line that is blank or holds only a carriage return ends the headers, and later lines
        // are not read.
        if (TrimBlanks(line).empty())
            break;
        const std::size_t colon = line.find(':');
        // The name before the colon is compared untrimmed, so "Host :" or a leading blank does not
        // count as a Host header.
        if (colon == std::string_view::npos || !EqualsNoCase(line.substr(0, colon), "host"))
            continue;
        if (host)
            return false; // two Host headers: which one a proxy believed is unknown
        host = TrimBlanks(line.substr(colon + 1));
    }
    if (!host)
        return false;
    const std::string portText = ":" + std::to_string(port);
    return EqualsNoCase(*host, "127.0.0.1" + portText) ||
           EqualsNoCase(*host, "localhost" + portText);
}

} // namespace trevix
