#include "mapctrl/MapResources.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <string_view>

namespace trevix {

namespace {

std::string ResourceText(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

std::string PngOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

QImage Transparent(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

// A pin whose tip is the car's position, near the bottom of the picture.
QImage ArrowIcon() {
    QImage picture = Transparent(18, 25);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pin;
    pin.moveTo(8.5, 24.5);
    pin.cubicTo(2.0, 15.0, 0.5, 12.0, 0.5, 8.5);
    pin.arcTo(0.5, 0.5, 16.0, 16.0, 180.0, -180.0);
    pin.cubicTo(16.5, 12.0, 15.0, 15.0, 8.5, 24.5);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x80), 1.0));
    painter.setBrush(QColor(0x30, 0x60, 0xf0));
    painter.drawPath(pin);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(8.5, 8.5), 3.0, 3.0);
    return picture;
}

// A small camera: body and lens.
QImage CameraIcon() {
    QImage picture = Transparent(19, 15);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x10, 0x10), 1.0));
    painter.setBrush(QColor(0xe0, 0x40, 0x20));
    painter.drawRoundedRect(QRectF(0.5, 3.5, 18.0, 11.0), 2.0, 2.0);
    painter.drawRect(QRectF(5.5, 0.5, 7.0, 3.0));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(9.5, 9.0), 3.5, 3.5);
    return picture;
}

// A dot with a dark rim.
QImage NodeIcon() {
    QImage picture = Transparent(7, 7);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x00, 0x00), 1.0));
    painter.setBrush(QColor(0xff, 0xd0, 0x20));
    painter.drawEllipse(QRectF(0.5, 0.5, 6.0, 6.0));
    return picture;
}

} // namespace

// The page's one script object that differs by map type: the default map type's start view,
// icons and marker rules, or the second type's (trigger markers kept by clearRoute, a faster
// loading box, the zoom control at the top right, its own start view and arrow anchor).
std::string MapPageText(int mapType) {
    std::string page = ResourceText(QStringLiteral(":/map/page.html"));
    const std::string settings =
        ResourceText(mapType == kSecondProviderMapType ? QStringLiteral(":/map/page178.js")
                                                       : QStringLiteral(":/map/page179.js"));
    constexpr std::string_view kToken = "MAP_PAGE_SETTINGS";
    if (const std::size_t at = page.find(kToken); at != std::string::npos && !settings.empty())
        page.replace(at, kToken.size(), settings);
    return page;
}

std::string MapPageScript() {
    return ResourceText(QStringLiteral(":/map/mappage.js"));
}

MapIconPictures DrawMapIcons() {
    return {PngOf(ArrowIcon()), PngOf(CameraIcon()), PngOf(NodeIcon())};
}

} // namespace trevix
