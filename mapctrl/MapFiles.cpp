/*
 * Answers the map server's requests for the page's own files and tile pictures, by request path.
 * CMapFiles keeps the Leaflet script and style, the page script and the icons as strings set up
 * front. Lookup first matches the path against that fixed table, then parses a tile path and reads
 * the tile from the open MBTiles file or from the tile folder. A returned MapFile only views bytes
 * held by the object: a tile is kept in tile_, so each Lookup replaces the previous tile.
 * SetTileSource clears both sources before choosing one, so at most one of them feeds tiles.
 */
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
    // The error_code overloads report failure instead of throwing, so a missing or unreadable path
    // reads as nothing.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    // The size is checked before the buffer is allocated, so a large file never gets memory
    // reserved for it.
    if (error || size > maxBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Shrinking to gcount keeps only the bytes actually read: a file that reports 1000 bytes but
    // yields 600 gives a 600-byte string.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

MapFile Of(std::string_view contentType, const std::string& bytes) {
    // The span views the caller's string, which must stay alive and unchanged for as long as the
    // MapFile is used.
    return {contentType, std::span<const char>(bytes.data(), bytes.size())};
}

// An MBTiles file does not say per tile what picture it holds: its first bytes tell.
std::string_view PictureType(std::string_view bytes, std::string_view extension) {
    if (bytes.starts_with("\x89PNG"))
        return "image/png";
    if (bytes.starts_with("\xFF\xD8"))
        return "image/jpeg";
    // The size test comes first so that substr(8, 4) has its 12 bytes.
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
        return "image/webp";
    // With no known signature the extension decides: "png" gives PNG, and anything else gives
    // JPEG.
    return extension == "png" ? "image/png" : "image/jpeg";
}

} // namespace

std::filesystem::path FindLeafletFolder() {
    // The first folder that holds leaflet.js wins, and an empty path means neither does.
    for (const char* folder : {"/usr/share/javascript/leaflet", "/usr/share/nodejs/leaflet/dist"}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::path(folder) / "leaflet.js", error))
            return folder;
    }
    return {};
}

bool CMapFiles::LoadLeaflet(const std::filesystem::path& folder) {
    constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;
    // Both files are read before either member is set, so a failure keeps the previously loaded
    // pair.
    auto script = ReadSmallFile(folder / "leaflet.js", kMaxBytes);
    auto style = ReadSmallFile(folder / "leaflet.css", kMaxBytes);
    if (!script || !style)
        return false;
    leafletScript_ = std::move(*script);
    leafletStyle_ = std::move(*style);
    return true;
}

bool CMapFiles::SetTileSource(const std::filesystem::path& source) {
    // Both sources are cleared first, so a failed Open, or an empty path (which still returns
    // true), leaves no tiles served.
    tileFolder_.clear();
    mbTiles_.Close();
    if (source.empty())
        return true;
    std::error_code error;
    // Any path that is not a directory is handed to the MBTiles reader.
    if (std::filesystem::is_directory(source, error)) {
        tileFolder_ = source;
        return true;
    }
    return mbTiles_.Open(source);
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
    // The table holds references to the members, so it serves whatever they hold at the time of
    // the call.
    const Fixed fixed[] = {
        {"/leaflet/leaflet.js", "application/javascript", leafletScript_},
        {"/leaflet/leaflet.css", "text/css", leafletStyle_},
        {"/mappage.js", "application/javascript", pageScript_},
        {"/arrow.png", "image/png", arrow_},
        {"/camera.png", "image/png", camera_},
        {"/node.png", "image/png", node_},
    };
    for (const Fixed& file : fixed)
        if (path == file.path)
            return file.bytes.empty() ? std::nullopt
                                      : std::optional(Of(file.contentType, file.bytes));

    const std::optional<TileAddress> tile = ParseTilePath(path);
    if (!tile)
        return std::nullopt;
    std::optional<std::string> bytes;
    if (mbTiles_.IsOpen()) {
        bytes = mbTiles_.Tile(tile->z, tile->x, tile->y, kMaxTileBytes);
    } else if (!tileFolder_.empty()) {
        // Only numbers read above go into the path, so it cannot leave the tile folder.
        bytes = ReadSmallFile(tileFolder_ / std::to_string(tile->z) / std::to_string(tile->x) /
                                  (std::to_string(tile->y) + "." + std::string(tile->extension)),
                              kMaxTileBytes);
    }
    // An empty tile counts as missing.
    if (!bytes || bytes->empty())
        return std::nullopt;
    // The bytes are moved into tile_ so that the returned span stays valid after this call, until
    // the next Lookup.
    tile_ = std::move(*bytes);
    return Of(PictureType(tile_, tile->extension), tile_);
}

} // namespace trevix
