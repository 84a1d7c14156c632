/*
 * Builds the map page's response in a caller's buffer. The fixed header is copied first and the
 * page after it, and then the provider placeholder inside the copied page is overwritten in place.
 * The parameters are written as a JSON-escaped object padded with spaces, so the page length never
 * changes.
 */
#include "mapctrl/MapPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace trevix {
namespace {

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

std::string ProviderPlaceholder() {
    std::string placeholder(kProviderPlaceholderWord);
    // Pads the 26-character word with 486 underscores to reach the 512-character placeholder.
    placeholder.resize(kProviderPlaceholderLength, '_');
    return placeholder;
}

std::string ProviderParametersObject(const ProviderParameters& parameters) {
    std::string object = "{\"tileUrl\":";
    AppendJsonString(object, parameters.tileUrl);
    object += ",\"attribution\":";
    AppendJsonString(object, parameters.attribution);
    object += ",\"maxZoom\":" + std::to_string(parameters.maxZoom);
    object +=
        std::string(",\"speedColours\":") + (parameters.speedColours ? "true" : "false") + "}";
    return object;
}

bool PatchInPlace(std::span<char> page, std::string_view placeholder, std::string_view value) {
    // An empty placeholder or a value longer than it is refused, and the page is left as it was.
    if (placeholder.empty() || value.size() > placeholder.size())
        return false;
    const auto found =
        std::search(page.begin(), page.end(), placeholder.begin(), placeholder.end());
    if (found == page.end())
        return false;
    const auto end = std::copy(value.begin(), value.end(), found);
    // The rest of the placeholder becomes spaces, so a 100-character object is followed by 412 of
    // them.
    std::fill(end, found + static_cast<std::ptrdiff_t>(placeholder.size()), ' ');
    return true;
}

std::size_t BuildPageResponse(std::string_view page, const ProviderParameters& parameters,
                              std::span<char> response) {
    // A buffer smaller than the header gets nothing, and the result is 0.
    if (response.size() < kPageHeader.size())
        return 0;
    std::copy(kPageHeader.begin(), kPageHeader.end(), response.begin());
    const std::span<char> body = response.subspan(kPageHeader.size());
    if (!page.empty() && page.size() <= body.size()) {
        std::copy(page.begin(), page.end(), body.begin());
        const std::span<char> copied = body.first(page.size());
        const std::string placeholder = ProviderPlaceholder();
        // An object longer than 512 characters, for example from a very long attribution, falls
        // back to "{}". If the placeholder is absent, both calls fail and the page is sent
        // unpatched.
        if (!PatchInPlace(copied, placeholder, ProviderParametersObject(parameters)))
            PatchInPlace(copied, placeholder, "{}");
    }
    // With a zeroed buffer this is the header length plus the page length. A zero byte inside the
    // page would cut it there, and a buffer with no zero at all counts in full.
    const auto zero = std::find(response.begin(), response.end(), '\0');
    return static_cast<std::size_t>(zero - response.begin());
}

} // namespace trevix
