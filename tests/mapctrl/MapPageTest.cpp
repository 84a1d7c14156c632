// The page response: its fixed header and the provider parameters patched in place.
#include "mapctrl/MapPage.h"
#include "mapctrl/MapResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevix {
namespace {

// BuildPageResponse fills the fixed-size buffer and returns how many bytes it used; only those are
// kept.
std::string Build(std::string_view page, const ProviderParameters& parameters = {},
                  std::size_t capacity = 16384) {
    std::vector<char> response(capacity, '\0');
    const std::size_t length = BuildPageResponse(page, parameters, response);
    return std::string(response.data(), length);
}

TEST(MapPageTest, HeaderIsExact) {
    EXPECT_EQ(kPageHeader.size(), 38u);
    EXPECT_EQ(Build("<html></html>"), "HTTP/1.0 200\nContent-type: text/html\n\n<html></html>");
}

TEST(MapPageTest, MissingOrOversizedPageGivesHeaderAlone) {
    EXPECT_EQ(Build(""), kPageHeader);
    // A page one byte too long for the buffer after the 38 header bytes gives the header alone,
    // while one that fits exactly fills all 16384 bytes.
    EXPECT_EQ(Build(std::string(16384 - 38 + 1, 'x')), kPageHeader);
    EXPECT_EQ(Build(std::string(16384 - 38, 'x')).size(), 16384u);
}

TEST(MapPageTest, ProviderParametersKeepThePageLength) {
    const std::string page = "<script>var p = " + ProviderPlaceholder() + ";</script>";
    ProviderParameters parameters;
    parameters.tileUrl = "/tiles/{z}/{x}/{y}.png";
    parameters.attribution = "\"quoted\" </script><b>";
    parameters.maxZoom = 17;
    const std::string response = Build(page, parameters);
    // The parameters take the placeholder's room, so the response is exactly the header plus the
    // page.
    ASSERT_EQ(response.size(), kPageHeader.size() + page.size());
    const std::string object = ProviderParametersObject(parameters);
    EXPECT_EQ(object,
              "{\"tileUrl\":\"/tiles/{z}/{x}/{y}.png\",\"attribution\":\"\\\"quoted\\\" "
              "\\u003c/script\\u003e\\u003cb\\u003e\",\"maxZoom\":17,\"speedColours\":false}");
    // The spaces after the object pad it to the placeholder's length.
    EXPECT_NE(response.find("var p = " + object + "   "), std::string::npos);
    EXPECT_EQ(response.find(kProviderPlaceholderWord), std::string::npos);

    // Parameters too long for the placeholder give the page an empty object.
    parameters.attribution.assign(600, 'a');
    // The empty object is padded the same way, so the length is still unchanged.
    const std::string longResponse = Build(page, parameters);
    EXPECT_EQ(longResponse.size(), response.size());
    EXPECT_NE(longResponse.find("var p = {}   "), std::string::npos);
}

TEST(MapPageTest, PatchInPlaceOnlyWhenItFits) {
    std::string text = "ab-XXXX-XXXX";
    // The first match is replaced, and the replacement is padded with spaces to the word's length;
    // the second match is left as it was.
    EXPECT_TRUE(PatchInPlace(text, "XXXX", "12"));
    EXPECT_EQ(text, "ab-12  -XXXX");
    // A longer replacement, or a word that is not there, returns false and leaves the text
    // unchanged.
    EXPECT_FALSE(PatchInPlace(text, "XXXX", "12345"));
    EXPECT_FALSE(PatchInPlace(text, "YYYY", "1"));
    EXPECT_EQ(text, "ab-12  -XXXX");
}

// Both map types' pages are whole: their settings in place, the provider placeholder, and the
// page with its header fits the server's one response buffer.
TEST(MapPageTest, BuiltInPagesFitTheResponse) {
    for (const int mapType : {4, kSecondProviderMapType}) {
        const std::string page = MapPageText(mapType);
        EXPECT_NE(page.find("var page = {"), std::string::npos);
        EXPECT_NE(page.find("id=\"map_canvas\""), std::string::npos);
        EXPECT_NE(page.find("id=\"loadingMessage\""), std::string::npos);
        // Each built-in page fits the buffer whole with its header.
        EXPECT_EQ(Build(page).size(), kPageHeader.size() + page.size());
    }
    // The two map types' pages differ.
    EXPECT_NE(MapPageText(kSecondProviderMapType), MapPageText(4));
    EXPECT_NE(MapPageScript().find("function initialize(FilePath)"), std::string::npos);
}

} // namespace
} // namespace trevix
