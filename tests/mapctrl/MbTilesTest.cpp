// Tiles from an MBTiles file, as the map server sends them.
#include "mapctrl/MapFiles.h"

#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace trevix {
namespace {

using test::QtApplication;

// The inner scope destroys the database and query objects before removeDatabase, which Qt expects
// once no object uses the connection any more. Rows are counted from the south, so row 0 at zoom 2
// is y = 2^2 - 1 - 0 = 3.
void WriteMbTiles(const std::filesystem::path& path) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
        db.setDatabaseName(QString::fromStdString(path.string()));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                               "tile_row INTEGER, tile_data BLOB)"));
        query.prepare("INSERT INTO tiles VALUES (?, ?, ?, ?)");
        query.addBindValue(2);
        query.addBindValue(1);
        query.addBindValue(0); // y = 3 at zoom 2, counted from the south
        query.addBindValue(QByteArray("\x89PNG\r\n\x1a\n-tile", 13));
        ASSERT_TRUE(query.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("writer");
}

TEST(MbTilesTest, ServesTilesWithRowsCountedFromTheSouth) {
    QtApplication app;
    test::TempDir dir;
    const auto path = dir.Path() / "area.mbtiles";
    WriteMbTiles(path);

    CMapFiles files;
    ASSERT_TRUE(files.SetTileSource(path));
    // The path says .jpg, but the content type comes from the blob's leading bytes. substr(8)
    // skips those bytes and checks the rest.
    const auto tile = files.Lookup("/tiles/2/1/3.jpg");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->contentType, "image/png"); // the bytes say what the picture is
    EXPECT_EQ(std::string(tile->bytes.data(), tile->bytes.size()).substr(8), "-tile");
    EXPECT_FALSE(files.Lookup("/tiles/2/1/0.png"));

    // A file that is not a database is refused, and the source set before is dropped as well, so
    // the lookup below finds nothing.
    EXPECT_FALSE(files.SetTileSource(dir.Write("not.mbtiles", "plain text")));
    EXPECT_FALSE(files.Lookup("/tiles/2/1/3.png"));
}

} // namespace
} // namespace trevix
