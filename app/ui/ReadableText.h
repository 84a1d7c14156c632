// The text colour for a coloured background, such as a list's selection.
#pragma once

#include <QColor>

namespace trevix {

// Black or white, whichever stands out more against background by relative luminance: at least
// 4.5 : 1 on any background, so a selected row's text never disappears into its selection.
QColor ReadableTextColour(const QColor& background);

} // namespace trevix
