// The map page as the local map server sends it: the fixed response header, and the page with
// its map provider's parameters written over a fixed-length placeholder, so that the page keeps
// its length.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace trevix {

// The page's response header: no reason phrase, no length, single line feeds (38 bytes).
inline constexpr std::string_view kPageHeader = "HTTP/1.0 200\nContent-type: text/html\n\n";

// Where the page takes its map pictures from, chosen by the viewer settings.
struct ProviderParameters {
    std::string tileUrl;     // Leaflet URL template, "https://.../{z}/{x}/{y}.png" or "/tiles/..."
    std::string attribution; // credit line shown under the map (plain text)
    int maxZoom = 19;
    bool speedColours = false; // the route coloured by speed instead of the plain red line
};

// The placeholder a page carries where its script expects the provider parameters: this word
// followed by "_" up to kProviderPlaceholderLength characters. The server writes a JavaScript
// object over it ({"tileUrl":..,"attribution":..,"maxZoom":..,"speedColours":..}), padded with
// spaces; a page treats a missing field as "use my default".
inline constexpr std::string_view kProviderPlaceholderWord = "TREVIX_PROVIDER_PARAMETERS";
inline constexpr std::size_t kProviderPlaceholderLength = 512;
std::string ProviderPlaceholder();

// The parameters as a JavaScript object literal; strings JSON-escaped, "<" escaped as well so
// that no value can end the page's script element.
std::string ProviderParametersObject(const ProviderParameters& parameters);

// Overwrites the first occurrence of placeholder in page with value padded with spaces to the
// placeholder's length. False, page unchanged, when the placeholder is absent or value longer.
bool PatchInPlace(std::span<char> page, std::string_view placeholder, std::string_view value);

// Writes kPageHeader and, after it, the page with its placeholder patched (an object too long
// for the placeholder is replaced by "{}") into response, and returns the length up to the
// first zero byte. A page that is empty or does not fit after the header is left out: the
// header alone is the response. The response must be cleared to zero beforehand.
std::size_t BuildPageResponse(std::string_view page, const ProviderParameters& parameters,
                              std::span<char> response);

} // namespace trevix
