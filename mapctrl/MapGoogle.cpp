/*
 * Turns one received request into a response buffer and an optional body. The request is cut to
 * its limit and must have a first line and a loopback Host header. It is then dispatched as the
 * page, a marker click, or one of the files of files_. A file answer writes only the header; its
 * bytes stay in files_ and are exposed through body_ until the next request.
 */
#include "mapctrl/MapGoogle.h"

#include <algorithm>
#include <cstdio>

namespace trevix {

int CMapGoogle::ProcessRequest(std::string_view request, std::span<char> response) {
    // The pending body is cleared first, so a request that fails sends no stale bytes.
    body_ = {};
    if (response.size() < kMapBufferSize)
        return -1;
    request = request.substr(0, std::min(request.size(), kMaxMapRequestBytes));
    const std::string_view line = FirstRequestLine(request);
    // The Host check comes before any path is read, so a refused request triggers no seek and no
    // file read.
    if (line.empty() || !HostIsLoopback(request, port_))
        return -1;

    PositionRequest position;
    switch (ParseRequest(line, position)) {
    case kRequestPage:
        // BuildPageResponse measures up to the first zero byte, so this relies on the caller's
        // zeroed buffer.
        return static_cast<int>(BuildPageResponse(page_, provider_, response));
    case kRequestPosition:
        OnPositionRequest(position);
        std::fill(response.begin(), response.end(), '\0');
        return 0;
    default:
        break;
    }

    const std::optional<std::string_view> path = RequestPath(line);
    const std::optional<MapFile> file = path ? files_.Lookup(*path) : std::nullopt;
    if (!file)
        return -1;
    // The content type is a string_view with no terminator, hence %.*s. For example, a 1234-byte
    // PNG gives "HTTP/1.0 200\nContent-type: image/png\nContent-length: 1234\n\n".
    const int length = std::snprintf(response.data(), response.size(),
                                     "HTTP/1.0 200\nContent-type: %.*s\nContent-length: %zu\n\n",
                                     static_cast<int>(file->contentType.size()),
                                     file->contentType.data(), file->bytes.size());
    // A negative result or a header cut off by the buffer size sends nothing.
    if (length <= 0 || static_cast<std::size_t>(length) >= response.size())
        return -1;
    body_ = file->bytes;
    return length;
}

void CMapGoogle::OnPositionRequest(const PositionRequest& position) {
    // Without a sink, a click is ignored.
    if (sink_ == nullptr)
        return;
    sink_->GotoVideo(position.evtLgIdx, position.frmIdx);
    // The map only moves once the page is ready, and NoData is called when UpdateMap had nothing
    // to show.
    if (sink_->IsPageReady() && !sink_->UpdateMap())
        sink_->NoData();
}

} // namespace trevix
