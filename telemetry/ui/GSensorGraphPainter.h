// Drawing of the G-sensor graph's picture (everything but the cursor) into an off-screen image:
// background and grid, trigger lines with their times, the log window's arrows and columns, and
// the X, Y and Z curves.
#pragma once

#include "telemetry/GSensorPlot.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <span>

namespace trevix {

struct GraphColours {
    QColor background{50, 50, 50};
    QColor grid{100, 100, 100};
    QColor x{255, 0, 0};
    QColor y{0, 255, 0};
    QColor z{0, 0, 255};
    QColor label{30, 30, 30};
    QColor logColumn{255, 0, 0};
    QColor marker{0, 0, 0};
};

// What one picture of the graph shows.
struct GraphPicture {
    std::span<const GSensorSample> samples;
    int drawnChannel = -1; // only this channel's samples (all when negative)
    bool triggers = false; // event and Normal lists
    bool logMarks = false; // a log window
    TimeAxis axis;
    GraphGeometry geometry;
    GraphColours colours;
    QFont font;
};

// Draws the picture into image, which is made the geometry's size.
void PaintGraph(QImage& image, const GraphPicture& picture);

} // namespace trevix
