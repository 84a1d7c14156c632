// A drop-down list of the 16 standard colours, drawn as swatches without text. Each item's data
// is its colour value 0x00BBGGRR (red in the low byte).
#pragma once

#include <QComboBox>

#include <array>
#include <cstdint>

namespace trevix {

class CColorComboEx : public QComboBox {
    Q_OBJECT
public:
    // Black, maroon, green, olive, navy, purple, teal, silver, grey, red, lime, yellow, blue,
    // fuchsia, aqua, white.
    static constexpr std::array<std::uint32_t, 16> kColors = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

    explicit CColorComboEx(QWidget* parent = nullptr);

    // Selects the first item with that value, or item 0 when none has it.
    void SelectColor(std::uint32_t color);
    std::uint32_t SelectedColor() const;

    // The colour of a 0x00BBGGRR value.
    static QColor ToQColor(std::uint32_t color);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace trevix
