#include "playback/ui/OsdPainter.h"

#include "app/ui/OutlinedText.h"
#include "app/ui/UiFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace trevix {

namespace {

// Free pixels kept between two texts side by side (texts above each other keep the spacing
// of their lines).
constexpr int kTextGap = 3;
// Lines a text may move away from its edge before it gives way altogether.
constexpr int kMaxLineMoves = 4;

// Finds each text a place where it runs into no text placed before it: where the plan puts it,
// else slid along its line past the texts in the way (when it slides), else the same a line
// further from its edge of the pane (top texts down, bottom texts up). A text for which no
// such place lies inside the pane is left out.
class OsdPlacer {
public:
    OsdPlacer(const QFontMetrics& metrics, QSize client)
        : metrics_(metrics), bounds_(QPoint(0, 0), client) {}

    std::optional<QPoint> Place(const QString& text, QPoint wanted, bool slides, int direction) {
        // The pixels the text covers drawn at its baseline: its glyphs with their outline.
        const QRect glyphs = metrics_.tightBoundingRect(text).adjusted(-1, -1, 1, 1);
        const int step = direction * (metrics_.height() + 2);
        // A moved text may stand over the pane's edge only as far as it does where planned.
        const QRect allowed = bounds_.isEmpty() ? QRect() : bounds_ | glyphs.translated(wanted);
        for (int line = 0; line <= kMaxLineMoves; ++line) {
            const QPoint onLine = wanted + QPoint(0, line * step);
            std::vector<QPoint> tries = {onLine};
            if (slides) {
                const auto [toLeft, toRight] = SlidesPastTextsInTheWay(glyphs.translated(onLine));
                tries.push_back(onLine + QPoint(toLeft, 0));
                tries.push_back(onLine + QPoint(toRight, 0));
            }
            for (const QPoint& baseline : tries) {
                const QRect box = glyphs.translated(baseline);
                if (IsFree(box) && (allowed.isEmpty() || allowed.contains(box))) {
                    taken_.push_back(box);
                    return baseline;
                }
            }
        }
        return std::nullopt;
    }

private:
    static QRect Spaced(const QRect& box) { return box.adjusted(-kTextGap, 0, kTextGap, 0); }
    bool IsFree(const QRect& box) const {
        const QRect spaced = Spaced(box);
        return std::none_of(taken_.begin(), taken_.end(),
                            [&](const QRect& other) { return spaced.intersects(other); });
    }
    // How far the text in box moves to lie just left or just right of the texts it runs into.
    std::pair<int, int> SlidesPastTextsInTheWay(const QRect& box) const {
        const QRect spaced = Spaced(box);
        std::optional<QRect> inTheWay;
        for (const QRect& other : taken_)
            if (spaced.intersects(other))
                inTheWay = inTheWay ? *inTheWay | other : other;
        if (!inTheWay)
            return {0, 0};
        return {inTheWay->left() - kTextGap - 1 - box.right(),
                inTheWay->right() + kTextGap + 1 - box.left()};
    }

    const QFontMetrics& metrics_;
    const QRect bounds_;
    std::vector<QRect> taken_;
};

} // namespace

std::vector<PlacedOsdText> PlaceOsd(const OsdPlan& plan, const QFontMetrics& metrics) {
    std::vector<PlacedOsdText> placed;
    OsdPlacer placer(metrics, plan.client);
    for (const OsdText& item : plan.texts) {
        QString text = QString::fromStdString(item.text);
        QPoint baseline(item.x, item.y);
        if (item.anchor == OsdAnchor::RightTop || item.anchor == OsdAnchor::RightBaseline)
            baseline.rx() -= metrics.horizontalAdvance(text);
        const bool top = item.anchor == OsdAnchor::LeftTop || item.anchor == OsdAnchor::RightTop;
        if (top)
            baseline.ry() += metrics.ascent();
        if (const auto place = placer.Place(text, baseline, item.slides, top ? 1 : -1))
            placed.push_back({std::move(text), *place});
    }
    return placed;
}

void DrawOsd(QPainter& painter, const OsdPlan& plan) {
    painter.save();
    painter.setFont(UiFonts::Get(plan.style.fontIndex));
    for (const PlacedOsdText& item : PlaceOsd(plan, QFontMetrics(painter.font())))
        DrawOutlinedText(painter, item.baseline, item.text, plan.colour);
    painter.restore();
}

void OsdTextImages::Draw(QPainter& painter, const OsdPlan& plan) {
    const QFont font = UiFonts::Get(plan.style.fontIndex);
    const qreal pixelRatio =
        painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    if (font != font_ || plan.colour != colour_ || pixelRatio != pixelRatio_ ||
        entries_.size() > kMaxEntries) {
        entries_.clear();
        font_ = font;
        colour_ = plan.colour;
        pixelRatio_ = pixelRatio;
    }
    const QFontMetrics metrics(font);
    for (const PlacedOsdText& item : PlaceOsd(plan, metrics)) {
        const Entry& entry = EntryOf(item.text, metrics, pixelRatio);
        painter.drawImage(item.baseline - entry.origin, entry.image);
    }
}

const OsdTextImages::Entry& OsdTextImages::EntryOf(const QString& text, const QFontMetrics& metrics,
                                                   qreal pixelRatio) {
    const auto found = entries_.constFind(text);
    if (found != entries_.cend())
        return *found;
    // Room for the glyphs and their outline, one pixel on every side.
    const QRect box = metrics.boundingRect(text).adjusted(-2, -2, 2, 2);
    Entry entry;
    entry.origin = -box.topLeft();
    entry.image = QImage(box.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    entry.image.setDevicePixelRatio(pixelRatio);
    entry.image.fill(Qt::transparent);
    {
        QPainter painter(&entry.image);
        painter.setFont(font_);
        DrawOutlinedText(painter, entry.origin, text, colour_);
    }
    return *entries_.insert(text, std::move(entry));
}

} // namespace trevix
