/*
 * Picks black or white text by comparing each one's contrast ratio with the background's relative
 * luminance.
 */
#include "app/ui/ReadableText.h"

#include <cmath>

namespace trevix {
namespace {

double RelativeLuminance(const QColor& colour) {
    const auto linear = [](double component) {
        // Undoes the sRGB gamma of a 0..1 channel: linear up to 0.03928, a 2.4 power above it.
        return component <= 0.03928 ? component / 12.92
                                    : std::pow((component + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

QColor ReadableTextColour(const QColor& background) {
    const double luminance = RelativeLuminance(background);
    // Contrast ratios (L1 + 0.05) / (L2 + 0.05) of white and of black with the background.
    const double againstWhite = 1.05 / (luminance + 0.05);
    const double againstBlack = (luminance + 0.05) / 0.05;
    // Ties go to white. For example, luminance 0.5 gives 1.91 against white and 11 against black,
    // so the text is black.
    return againstWhite >= againstBlack ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace trevix
