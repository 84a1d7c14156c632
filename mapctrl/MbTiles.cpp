/*
 * Reads map tiles from an MBTiles file through a Qt SQLite connection that each CMbTiles opens
 * under its own name. Open first closes any earlier file, then checks the file and its tiles
 * table, and keeps the connection name only on success. Tile looks pictures up through that name,
 * and Close and the destructor drop the connection.
 */
#include "mapctrl/MbTiles.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace trevix {

CMbTiles::~CMbTiles() {
    Close();
}

bool CMbTiles::Open(const std::filesystem::path& path) {
    Close();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    // The shared counter gives each opened file a distinct connection name, so one object never
    // reuses or removes another's connection.
    static std::atomic<int> next = 0;
    const QString name = QStringLiteral("trevix-mbtiles-%1").arg(next++);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(QString::fromStdString(path.string()));
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        bool usable = database.open();
        if (usable) {
            QSqlQuery probe(database);
            // This fails when there is no tiles table; an empty table still passes.
            usable = probe.exec(QStringLiteral("SELECT 1 FROM tiles LIMIT 1"));
        }
        if (!usable) {
            database.close();
            // Drops this handle before removeDatabase, which expects no copies of the connection
            // to remain; the enclosing scope does the same on success.
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
    }
    connection_ = name;
    return true;
}

void CMbTiles::Close() {
    if (connection_.isEmpty())
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(connection_, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
}

std::optional<std::string> CMbTiles::Tile(int z, std::int64_t x, std::int64_t y,
                                          std::size_t maxBytes) const {
    if (connection_.isEmpty() || z < 0 || z > 30)
        return std::nullopt;
    // z is capped at 30 to keep the shift in range. For example, z = 2 gives side 4, and y = 0 is
    // looked up as row 3.
    const std::int64_t side = std::int64_t{1} << z;
    if (x < 0 || y < 0 || x >= side || y >= side)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT tile_data FROM tiles WHERE zoom_level = ? AND "
                                 "tile_column = ? AND tile_row = ?"));
    query.addBindValue(z);
    query.addBindValue(static_cast<qlonglong>(x));
    query.addBindValue(static_cast<qlonglong>(side - 1 - y));
    if (!query.exec() || !query.next())
        return std::nullopt;
    const QByteArray bytes = query.value(0).toByteArray();
    // An empty picture counts as missing.
    if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) > maxBytes)
        return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace trevix
