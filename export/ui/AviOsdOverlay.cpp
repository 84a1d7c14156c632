/*
 * Draws the panes' on-screen display straight into an export picture's BGR bytes by wrapping them
 * in a QImage and painting the same plan a single-layout pane would show.
 */
#include "export/ui/AviOsdOverlay.h"

#include "playback/ui/OsdPainter.h"

#include <QImage>
#include <QPainter>

namespace trevix {

void CAviOsdOverlay::Draw(std::span<std::uint8_t> bgr, int width, int height,
                          const PaneFrame& frame, std::uint8_t eventCodeEx, std::uint8_t phase,
                          bool memo) {
    const qsizetype stride = static_cast<qsizetype>(width) * 3;
    // Rows are width*3 bytes with no padding; a 640x480 picture needs 921600 bytes, and smaller
    // buffers or empty sizes draw nothing.
    if (width <= 0 || height <= 0 || bgr.size() < static_cast<std::size_t>(stride * height))
        return;
    PaneStatus status;
    status.frame = frame;
    status.frame.pixels = {};
    status.eventCodeEx = eventCodeEx;
    status.phase = phase;
    OsdContext context;
    context.layout = PaneLayout::Single;
    context.pane = frame.pane;
    context.channel = frame.pane;
    context.memoLoaded = memo;
    QImage picture(bgr.data(), width, height, stride, QImage::Format_BGR888);
    QPainter painter(&picture);
    DrawOsd(painter, BuildOsd(status, context, QSize(width, height)));
}

} // namespace trevix
