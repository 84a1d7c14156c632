/*
 * Draws text with a one-pixel black outline. Both overloads hand one helper a lambda that draws at
 * an offset; the helper draws four shifted black copies and then the coloured copy on top.
 */
#include "app/ui/OutlinedText.h"

#include <QPainter>

#include <array>

namespace trevix {
namespace {

// Only the four straight neighbours are used, so the diagonal corners of glyphs get no outline.
constexpr std::array<QPoint, 4> kOutline = {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1),
                                            QPoint(0, 1)};

// Draws the text four times in black around where draw puts it, then once in colour.
template <typename DrawAt>
void DrawWithOutline(QPainter& painter, const QColor& colour, const DrawAt& draw) {
    // Saving and restoring leaves the caller's pen unchanged after the call.
    painter.save();
    painter.setPen(Qt::black);
    for (const QPoint& offset : kOutline)
        draw(offset);
    painter.setPen(colour);
    draw(QPoint(0, 0));
    painter.restore();
}

} // namespace

void DrawOutlinedText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                      const QColor& colour) {
    DrawWithOutline(painter, colour,
                    [&](QPoint offset) { painter.drawText(rect.translated(offset), flags, text); });
}

void DrawOutlinedText(QPainter& painter, QPoint baseline, const QString& text,
                      const QColor& colour) {
    DrawWithOutline(painter, colour,
                    [&](QPoint offset) { painter.drawText(baseline + offset, text); });
}

} // namespace trevix
