/*
 * Lists the screens as monitor entries (name, usable area, full geometry, primary flag) and
 * answers index, size and hit-test queries over that list. A list given to the constructor is kept
 * as it is. Otherwise the first query enumerates the screens through Qt, once, behind a once flag,
 * and every later query reads that snapshot. Without a QGuiApplication the list is empty, so the
 * queries answer an empty rectangle, 0 or -1.
 */
#include "playback/MonitorInfo.h"

#include "platform/TraceLog.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace trevix {

namespace {

// Right and bottom exclusive, as the monitor rectangles are traced.
void TraceMonitor(const MonitorEntry& monitor) {
    const QRect& a = monitor.available;
    const QRect& g = monitor.geometry;
    // Right and bottom are printed as left + width and top + height, so a screen at 0 that is 1920
    // wide prints 1920, where QRect::right() would give 1919.
    TRACE("%s lprc[%d,%d,%d,%d], mi[%d,%d,%d,%d] : %s", monitor.name.c_str(), a.left(), a.top(),
          a.left() + a.width(), a.top() + a.height(), g.left(), g.top(), g.left() + g.width(),
          g.top() + g.height(), monitor.primary ? "PRIMARY" : "");
}

std::vector<MonitorEntry> EnumerateScreens() {
    std::vector<MonitorEntry> monitors;
    // Screens cannot be queried without an application object, so no monitors are reported.
    if (QGuiApplication::instance() == nullptr)
        return monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        MonitorEntry entry{screen->name().toStdString(), screen->availableGeometry(),
                           screen->geometry(), screen == primary};
        TraceMonitor(entry);
        monitors.push_back(std::move(entry));
    }
    return monitors;
}

} // namespace

CMonitorInfo::CMonitorInfo(std::vector<MonitorEntry> monitors)
    : monitors_(std::move(monitors)), fixed_(true) {}

const std::vector<MonitorEntry>& CMonitorInfo::Monitors() const {
    // The list is read once, so screens added or removed later are not seen. A list passed to the
    // constructor is never replaced.
    std::call_once(enumerated_, [this] {
        if (!fixed_)
            monitors_ = EnumerateScreens();
    });
    return monitors_;
}

QRect CMonitorInfo::GetMonitorRect(int index) const {
    const auto& monitors = Monitors();
    // An index outside the list yields a null QRect of size 0 x 0.
    if (index < 0 || index >= static_cast<int>(monitors.size()))
        return {};
    return monitors[static_cast<std::size_t>(index)].geometry;
}

int CMonitorInfo::GetMaxWidth() const {
    int width = 0;
    // Width and height are maximised separately and may come from different monitors: 1920x1080
    // and 1280x1024 give 1920 and 1080. Both are 0 without monitors.
    for (const MonitorEntry& monitor : Monitors())
        width = std::max(width, monitor.geometry.width());
    return width;
}

int CMonitorInfo::GetMaxHeight() const {
    int height = 0;
    for (const MonitorEntry& monitor : Monitors())
        height = std::max(height, monitor.geometry.height());
    return height;
}

int CMonitorInfo::MonitorFromPoint(int x, int y) const {
    const auto& monitors = Monitors();
    // The first monitor in list order wins where geometries overlap. contains() includes right()
    // and bottom(), so x = left + width is already outside.
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].geometry.contains(x, y))
            return static_cast<int>(i);
    return -1;
}

int CMonitorInfo::Count() const {
    return static_cast<int>(Monitors().size());
}

} // namespace trevix
