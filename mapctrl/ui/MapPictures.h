// The map window's two still pictures, drawn to fill the window: no position to show (the
// recording has no GPS fix) and the map unavailable (scripts blocked or the page did not load).
// The Vender setting picks the colour scheme, as it picks the rest of the skin.
#pragma once

#include <QRect>

class QPainter;

namespace trevix {

enum class MapPicture { NoPosition, Unavailable };

void PaintMapPicture(QPainter& painter, const QRect& area, MapPicture picture, int vendor);

} // namespace trevix
