// Screen checks of real windows on the virtual display: where screenshots are kept, a part of
// the screen, and the wait until the screen shows what a window paints.
#pragma once

#include "tests/ui/WndSearchTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace trevix::test {

// The build folder's "screenshots", made when missing.
inline std::filesystem::path ScreenshotFolder() {
    const std::filesystem::path folder = TestBinaryDir() / "screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

// The screen's pixels in a rectangle of global coordinates on the window's screen.
inline QImage ScreenArea(const QWidget& window, const QRect& global) {
    QScreen* screen = window.screen();
    const QPoint at = global.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, at.x(), at.y(), global.width(), global.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// image with the area of widget (in window coordinates) filled black: a part drawn by other means
// than the window's own painting (the map's web view) is left out of a comparison.
inline QImage WithoutWidget(QImage image, const QWidget& window, const QWidget* widget) {
    if (widget != nullptr)
        QPainter(&image).fillRect(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()),
                                  Qt::black);
    return image;
}

// The window's area of the screen once shows() accepts it, saved as name in the screenshot
// folder. The X server shows a repaint a little later, and window tests of other processes may
// share the display, so the window is raised above them while it waits (waitMs at most).
inline QImage ShotWhenShown(QWidget& window, const std::function<bool(const QImage&)>& shows,
                            const std::string& name, int waitMs = 5000) {
    QImage shot;
    const bool matched = QTest::qWaitFor(
        [&] {
            window.raise();
            shot = ScreenArea(window, window.geometry());
            return shows(shot);
        },
        waitMs);
    EXPECT_TRUE(matched) << name << ": the screen never showed what the window paints";
    EXPECT_TRUE(shot.save(QString::fromStdString((ScreenshotFolder() / name).string())));
    return shot;
}

// A dialog's screenshot once the screen shows what the dialog paints, all but a few pixels (a
// text cursor blinks).
inline QImage ShotAsPainted(QWidget& dialog, const std::string& name) {
    QApplication::processEvents();
    const QImage painted = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return ShotWhenShown(
        dialog,
        [&](const QImage& shot) {
            if (shot.size() != painted.size())
                return false;
            int differing = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    differing += shot.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
            return differing < shot.width() * shot.height() / 100;
        },
        name);
}

} // namespace trevix::test
