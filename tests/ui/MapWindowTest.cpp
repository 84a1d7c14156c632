// The map in the started viewer, with no network: a loaded event recording's route and trigger
// marker drawn on the page, a real click on a route node seeking playback to that picture, the
// marker following playback, the window's capture for printing, and tiles of a local MBTiles
// file under the route. Screenshots of both maps are kept.
#include "app/ui/ZVButton.h"
#include "mapctrl/MgrMapSync.h"
#include "mapctrl/ui/WndGpsMap.h"
#include "mapctrl/ui/ZVHtmlView.h"
#include "tests/ui/PlaybackInFrame.h"
#include "tests/ui/ScreenGrab.h"
#include "tests/ui/XInput.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWebEnginePage>

#include <cmath>
#include <cstdio>

namespace trevix::test {
namespace {

class MapWindowTest : public PlaybackInFrameTest {
protected:
    CWndGpsMap& Map() const { return *panel_->MapWindow()->findChild<CWndGpsMap*>(); }
    CMgrMapSync& Manager() const { return frame_->MapSync(); }

    // Runs a script in the page and waits for its value.
    QVariant Script(const QString& script) const {
        QVariant value;
        bool answered = false;
        Map().View().page()->runJavaScript(script, [&](const QVariant& result) {
            value = result;
            answered = true;
        });
        WaitUntil([&] { return answered; }, 5000);
        return value;
    }

    // Loads the first event recording and waits until its route is on the page and the page
    // takes clicks.
    void LoadEventAndWaitForRoute() {
        Load(SearchList::Event, {0});
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Manager().IsPageReady() && !Manager().Route().empty() &&
                       Script("nodeMarkers.length").toInt() ==
                           static_cast<int>(Manager().Route().size()) &&
                       !Script("loading").toBool();
            },
            30000))
            << "the map page never showed the route";
    }

    // Pixels of a screenshot that pass a test of their colour.
    static int Pixels(const QImage& shot, const std::function<bool(const QColor&)>& is) {
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += is(shot.pixelColor(x, y)) ? 1 : 0;
        return count;
    }
    // The route's half-transparent red on the light background of a map without tiles.
    static int RoutePixels(const QImage& shot) {
        return Pixels(shot, [](const QColor& c) {
            return c.red() > 200 && c.green() < 150 && c.blue() < 150;
        });
    }
    // The yellow of the route's node icons.
    static int NodePixels(const QImage& shot) {
        return Pixels(shot, [](const QColor& c) {
            return c.red() > 220 && c.green() > 170 && c.green() < 230 && c.blue() < 90;
        });
    }

    // The map window's part of a screenshot of the frame.
    QImage MapArea(const QImage& frameShot) const {
        const QRect global(Map().mapToGlobal(QPoint(0, 0)), Map().size());
        return frameShot.copy(global.translated(-frame_->geometry().topLeft()));
    }
};

