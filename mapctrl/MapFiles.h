// The files the map page loads from the local map server besides itself: the Leaflet script
// and style from the system's installed copy, the three marker icons, and pictures of a local
// z/x/y tile folder or MBTiles file. Only these fixed paths (and tile paths of plain numbers) are
// ever served.
#pragma once

#include "mapctrl/MbTiles.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

// Debian's libjs-leaflet folder (the first that holds leaflet.js), or empty.
std::filesystem::path FindLeafletFolder();

// A file to send: its content type and bytes, valid until the next Lookup.
struct MapFile {
    std::string_view contentType;
    std::span<const char> bytes;
};

class CMapFiles {
public:
    // Served as "/leaflet/leaflet.js" and "/leaflet/leaflet.css"; false when either is missing.
    bool LoadLeaflet(const std::filesystem::path& folder);
    // The page's own script, served as "/mappage.js".
    void SetPageScript(std::string script) { pageScript_ = std::move(script); }
    // PNG bytes served as "/arrow.png", "/camera.png" and "/node.png".
    void SetIcons(std::string arrow, std::string camera, std::string node);
    // Tiles served under "/tiles/": a folder of <z>/<x>/<y>.png (or .jpg) files, or an MBTiles
    // file; empty for none. False (and no tiles) when the source cannot be read.
    bool SetTileSource(const std::filesystem::path& source);

    // The file for a request path, or nothing for any other path or a missing file.
    std::optional<MapFile> Lookup(std::string_view path);

    // Tiles larger than this are not map tiles and are not sent.
    static constexpr std::size_t kMaxTileBytes = 4 * 1024 * 1024;

private:
    std::string leafletScript_, leafletStyle_, pageScript_;
    std::string arrow_, camera_, node_;
    std::filesystem::path tileFolder_;
    CMbTiles mbTiles_;
    std::string tile_; // the tile read last
};

} // namespace trevix
