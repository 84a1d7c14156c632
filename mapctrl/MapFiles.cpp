#include "mapctrl/MapFiles.h"

#include "mapctrl/MapRequest.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace trevix {
namespace {

// The whole of a regular file of at most maxBytes, or nothing.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

MapFile Of(std::string_view contentType, const std::string& bytes) {
    return {contentType, std::span<const char>(bytes.data(), bytes.size())};
}

} // namespace

std::filesystem::path FindLeafletFolder() {
    for (const char* folder : {"/usr/share/javascript/leaflet", "/usr/share/nodejs/leaflet/dist"}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::path(folder) / "leaflet.js", error))
            return folder;
    }
    return {};
}

bool CMapFiles::LoadLeaflet(const std::filesystem::path& folder) {
    constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;
    auto script = ReadSmallFile(folder / "leaflet.js", kMaxBytes);
    auto style = ReadSmallFile(folder / "leaflet.css", kMaxBytes);
    if (!script || !style)
        return false;
    leafletScript_ = std::move(*script);
    leafletStyle_ = std::move(*style);
    return true;
}

void CMapFiles::SetIcons(std::string arrow, std::string camera, std::string node) {
    arrow_ = std::move(arrow);
    camera_ = std::move(camera);
    node_ = std::move(node);
}

std::optional<MapFile> CMapFiles::Lookup(std::string_view path) {
    struct Fixed {
        std::string_view path, contentType;
        const std::string& bytes;
    };
    const Fixed fixed[] = {
        {"/leaflet/leaflet.js", "application/javascript", leafletScript_},
        {"/leaflet/leaflet.css", "text/css", leafletStyle_},
        {"/arrow.png", "image/png", arrow_},
        {"/camera.png", "image/png", camera_},
        {"/node.png", "image/png", node_},
    };
    for (const Fixed& file : fixed)
        if (path == file.path)
            return file.bytes.empty() ? std::nullopt
                                      : std::optional(Of(file.contentType, file.bytes));

    const std::optional<TileAddress> tile = ParseTilePath(path);
    if (!tile || tileFolder_.empty())
        return std::nullopt;
    // Only numbers chosen above go into the path, so it cannot leave the tile folder.
    const std::filesystem::path file =
        tileFolder_ / std::to_string(tile->z) / std::to_string(tile->x) /
        (std::to_string(tile->y) + "." + std::string(tile->extension));
    auto bytes = ReadSmallFile(file, kMaxTileBytes);
    if (!bytes || bytes->empty())
        return std::nullopt;
    tile_ = std::move(*bytes);
    return Of(tile->extension == "png" ? "image/png" : "image/jpeg", tile_);
}

} // namespace trevix
