/*
 * Paints the map window's still pictures: a vertical gradient, a faint grid, a pin outline
 * (crossed out when the map is unavailable) and a bold caption below the pin. The vendor value
 * picks only the colours.
 */
#include "mapctrl/ui/MapPictures.h"

#include "app/ui/CommandHandler.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace trevix {

namespace {

struct Scheme {
    QColor top, bottom, grid, mark, text;
};

// Vendor 1 gets one scheme; every other value gets the second.
Scheme SchemeOf(int vendor) {
    if (vendor == 1)
        return {QColor(0x2a, 0x33, 0x40), QColor(0x12, 0x16, 0x1c), QColor(0x3a, 0x46, 0x56),
                QColor(0x8a, 0xa4, 0xc0), QColor(0xd8, 0xe0, 0xea)};
    return {QColor(0x30, 0x30, 0x30), QColor(0x18, 0x18, 0x18), QColor(0x44, 0x44, 0x44),
            QColor(0xb0, 0xb0, 0xa0), QColor(0xe8, 0xe8, 0xe0)};
}

// A map pin in the middle of the upper part of the area.
void PaintPin(QPainter& painter, QPointF tip, qreal size, const QColor& colour) {
    // The outline is a teardrop: two cubic curves from the tip up to 1.3·size above it and back.
    // The ring sits 0.9·size above the tip with radius 0.18·size.
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(tip + QPointF(-size * 0.6, -size * 0.7), tip + QPointF(-size * 0.5, -size * 1.3),
                tip + QPointF(0, -size * 1.3));
    pin.cubicTo(tip + QPointF(size * 0.5, -size * 1.3), tip + QPointF(size * 0.6, -size * 0.7),
                tip);
    painter.setPen(QPen(colour, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pin);
    painter.drawEllipse(tip + QPointF(0, -size * 0.9), size * 0.18, size * 0.18);
}

} // namespace

void PaintMapPicture(QPainter& painter, const QRect& area, MapPicture picture, int vendor) {
    const Scheme scheme = SchemeOf(vendor);
    // Saved and restored so the caller's pen, brush, font and render hints are left as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(area.topLeft(), area.bottomLeft());
    background.setColorAt(0.0, scheme.top);
    background.setColorAt(1.0, scheme.bottom);
    painter.fillRect(area, background);

    // A faint grid, as of a map without its picture.
    painter.setPen(QPen(scheme.grid, 1.0));
    // The spacing is an eighth of the shorter side, at least 16, with lines starting half a step
    // in. For a 400×300 area the step is 37, so the first line is 18 pixels from the left edge.
    const int step = std::max(16, std::min(area.width(), area.height()) / 8);
    for (int x = area.left() + step / 2; x < area.right(); x += step)
        painter.drawLine(x, area.top(), x, area.bottom());
    for (int y = area.top() + step / 2; y < area.bottom(); y += step)
        painter.drawLine(area.left(), y, area.right(), y);

    // For 400×300, size = 66 and the tip sits 165 pixels below the top, so the pin reaches up to
    // about 79 pixels below the top.
    const qreal size = std::max(12.0, std::min(area.width(), area.height()) * 0.22);
    const QPointF tip(area.center().x(), area.top() + area.height() * 0.55);
    PaintPin(painter, tip, size, scheme.mark);
    if (picture == MapPicture::Unavailable) {
        // The pin crossed out.
        painter.setPen(QPen(QColor(0xd0, 0x40, 0x30), 3.0));
        // The slash runs through a point 0.65·size above the tip, from 0.7·size up-left of it to
        // 0.7·size down-right.
        const QPointF centre = tip + QPointF(0, -size * 0.65);
        painter.drawLine(centre + QPointF(-size * 0.7, -size * 0.7),
                         centre + QPointF(size * 0.7, size * 0.7));
    }

    const QString text = picture == MapPicture::NoPosition
                             ? LangText("GUI", "MapNoPosition", "No GPS position")
                             : LangText("GUI", "MapUnavailable", "Map not available");
    QFont font = painter.font();
    // A fourteenth of the height, at least 10 pixels: 21 for a 300-high area.
    font.setPixelSize(std::max(10, area.height() / 14));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(scheme.text);
    // The text area starts just below the tip and runs to the bottom edge, so the caption wraps
    // under the pin.
    const QRectF textArea(area.left(), tip.y() + size * 0.2, area.width(),
                          area.bottom() - tip.y() - size * 0.2);
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.restore();
}

} // namespace trevix
