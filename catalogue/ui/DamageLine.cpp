/*
 * Builds the damage line: a pale strip holding a word-wrapped summary label and Details and Check
 * Disk buttons whose clicks are passed on as the line's own detailsRequested and
 * checkDiskRequested signals. The line starts hidden, and ShowSummary alone decides its text,
 * whether Check Disk is offered, and whether the line is seen at all.
 */
#include "catalogue/ui/DamageLine.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/ReadableText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace trevix {
namespace {

// A pale warning colour: the line stands out from the lists without looking like an error box.
const QColor kLineColour(255, 236, 179);

} // namespace

CDamageLine::CDamageLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DamageLine"));
    // Without auto-fill the palette's Window colour would not be painted behind the child widgets.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kLineColour);
    // The text colour follows from the fixed background rather than the theme, so the label stays
    // legible on a dark theme too.
    colours.setColor(QPalette::WindowText, ReadableTextColour(kLineColour));
    setPalette(colours);

    auto* layout = new QHBoxLayout(this); // owned by the line
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    text_ = new QLabel(this); // owned by the line
    text_->setObjectName(QStringLiteral("DamageText"));
    text_->setWordWrap(true);
    details_ = new QPushButton(LangText("GUI", "DamageDetails", "Details"), this);
    details_->setObjectName(QStringLiteral("DamageDetails"));
    checkDisk_ = new QPushButton(LangText("GUI", "CheckDisk", "Check Disk"), this);
    checkDisk_->setObjectName(QStringLiteral("DamageCheckDisk"));
    // Stretch 1 gives the label all spare width while the buttons keep their natural size.
    layout->addWidget(text_, 1);
    layout->addWidget(details_);
    layout->addWidget(checkDisk_);

    connect(details_, &QPushButton::clicked, this, &CDamageLine::detailsRequested);
    connect(checkDisk_, &QPushButton::clicked, this, &CDamageLine::checkDiskRequested);
    // Hidden until the first non-empty summary arrives.
    hide();
}

void CDamageLine::ShowSummary(const std::string& summary, bool canCheckDisk) {
    text_->setText(QString::fromStdString(summary));
    // The tooltip repeats the text so hovering shows the whole summary.
    text_->setToolTip(text_->text());
    checkDisk_->setVisible(canCheckDisk);
    // An empty summary hides the line, so reporting an empty summary after a clean scan clears
    // what an earlier scan showed.
    setVisible(!summary.empty());
}

} // namespace trevix