TEST_F(MapWindowTest, ClickOnARouteNodeSeeksThereAndTheMarkerFollowsPlayback) {
    // Before the map is used it shows its own picture, and the web engine has not started.
    EXPECT_EQ(Map().findChild<CZVHtmlView*>(), nullptr);
    const QImage before = Map().grab().toImage();
    EXPECT_NE(before.pixelColor(2, 2), before.pixelColor(before.width() / 2, before.height() / 2));
    LoadEventAndWaitForRoute();
    EXPECT_TRUE(Map().View().isVisible());
    EXPECT_EQ(Script("triggerMarkers.length").toInt(), 1);

    const QImage shot = ShotWhenShown(
        *frame_, [&](const QImage& screen) { return RoutePixels(MapArea(screen)) > 20; },
        "map-route.png");
    EXPECT_GT(RoutePixels(MapArea(shot)), 20);
    // The print command's capture of the window holds the page as shown.
    EXPECT_GT(RoutePixels(Map().Snapshot()), 20);

    // The latest node that nothing covers: its index and the centre of its icon in the page.
    const QVariantList found =
        Script("(function () {"
               "  for (var i = nodeMarkers.length - 1; i > 0; i--) {"
               "    var r = nodeMarkers[i].getElement().getBoundingClientRect();"
               "    var x = r.left + r.width / 2, y = r.top + r.height / 2;"
               "    if (document.elementFromPoint(x, y) === nodeMarkers[i].getElement())"
               "      return [i, x, y];"
               "  }"
               "  return [];"
               "})()")
            .toList();
    ASSERT_EQ(found.size(), 3);
    const MapPoint target = Manager().Route()[static_cast<std::size_t>(found[0].toInt())];
    const QPoint onPage(static_cast<int>(std::lround(found[1].toDouble())),
                        static_cast<int>(std::lround(found[2].toDouble())));

    XInput input;
    if (!input.Available())
        GTEST_SKIP() << "no X test extension";
    frame_->raise();
    frame_->activateWindow();
    const int key = Current()->KeyChannel();
    const std::int64_t drawnBefore = Panes().PaneStats(key).drawn;
    QElapsedTimer clock;
    clock.start();
    input.Click(Map().View().mapToGlobal(onPage));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Current()->Channel(key).CurrentFrameIndex() == target.frmIdx &&
                   Panes().PaneStats(key).drawn > drawnBefore;
        },
        5000))
        << "playback did not jump to picture " << target.frmIdx;
    std::printf("[ map ] click on a route node to the new picture on the screen: %lld ms\n",
                static_cast<long long>(clock.elapsed()));
    // The page's wait ends with the map centred on the new picture.
    ASSERT_TRUE(WaitUntil([&] { return !Script("loading").toBool(); }, 5000));

    // The marker follows playback and stands on the last shown position after a stop.
    Click(*panel_->Button(cmd::kPlay));
    ASSERT_TRUE(WaitForShownTimeToMove(1500));
    Click(*panel_->Button(cmd::kPause));
    const CurrentPosition shown = Play().GetCurrentPosition();
    ASSERT_EQ(shown.type, kPositionHasFix);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QVariantList at =
                Script("[arrowMarker.getLatLng().lat, arrowMarker.getLatLng().lng]").toList();
            return at.size() == 2 && std::abs(at[0].toDouble() - shown.latitude) < 1e-5 &&
                   std::abs(at[1].toDouble() - shown.longitude) < 1e-5;
        },
        5000))
        << "the marker does not stand on the shown position";
}

// At x2 the play control leaves the map to the window's one-second timer: the pin still moves
// while the recording plays.
TEST_F(MapWindowTest, AtFastSpeedsTheTimerMovesThePin) {
    LoadEventAndWaitForRoute();
    const auto pin = [&] { return Script("arrowMarker.getLatLng().lat").toDouble(); };
    const double start = pin();
    Click(*panel_->Button(cmd::kFastPlay));
    ASSERT_GE(Play().PlayState(), kPlayFast2);
    EXPECT_TRUE(
        WaitUntil([&] { return Play().PlayState() >= kPlayFast2 && pin() != start; }, 4000));
}

