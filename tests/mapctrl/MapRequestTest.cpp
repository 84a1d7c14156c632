// Reading the map page's requests: first line, page and click paths, file paths, Host check.
#include "mapctrl/MapRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace trevix {
namespace {

// Parses into a local PositionRequest and copies it out only when a pointer is given, so checks
// that need only the request kind can omit it.
int Parse(std::string_view line, PositionRequest* out = nullptr) {
    PositionRequest position;
    const int kind = ParseRequest(line, position);
    if (out)
        *out = position;
    return kind;
}

// The first line starts after any leading "\n" characters and ends at the next "\n", keeping its
// "\r". Input with no "\n" is returned whole, and input made only of "\n" (or empty) gives an
// empty line.
TEST(MapRequestTest, FirstLineSkipsLineFeedsAndKeepsCarriageReturn) {
    EXPECT_EQ(FirstRequestLine("\n\nGET / HTTP/1.1\r\nHost: x\r\n"), "GET / HTTP/1.1\r");
    EXPECT_EQ(FirstRequestLine("GET /"), "GET /");
    EXPECT_TRUE(FirstRequestLine("\n\n\n\n").empty());
    EXPECT_TRUE(FirstRequestLine("").empty());
}

// Only "GET /" followed by a further token counts as the page. Any other path or method, or a line
// cut short, is kRequestMalformed.
TEST(MapRequestTest, PageAndOtherPaths) {
    EXPECT_EQ(Parse("GET / HTTP/1.1\r"), kRequestPage);
    EXPECT_EQ(Parse("GET / HTTP/1.0"), kRequestPage);
    EXPECT_EQ(Parse("GET /favicon.ico HTTP/1.1\r"), kRequestMalformed);
    EXPECT_EQ(Parse("POST / HTTP/1.1"), kRequestMalformed);
    EXPECT_EQ(Parse("GET"), kRequestMalformed);
    EXPECT_EQ(Parse("GET /"), kRequestMalformed); // no token after the root
    EXPECT_EQ(Parse("////"), kRequestMalformed);
    EXPECT_EQ(Parse(""), kRequestMalformed);
}

// A position request needs four fields after POSITION, each followed by "/". Each field is read in
// the C locale.
TEST(MapRequestTest, PositionFieldsInCLocale) {
    PositionRequest position;
    ASSERT_EQ(Parse("GET /POSITION/35.172222/136.883333/3/120/ HTTP/1.1\r", &position),
              kRequestPosition);
    EXPECT_DOUBLE_EQ(position.latitude, 35.172222);
    EXPECT_DOUBLE_EQ(position.longitude, 136.883333);
    EXPECT_EQ(position.evtLgIdx, 3);
    EXPECT_EQ(position.frmIdx, 120);

    // Runs of "/" count as one; numbers are read as far as they go; no number reads as 0.
    ASSERT_EQ(Parse("GET //POSITION//-35.5x/+139.25/ 65538/abc/", &position), kRequestPosition);
    EXPECT_DOUBLE_EQ(position.latitude, -35.5);
    EXPECT_DOUBLE_EQ(position.longitude, 139.25);
    // The space before 65538 is skipped, so the index is still read.
    EXPECT_EQ(position.evtLgIdx, 65538);
    EXPECT_EQ(position.frmIdx, 0);
    // A comma is no decimal point, whatever the process locale.
    ASSERT_EQ(Parse("GET /POSITION/35,5/1/2/3/", &position), kRequestPosition);
    EXPECT_DOUBLE_EQ(position.latitude, 35.0);
    // An index beyond 32 bits is no number.
    ASSERT_EQ(Parse("GET /POSITION/1/2/99999999999/3/", &position), kRequestPosition);
    EXPECT_EQ(position.evtLgIdx, 0);

    // These fail for three different reasons: one field and no "/" after it, only three fields,
    // and a misspelt keyword.
    EXPECT_EQ(Parse("GET /POSITION/35.5 HTTP/1.1"), kRequestMalformed);
    EXPECT_EQ(Parse("GET /POSITION/1/2/3"), kRequestMalformed);
    EXPECT_EQ(Parse("GET /POSITIO/1/2/3/4/"), kRequestMalformed);
}

// Gives the token after "GET " only when it begins with "/", dropping the version and "\r".
// Another method or a relative path gives nothing.
TEST(MapRequestTest, FilePathsAndTiles) {
    EXPECT_EQ(RequestPath("GET /leaflet/leaflet.js HTTP/1.1\r"), "/leaflet/leaflet.js");
    EXPECT_EQ(RequestPath("GET /node.png\r"), "/node.png");
    EXPECT_FALSE(RequestPath("HEAD /node.png HTTP/1.1"));
    EXPECT_FALSE(RequestPath("GET node.png HTTP/1.1"));

    const auto tile = ParseTilePath("/tiles/3/7/0.png");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->z, 3);
    EXPECT_EQ(tile->x, 7);
    EXPECT_EQ(tile->y, 0);
    EXPECT_EQ(tile->extension, "png");
    // At zoom 22 the largest index is 2^22 - 1 = 4194303, so both x and y here are the limit.
    EXPECT_TRUE(ParseTilePath("/tiles/22/4194303/4194303.jpg"));
    // In order, these are rejected for: x = 8 at zoom 3 (valid range 0..7), zoom above 22, an
    // unlisted extension, "..", a negative index, no extension, no y, empty zoom, a trailing
    // segment, and an overlong zoom.
    for (const char* bad : {"/tiles/3/8/0.png", "/tiles/23/0/0.png", "/tiles/1/0/0.gif",
                            "/tiles/1/../0.png", "/tiles/1/-1/0.png", "/tiles/1/0/0", "/tiles/1/0",
                            "/tiles//0/0.png", "/tiles/1/0/0.png/x", "/tiles/99999999/0/0.png"})
        EXPECT_FALSE(ParseTilePath(bad)) << bad;
}

TEST(MapRequestTest, HostMustBeThisServer) {
    const auto request = [](std::string headers) {
        return "GET / HTTP/1.1\r\n" + headers + "\r\n";
    };
    EXPECT_TRUE(HostIsLoopback(request("Host: 127.0.0.1:9866\r\n"), 9866));
    // The header name matches in any case, the space after the colon is optional, and "localhost"
    // is accepted in any case.
    EXPECT_TRUE(HostIsLoopback(request("Accept: */*\r\nhOsT:LocalHost:9866\r\n"), 9866));
    EXPECT_FALSE(HostIsLoopback(request("Host: 127.0.0.1:9865\r\n"), 9866));
    EXPECT_FALSE(HostIsLoopback(request("Host: evil.example:9866\r\n"), 9866));
    EXPECT_FALSE(HostIsLoopback(request("Host: 127.0.0.1\r\n"), 9866));
    EXPECT_FALSE(HostIsLoopback(request(""), 9866));
    // A second Host header causes a refusal even though the first one names this server.
    EXPECT_FALSE(HostIsLoopback(request("Host: 127.0.0.1:9866\r\nHost: evil:9866\r\n"), 9866));
    // Only the header block counts, not a body after the empty line.
    EXPECT_FALSE(HostIsLoopback("GET / HTTP/1.1\r\n\r\nHost: 127.0.0.1:9866\r\n", 9866));
    EXPECT_FALSE(HostIsLoopback("Host: 127.0.0.1:9866", 9866));
}

} // namespace
} // namespace trevix
