/*
 * Paints the log information pane into an off-screen image and copies that image onto the widget
 * at each paint. ShowSample stores the sample and its file title and ShowNoData sets the
 * placeholder flag; both only ask for a repaint. Render takes its rows from LogInfoRows, which
 * decides each row's texts, positions and alignments. It draws the labels in a font shrunk to fit
 * the label column and the values in the pane's font. The car-pulse callback is run again at every
 * render on the stored sample's raw speed.
 */
#include "telemetry/ui/PaneLogInfo.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/OutlinedText.h"
#include "app/ui/UiFonts.h"
#include "telemetry/LogInfoText.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

namespace trevix {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A rectangle of the text's line whose left edge, right edge or centre lies at x; wide enough
// for any row, so that only the alignment decides where the text goes.
QRect AnchoredRect(int x, int y, int height, TextAlign align) {
    // Each rectangle is 600 px wide. For Right with x = 300 it spans 0 to 300, so the text ends at
    // x. For Centre it spans x - 300 to x + 300, so the text's centre falls on x.
    constexpr int kSpan = 600;
    switch (align) {
    case TextAlign::Right:
        return {x - kSpan, y, kSpan, height};
    case TextAlign::Centre:
        return {x - kSpan / 2, y, kSpan, height};
    case TextAlign::Left:
        break;
    }
    return {x, y, kSpan, height};
}

// Gives the same alignment that AnchoredRect assumed. Top alignment puts the text at the top of
// the row's rectangle, at row.y.
int AlignmentFlags(TextAlign align) {
    switch (align) {
    case TextAlign::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case TextAlign::Centre:
        return Qt::AlignHCenter | Qt::AlignTop;
    case TextAlign::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

} // namespace

CPaneLogInfo::CPaneLogInfo(std::function<int(int)> carPulseSpeed, QWidget* parent)
    : QWidget(parent), carPulseSpeed_(std::move(carPulseSpeed)) {
    setObjectName(QStringLiteral("LogInfo"));
    // paintEvent covers the whole widget with a full-size image, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

// update only schedules a paint, so several calls before the next paint are drawn once.
void CPaneLogInfo::ShowSample(const LogSample& sample, std::string fileTitle) {
    sample_ = sample;
    fileTitle_ = std::move(fileTitle);
    noData_ = false;
    update();
}

void CPaneLogInfo::ShowNoData() {
    noData_ = true;
    update();
}

QImage CPaneLogInfo::Render() const {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(kBackground);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    // With no data, or no callback, the car-pulse speed is 0, so the callback never sees the raw
    // count of a sample that is no longer meant to show.
    const int carPulse = noData_ || !carPulseSpeed_ ? 0 : carPulseSpeed_(sample_.wSpeedRaw);
    // A null sample makes LogInfoRows produce the placeholder rows.
    const std::vector<LogInfoRow> rows =
        LogInfoRows(noData_ ? nullptr : &sample_, fileTitle_, carPulse);
    // The labels end before the values' column; the values keep the pane's font.
    std::vector<QString> labels;
    for (const LogInfoRow& row : rows)
        labels.push_back(LangText("GUI", row.labelKey, row.labelDefault));
    const QFont font = UiFonts::Get(kFont);
    // The labels may use only the gap between the label column and the value column, less 2 px.
    const QFont labelFont = FontFitting(font, labels, kLogInfoValueX - kLogInfoLabelX - 2);
    // Every row's rectangle is the pane font's height plus 2, the labels' rows included, even when
    // the label font has been shrunk.
    const int lineHeight = QFontMetrics(font).height() + 2;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LogInfoRow& row = rows[i];
        const auto draw = [&](const QString& text, int x, TextAlign align) {
            DrawOutlinedText(painter, AnchoredRect(x, row.y, lineHeight, align),
                             AlignmentFlags(align), text, kTextColour);
        };
        painter.setFont(labelFont);
        draw(labels[i], kLogInfoLabelX, TextAlign::Left);
        painter.setFont(font);
        for (const LogInfoPiece& piece : row.values)
            draw(Q(piece.text), piece.x, piece.align);
    }
    return image;
}

void CPaneLogInfo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole image is rebuilt at each paint, whatever region was exposed.
    painter.drawImage(0, 0, Render());
}

} // namespace trevix
