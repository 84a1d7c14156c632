// Map server requests: whatever arrives, the handler answers within its buffer, sends a body
// only with a header, seeks only for a click that names this server, and the tile reader takes
// only tiles inside the zoom's range.
#include "mapctrl/MapGoogle.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct CountingSink final : trevix::IMapPositionSink {
    int seeks = 0;
    void GotoVideo(std::int32_t, std::int32_t) override { ++seeks; }
    bool IsPageReady() const override { return true; }
    bool UpdateMap() override { return false; }
    void NoData() override {}
};

} // namespace

constexpr int kPort = 9865;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trevix;
    static std::vector<char> response(kMapBufferSize);
    const std::string_view request(reinterpret_cast<const char*>(data), size);

    CountingSink sink;
    CMapGoogle handler;
    handler.SetPositionSink(&sink);
    handler.SetServerPort(kPort);
    handler.SetPage("<html>" + ProviderPlaceholder() + "</html>");
    handler.Files().SetIcons("A", "C", "N");

    std::fill(response.begin(), response.end(), '\0');
    const int length = handler.ProcessRequest(request, response);
    if (length < -1 || length > static_cast<int>(kMapBufferSize))
        std::abort();
    if (!handler.PendingBody().empty() && length <= 0)
        std::abort();
    const std::string_view cut = request.substr(0, std::min(size, kMaxMapRequestBytes));
    if (sink.seeks > 0 && !HostIsLoopback(cut, kPort))
        std::abort();

    const std::string_view line = FirstRequestLine(request);
    if (line.find('\n') != std::string_view::npos)
        std::abort();
    if (const auto path = RequestPath(line))
        if (const auto tile = ParseTilePath(*path))
            if (tile->z > kMaxTileZoom || tile->x < 0 || tile->y < 0 ||
                tile->x >= (std::int64_t{1} << tile->z) || tile->y >= (std::int64_t{1} << tile->z))
                std::abort();
    return 0;
}
