// The request handler: which requests are answered, with what, and what a click sets off.
#include "mapctrl/MapGoogle.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevix {
namespace {

// This port must match the one in the default Host header of Request.
constexpr int kPort = 9867;

// Records each seek and counts the map updates and no-data calls, so a test can tell what a click
// set off.
struct RecordingSink final : IMapPositionSink {
    std::vector<std::pair<int, int>> seeks;
    bool pageReady = true;
    bool updateResult = false;
    int updates = 0, noData = 0;
    void GotoVideo(std::int32_t evtLgIdx, std::int32_t frmIdx) override {
        seeks.emplace_back(evtLgIdx, frmIdx);
    }
    bool IsPageReady() const override { return pageReady; }
    bool UpdateMap() override {
        ++updates;
        return updateResult;
    }
    void NoData() override { ++noData; }
};

// The default Host is the loopback address with this server's port, which is the only host the
// handler answers.
std::string Request(std::string_view firstLine, std::string_view host = "127.0.0.1:9867") {
    return std::string(firstLine) + "\r\nHost: " + std::string(host) + "\r\nAccept: */*\r\n\r\n";
}

class MapGoogleTest : public ::testing::Test {
protected:
    // The response buffer is as large as the handler's buffer, and the page holds the provider
    // placeholder, as the page length check needs.
    MapGoogleTest() : response_(kMapBufferSize, '\0') {
        handler_.SetPositionSink(&sink_);
        handler_.SetServerPort(kPort);
        handler_.SetPage("<html>" + ProviderPlaceholder() + "</html>");
    }
    // The bytes that would be sent, or "-" for nothing.
    std::string Process(std::string_view request) {
        std::fill(response_.begin(), response_.end(), '\0');
        const int length = handler_.ProcessRequest(request, response_);
        // A negative length means nothing is sent, shown as "-"; a length of 0 is a reply with no
        // bytes, shown as "".
        if (length < 0)
            return "-";
        // A body such as a file is kept apart from the buffer, and the header and body are joined
        // here as they would go out.
        const auto body = handler_.PendingBody();
        return std::string(response_.data(), length) + std::string(body.data(), body.size());
    }

