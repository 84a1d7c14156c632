// The map server's request handler: turns one received request into the bytes to send back.
// It answers the page, the page's own files and a marker click; everything else is answered
// with nothing, and the connection is closed. Plain code: no sockets, so tests and the fuzz
// target drive it with text.
#pragma once

#include "mapctrl/MapFiles.h"
#include "mapctrl/MapPage.h"
#include "mapctrl/MapRequest.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace trevix {

// What a marker click sets off; the map manager implements it.
class IMapPositionSink {
public:
    virtual ~IMapPositionSink() = default;
    // The play control's seek: the indices come back exactly as the marker was given them
    // (they are not checked here; the play control checks them against what is loaded).
    virtual void GotoVideo(std::int32_t evtLgIdx, std::int32_t frmIdx) = 0;
    virtual bool IsPageReady() const = 0;
    // Moves the map to what is shown now; false when there was nothing to show.
    virtual bool UpdateMap() = 0;
    // The page's "noData": ends its loading state.
    virtual void NoData() = 0;
};

class CMapGoogle {
public:
    CMapGoogle() = default;
    CMapGoogle(const CMapGoogle&) = delete;
    CMapGoogle& operator=(const CMapGoogle&) = delete;

    // The sink must outlive the handler or be replaced by nullptr before it goes.
    void SetPositionSink(IMapPositionSink* sink) { sink_ = sink; }
    // The page for the chosen map type, as the owner read it.
    void SetPage(std::string page) { page_ = std::move(page); }
    void SetProviderParameters(ProviderParameters parameters) { provider_ = std::move(parameters); }
    // The port the server listens on: requests must name it in their Host header.
    void SetServerPort(int port) { port_ = port; }
    CMapFiles& Files() { return files_; }

    // Processes a request (the received bytes, cut at kMaxMapRequestBytes) into response (at
    // least kMapBufferSize bytes, cleared to zero): the number of its bytes to send, or -1 for
    // nothing. A file's header is put in response and its bytes are PendingBody(), to be sent
    // after it. A click answers 0: it is acted on, nothing is sent.
    int ProcessRequest(std::string_view request, std::span<char> response);
    // Bytes to send after the response of the last ProcessRequest; valid until the next one.
    std::span<const char> PendingBody() const { return body_; }

    void OnPositionRequest(const PositionRequest& position);

private:
    IMapPositionSink* sink_ = nullptr;
    std::string page_;
    ProviderParameters provider_;
    int port_ = 0;
    CMapFiles files_;
    std::span<const char> body_;
};

} // namespace trevix
