// Reading the requests that the map page sends to the local map server: the first line, the
// page and click ("/POSITION/") paths, the paths of the page's own files, and the Host check.
// Requests come from a socket and are never trusted: every function here reads only inside the
// text it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace trevix {

// Size of the receive and of the response buffer; a request is cut at one byte less.
inline constexpr std::size_t kMapBufferSize = 16384;
inline constexpr std::size_t kMaxMapRequestBytes = kMapBufferSize - 1;

// A click on a marker: where it was and the indices the marker was created with.
struct PositionRequest {
    double latitude = 0.0;
    double longitude = 0.0;
    std::int32_t evtLgIdx = 0;
    std::int32_t frmIdx = 0;
};

// Kinds of ParseRequest.
inline constexpr int kRequestMalformed = -1;
inline constexpr int kRequestPage = 1;
inline constexpr int kRequestPosition = 4;

// The first line: leading line feeds skipped, cut before the next line feed (a carriage return
// before it stays). Empty when the request holds nothing but line feeds.
std::string_view FirstRequestLine(std::string_view request);

// Splits the line into tokens at runs of "/": token 1 must begin with "GET"; a token 2 that
// begins with a space asks for the page; one that begins with "POSITION" is a click whose
// tokens 3 to 6 give latitude, longitude, evtLgIdx and frmIdx (longest numeric prefix, C
// locale; no number reads as 0). Anything else, or a missing token, is malformed.
int ParseRequest(std::string_view firstLine, PositionRequest& position);

// The path of a "GET <path> ..." line (up to the next space, carriage return or the end), or
// nothing for another method or a path that does not begin with "/".
std::optional<std::string_view> RequestPath(std::string_view firstLine);

// A tile of a z/x/y tile source asked for as "/tiles/<z>/<x>/<y>.<ext>": plain decimal digits,
// z at most kMaxTileZoom, x and y below 2^z, ext "png" or "jpg".
inline constexpr int kMaxTileZoom = 22;
struct TileAddress {
    int z = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::string_view extension;
};
std::optional<TileAddress> ParseTilePath(std::string_view path);

// True when the request's header lines (after the first, up to the first empty line) hold
// exactly one Host header and it names this server: "127.0.0.1:<port>" or "localhost:<port>".
// A page of another site that reaches the port through a name of its own (DNS rebinding) sends
// its own name and is refused.
bool HostIsLoopback(std::string_view request, int port);

} // namespace trevix