// The time the page takes for the route of an hour of normal recording (720 nodes: one per
// 5 s plus 1 s per minute), from the first script call to the answer of the last; printed.
TEST_F(MapWindowTest, RouteOfAnHourReachesThePage) {
    LoadEventAndWaitForRoute();
    const MapPoint first = Manager().Route().front();
    constexpr int kNodes = 720;
    bool drawn = false;
    QElapsedTimer clock;
    clock.start();
    Map().CallScript(ClearRouteCall(), [](bool) {});
    for (int i = 0; i < kNodes; ++i) {
        MapPoint node = first;
        node.latitude += i * 1e-5;
        Map().CallScript(AddSingleRouteCall(node), [](bool) {});
    }
    Map().CallScript(DrawRouteCall(0), [&](bool ok) { drawn = ok; });
    ASSERT_TRUE(WaitUntil([&] { return drawn; }, 10000));
    std::printf("[ map ] route of %d nodes on the page: %lld ms\n", kNodes,
                static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(Script("nodeMarkers.length").toInt(), kNodes);
}

// With the speed colours on, every node carries its speed and the route is drawn as one coloured
// piece per step.
class MapSpeedColoursTest : public MapWindowTest {
protected:
    MapSpeedColoursTest() { extraSettings_ = "[MAP]\r\nRouteSpeedColours=1\r\n"; }
};

TEST_F(MapSpeedColoursTest, RouteIsDrawnInPiecesColouredBySpeed) {
    LoadEventAndWaitForRoute();
    const int nodes = static_cast<int>(Manager().Route().size());
    ASSERT_GE(nodes, 2);
    EXPECT_TRUE(Script("routeSpeeds.every(function (s) { return !isNaN(s); })").toBool());
    EXPECT_EQ(Script("routeLines.length").toInt(), nodes - 1);
}

// An MBTiles file named in the settings: its tiles lie under the route. The file starts empty;
// once the route's place is known the test writes tiles of one flat colour around it there, as
// a tile download would, and the page draws them.
class MapTilesTest : public MapWindowTest {
protected:
    MapTilesTest() {
        tiles_ = tilesDir_.Path() / "area.mbtiles";
        auto db = QSqlDatabase::addDatabase("QSQLITE", "maptiles-writer");
        db.setDatabaseName(QString::fromStdString(tiles_.string()));
        EXPECT_TRUE(db.open());
        QSqlQuery(db).exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                           "tile_row INTEGER, tile_data BLOB)");
        extraSettings_ = "[MAP]\r\nTileSource=" + tiles_.string() + "\r\n";
    }
    ~MapTilesTest() override {
        QSqlDatabase::database("maptiles-writer").close();
        QSqlDatabase::removeDatabase("maptiles-writer");
    }

    void WriteTilesAround(double latitude, double longitude, int zoom) {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(0x20, 0x60, 0xd0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        const double n = std::pow(2.0, zoom);
        const double latRad = latitude * M_PI / 180.0;
        const int x = static_cast<int>((longitude + 180.0) / 360.0 * n);
        const int y = static_cast<int>((1.0 - std::asinh(std::tan(latRad)) / M_PI) / 2.0 * n);
        QSqlQuery insert(QSqlDatabase::database("maptiles-writer"));
        for (int dx = -4; dx <= 4; ++dx)
            for (int dy = -4; dy <= 4; ++dy) {
                insert.prepare("INSERT INTO tiles VALUES (?, ?, ?, ?)");
                insert.addBindValue(zoom);
                insert.addBindValue(x + dx);
                insert.addBindValue(static_cast<int>(n) - 1 - (y + dy));
                insert.addBindValue(png);
                ASSERT_TRUE(insert.exec());
            }
    }

    TempDir tilesDir_;
    std::filesystem::path tiles_;
};

TEST_F(MapTilesTest, TilesOfTheLocalFileLieUnderTheRoute) {
    LoadEventAndWaitForRoute();
    // The page may still move or zoom the view to the route after it has drawn it, so tiles are
    // written at every zoom around both ends of the route and the view's centre.
    const MapPoint first = Manager().Route().front();
    const MapPoint last = Manager().Route().back();
    const QVariantList centre = Script("[map.getCenter().lat, map.getCenter().lng]").toList();
    ASSERT_EQ(centre.size(), 2);
    QSqlDatabase::database("maptiles-writer").transaction();
    for (int zoom = 0; zoom <= 20; ++zoom) {
        WriteTilesAround(first.latitude, first.longitude, zoom);
        WriteTilesAround(last.latitude, last.longitude, zoom);
        WriteTilesAround(centre[0].toDouble(), centre[1].toDouble(), zoom);
    }
    ASSERT_TRUE(QSqlDatabase::database("maptiles-writer").commit());
    Script("tileLayer.redraw()");
    const auto blueTiles = [](const QImage& shot) {
        return Pixels(shot, [](const QColor& c) { return c == QColor(0x20, 0x60, 0xd0); });
    };
    const QImage shot = ShotWhenShown(
        *frame_,
        [&](const QImage& screen) {
            const QImage map = MapArea(screen);
            return blueTiles(map) > map.width() * map.height() / 2 && NodePixels(map) > 20;
        },
        // The page fetches and draws a screenful of tiles, slow on a busy machine.
        "map-mbtiles.png", 15000);
    const QImage map = MapArea(shot);
    EXPECT_GT(blueTiles(map), map.width() * map.height() / 2);
    EXPECT_GT(NodePixels(map), 20);
}

} // namespace
} // namespace trevix::test
