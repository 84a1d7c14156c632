/*
 * Keeps the five shared fonts in one mutex-guarded table. The table is built on the first Get from
 * the application font's family, unless Set filled it earlier. Make sizes each font by shrinking
 * its pixel size until its line height fits the cell height. FontFitting shrinks a font until
 * every given text fits a width.
 */
#include "app/ui/UiFonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace trevix {
namespace {

struct FontTable {
    QMutex mutex;
    std::optional<std::array<QFont, UiFonts::kCount>> fonts;
};

FontTable& Table() {
    static FontTable table;
    return table;
}

// The heights are cell heights (ascent plus descent), as the controls' layouts were measured
// with; Qt's pixel size is the smaller em height, so the largest pixel size whose line height
// fits the cell is taken.
void FitCellHeight(QFont& font, int cellHeight) {
    // Starts at the cell height and steps down one pixel at a time. For example, with cell 20 it
    // tries 20, 19 and so on until the line height is 20 or less, stopping at 1 even if the text
    // still overflows.
    int pixels = cellHeight;
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > cellHeight)
        font.setPixelSize(--pixels);
}

} // namespace

std::array<QFont, UiFonts::kCount> UiFonts::Make(const QString& family) {
    constexpr std::array<int, kCount> kHeights = {15, 16, 16, 18, 20};
    constexpr std::array<int, kCount> kWeights = {500, 400, 700, 700, 700};
    std::array<QFont, kCount> fonts;
    for (int i = 0; i < kCount; ++i) {
        QFont font(family);
        font.setWeight(static_cast<QFont::Weight>(kWeights[i]));
        FitCellHeight(font, kHeights[i]);
        font.setStyleStrategy(QFont::PreferAntialias);
        fonts[i] = font;
    }
    return fonts;
}

QFont UiFonts::Get(int index) {
    FontTable& table = Table();
    QMutexLocker lock(&table.mutex);
    if (!table.fonts)
        table.fonts = Make(QGuiApplication::font().family());
    // Any out-of-range index, negative ones included, falls back to font 0 rather than failing.
    if (index < 0 || index >= kCount)
        index = 0;
    return (*table.fonts)[index];
}

void UiFonts::Set(const std::array<QFont, kCount>& fonts) {
    FontTable& table = Table();
    QMutexLocker lock(&table.mutex);
    table.fonts = fonts;
}

QFont FontFitting(QFont font, std::span<const QString> texts, int width) {
    constexpr int kSmallest = 8;
    const auto fits = [&] {
        const QFontMetrics metrics(font);
        for (const QString& text : texts)
            if (metrics.horizontalAdvance(text) > width)
                return false;
        return true;
    };
    // A point-sized font reports pixelSize -1, so its line height is used as the start; the first
    // setPixelSize then replaces the point size.
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    while (pixels > kSmallest && !fits())
        font.setPixelSize(--pixels);
    return font;
}

} // namespace trevix
