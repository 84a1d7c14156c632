// Map tiles from an MBTiles file: an SQLite database whose table "tiles" holds each picture by
// zoom level, column and row, rows counted from the south (so row = 2^z - 1 - y of the z/x/y
// address). The file is opened read-only and never changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QString>

namespace trevix {

class CMbTiles {
public:
    CMbTiles() = default;
    ~CMbTiles();
    CMbTiles(const CMbTiles&) = delete;
    CMbTiles& operator=(const CMbTiles&) = delete;

    // False when the file is missing, is no SQLite database or has no tiles table.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return !connection_.isEmpty(); }

    // The picture at z/x/y (x and y within the zoom's range), or nothing; pictures larger than
    // maxBytes are not returned.
    std::optional<std::string> Tile(int z, std::int64_t x, std::int64_t y,
                                    std::size_t maxBytes) const;

private:
    QString connection_; // name of this file's database connection, unique per object
};

} // namespace trevix
