// Dialog units of the dialog layouts turned into pixels. A dialog unit is a quarter of the
// average character width across and an eighth of the character height down, taken for the
// dialog font of 6 x 13 pixels at which the layouts were drawn.
#pragma once

#include <QRect>
#include <QSize>

namespace trevix {

constexpr int DluToPixelsX(int units) {
    return units * 6 / 4;
}
constexpr int DluToPixelsY(int units) {
    return units * 13 / 8;
}
constexpr QSize DluSize(int width, int height) {
    return {DluToPixelsX(width), DluToPixelsY(height)};
}
constexpr QRect DluRect(int x, int y, int width, int height) {
    return {DluToPixelsX(x), DluToPixelsY(y), DluToPixelsX(width), DluToPixelsY(height)};
}

} // namespace trevix