    RecordingSink sink_;
    CMapGoogle handler_;
    std::vector<char> response_;
};

TEST_F(MapGoogleTest, PageIsServedOnlyToThisServer) {
    const std::string page = Process(Request("GET / HTTP/1.1"));
    EXPECT_EQ(page.substr(0, 38), kPageHeader);
    // 38 header bytes, 13 for "<html></html>", and the placeholder, which is patched in place and
    // so keeps its length.
    EXPECT_EQ(page.size(), 38 + 13 + kProviderPlaceholderLength);
    EXPECT_EQ(Process(Request("GET / HTTP/1.1", "attacker.example:9867")), "-");
    // A request with no Host header is refused, as is one naming another host.
    EXPECT_EQ(Process("GET / HTTP/1.1\r\n\r\n"), "-");
    EXPECT_EQ(Process(Request("GET /favicon.ico HTTP/1.1")), "-");
    EXPECT_EQ(Process("\n\n\n\n\n"), "-");
}

TEST_F(MapGoogleTest, ClickSeeksAndRefreshesTheMap) {
    // Of the four fields, only the last two reach GotoVideo; the two coordinates are not passed
    // on.
    EXPECT_EQ(Process(Request("GET /POSITION/35.5/139.25/2/480/ HTTP/1.1")), "");
    EXPECT_EQ(sink_.seeks, (std::vector<std::pair<int, int>>{{2, 480}}));
    EXPECT_EQ(sink_.updates, 1);
    EXPECT_EQ(sink_.noData, 1); // UpdateMap found nothing: the page leaves its loading state

    sink_.updateResult = true;
    // Indices beyond 16 bits pass through whole, and since UpdateMap now succeeds, NoData is not
    // called again.
    Process(Request("GET /POSITION/1/2/65537/131074/ HTTP/1.1"));
    EXPECT_EQ(sink_.seeks.back(), std::make_pair(65537, 131074));
    EXPECT_EQ(sink_.noData, 1);

    sink_.pageReady = false;
    Process(Request("GET /POSITION/1/2/3/4/ HTTP/1.1"));
    // The count stays at 2: while the page is not ready the click still seeks, but the map is not
    // updated.
    EXPECT_EQ(sink_.updates, 2);

    // Dropped without a seek: fields missing, or a click from another site.
    EXPECT_EQ(Process(Request("GET /POSITION/35.5 HTTP/1.1")), "-");
    EXPECT_EQ(Process(Request("GET /POSITION/1/2/3/4/ HTTP/1.1", "rebound.example:9867")), "-");
    // There are three seeks, one for each accepted click; neither dropped request added one.
    EXPECT_EQ(sink_.seeks.size(), 3u);
}

TEST_F(MapGoogleTest, LongRequestIsCutAndOnlyItsFirstLineMatters) {
    std::string request = Request("GET /POSITION/1/2/7/9/ HTTP/1.1");
    // The padding goes before the closing blank line, so the request is longer than the cut while
    // its first line and Host stay in front.
    request.insert(request.size() - 2, "X-Pad: " + std::string(20000, 'a') + "\r\n");
    EXPECT_EQ(Process(request), "");
    EXPECT_EQ(sink_.seeks.back(), std::make_pair(7, 9));
    // A Host header past the cut is not seen.
    EXPECT_EQ(Process("GET / HTTP/1.1\r\nX-Pad: " + std::string(20000, 'a') +
                      "\r\nHost: 127.0.0.1:9867\r\n\r\n"),
              "-");
}

TEST_F(MapGoogleTest, ServesLeafletIconsAndTilesOnly) {
    test::TempDir dir;
    dir.Write("leaflet/leaflet.js", "L={}");
    dir.Write("leaflet/leaflet.css", ".leaflet{}");
    dir.Write("tiles/2/1/3.png", "PNGTILE");
    ASSERT_TRUE(handler_.Files().LoadLeaflet(dir.Path() / "leaflet"));
    handler_.Files().SetIcons("ARROW", "CAMERA", "NODE");
    ASSERT_TRUE(handler_.Files().SetTileSource(dir.Path() / "tiles"));

    // Each file reply is an HTTP/1.0 header with the content type and the byte count, then the
    // bytes.
    EXPECT_EQ(Process(Request("GET /leaflet/leaflet.js HTTP/1.1")),
              "HTTP/1.0 200\nContent-type: application/javascript\nContent-length: 4\n\nL={}");
    // The icon served is the second string given to SetIcons.
    EXPECT_EQ(Process(Request("GET /camera.png HTTP/1.1")),
              "HTTP/1.0 200\nContent-type: image/png\nContent-length: 6\n\nCAMERA");
    EXPECT_EQ(Process(Request("GET /tiles/2/1/3.png HTTP/1.1")),
              "HTTP/1.0 200\nContent-type: image/png\nContent-length: 7\n\nPNGTILE");
    // A missing tile, a path with "..", a folder, a file not loaded, and a path with a query are
    // all refused.
    for (const char* path : {"/tiles/2/1/2.png", "/tiles/../leaflet/leaflet.js", "/leaflet/",
                             "/leaflet/leaflet.js.map", "/arrow.png?x"})
        EXPECT_EQ(Process(Request(std::string("GET ") + path + " HTTP/1.1")), "-") << path;
    // Even icons are refused to a request naming another host.
    EXPECT_EQ(Process(Request("GET /node.png HTTP/1.1", "evil:1")), "-");
}

TEST(MapFilesTest, SystemLeafletIsFound) {
    const auto folder = FindLeafletFolder();
    if (folder.empty())
        GTEST_SKIP() << "libjs-leaflet is not installed";
    CMapFiles files;
    ASSERT_TRUE(files.LoadLeaflet(folder));
    const auto script = files.Lookup("/leaflet/leaflet.js");
    ASSERT_TRUE(script);
    // More than 10000 bytes shows that the installed library file was read.
    EXPECT_GT(script->bytes.size(), 10000u);
}

} // namespace
} // namespace trevix
