/*
 * Builds the search panel's children in the constructor: the skinned button, five ticks and four
 * threshold edits at fixed places, and a four-column result table below kListTop. A press of the
 * button runs Search, which fills blank edits, gathers the ticks and thresholds into
 * LogSearchConditions, runs SearchLogs over the source's log files and writes one row per hit.
 * Each row keeps its file index in column 0's user data and its sample index in the hidden column,
 * so OnSelectionChanged can pass both to the listener. The labels and units are painted, not
 * widgets.
 */
#include "telemetry/ui/PaneLogSearch.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/OutlinedText.h"
#include "app/ui/UiFonts.h"
#include "app/ui/ZVButton.h"
#include "telemetry/LogValues.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include <string_view>

namespace trevix {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Gui(std::string_view key, std::string_view englishDefault) {
    return LangText("GUI", key, englishDefault);
}

// A Windows rectangle (right and bottom exclusive).
QRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right - left, bottom - top};
}

// kCheckIds pairs with kCheckRects by position, and kEditIds with kEditRects. checks_ and edits_
// are filled in the same order, and ById relies on that order.
constexpr std::array<int, 5> kCheckIds = {CPaneLogSearch::kSpeedCheck,
                                          CPaneLogSearch::kGSensorCheck, CPaneLogSearch::kXCheck,
                                          CPaneLogSearch::kYCheck, CPaneLogSearch::kZCheck};
const std::array<QRect, 5> kCheckRects = {Rect(20, 17, 35, 32), Rect(20, 47, 35, 62),
                                          Rect(290, 47, 305, 62), Rect(290, 72, 305, 87),
                                          Rect(290, 97, 305, 112)};
constexpr std::array<int, 4> kEditIds = {CPaneLogSearch::kSpeedEdit, CPaneLogSearch::kXEdit,
                                         CPaneLogSearch::kYEdit, CPaneLogSearch::kZEdit};
const std::array<QRect, 4> kEditRects = {Rect(200, 15, 250, 35), Rect(200, 45, 250, 65),
                                         Rect(200, 70, 250, 90), Rect(200, 95, 250, 115)};

// The painted labels and units: baseline, language key and default, unit and its colour.
struct LabelRow {
    int baseline;
    const char* key;
    const char* englishDefault;
    const char* unit;
    QColor unitColour;
};
// Each baseline falls inside the matching edit's rectangle. For example, baseline 30 lies in the
// speed edit's rows 15 to 34, so a label reads level with its edit.
const std::array<LabelRow, 4> kLabels = {{
    {30, "GPSspeedOver", "GPS Speed over", "Km/h", CPaneLogSearch::kTextColour},
    {60, "GSensorXover", "G-Sensor X value over", "G", QColor(255, 0, 0)},
    {85, "GSensorYover", "G-Sensor Y value over", "G", QColor(0, 255, 0)},
    {110, "GSensorZover", "G-Sensor Z value over", "G", QColor(0, 0, 255)},
}};
constexpr int kLabelX = 50;
constexpr int kTimeColumnWidth = 160;
constexpr int kUnitFromRight = 55;

// Searches ids one by one. An id that is not listed returns the first control, so a wrong id
// silently gives the speed box or the speed edit.
template <typename Control>
Control& ById(const auto& controls, const auto& ids, int controlId) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == controlId)
            return *controls[i];
    return *controls[0];
}

// Example: prefix "Check" and id 1101 give the object name "Check1101". The property holds the
// same id as a number.
void MarkControl(QWidget& control, const char* prefix, int controlId) {
    control.setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(controlId));
    control.setProperty("controlId", controlId);
}

// Only a wholly empty text is replaced. A text such as "." is kept and goes to ReadThreshold as it
// stands.
void FillIfEmpty(QLineEdit& edit, std::string_view emptyText) {
    if (edit.text().isEmpty())
        edit.setText(Q(emptyText));
}

// The validator limits the text to digits and one point, so the conversion to std::string cannot
// meet other characters.
double Threshold(const QLineEdit& edit) {
    return ReadThreshold(edit.text().toStdString());
}

} // namespace

CPaneLogSearch::CPaneLogSearch(ILogSearchSource& source, ILogSearchListener& listener,
                               QWidget* parent)
    : QWidget(parent), source_(source), listener_(listener) {
    setObjectName(QStringLiteral("LogSearch"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The controls come first, then the list below them. The panel starts hidden, like the
    // information pane.
    CreateControls();
    CreateResultList();
    hide();
}

CPaneLogSearch::~CPaneLogSearch() = default;

void CPaneLogSearch::CreateControls() {
    // The button stays hidden here until LoadSkin hands it to the skin.
    button_ = new CZVButton(this); // owned by the panel; the skin gives picture and place
    MarkControl(*button_, "Button", kSearchButton);
    button_->SetControlId(kSearchButton);
    button_->setToolTip(LangText("ToolTip", "SearchLog", "Search Log"));
    button_->hide();
    // A click runs Search at once, on the panel's thread.
    connect(button_, &CZVButton::clicked, this, [this] { Search(); });

    for (std::size_t i = 0; i < checks_.size(); ++i) {
        auto* box = new QCheckBox(this); // owned by the panel
        MarkControl(*box, "Check", kCheckIds[i]);
        box->setGeometry(kCheckRects[i]);
        // Only the speed tick starts checked.
        box->setChecked(kCheckIds[i] == kSpeedCheck);
        checks_[i] = box;
    }

    // The edits take digits and at most one decimal point, at most five digits before it and
    // three after: thresholds are positive speeds and g values, and a sign or an exponent would
    // only make texts that read as something other than what they show.
    static const QRegularExpression kNumber(QStringLiteral("[0-9]{0,5}(\\.[0-9]{0,3})?"));
    // The starting texts follow kEditIds' order: 60 for speed and 0.40 for each axis.
    const std::array<const char*, 4> initial = {"60", "0.40", "0.40", "0.40"};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        auto* edit = new QLineEdit(QString::fromLatin1(initial[i]), this); // owned by the panel
        MarkControl(*edit, "Edit", kEditIds[i]);
        edit->setGeometry(kEditRects[i]);
        edit->setAlignment(Qt::AlignCenter);
        // The longest text accepted is "12345.678", and "123456" is refused. An empty text also
        // matches, which is why Search fills empty edits first.
        edit->setValidator(new QRegularExpressionValidator(kNumber, edit)); // owned by the edit
        edits_[i] = edit;
    }
}

void CPaneLogSearch::CreateResultList() {
    list_ = new QTableWidget(0, 4, this); // owned by the panel
    MarkControl(*list_, "List", kResultList);
    // A row's date and time fit their column.
    const QString widestTime = QStringLiteral("0000/00/00 00:00:00");
    // The font is shrunk until the widest date and time fits 152 px, which is the time column less
    // 8.
    list_->setFont(
        FontFitting(UiFonts::Get(kFont), std::span(&widestTime, 1), kTimeColumnWidth - 8));
    list_->setHorizontalHeaderLabels({Gui("ListNo", "No"),
                                      Gui("Date", "Date") + QLatin1Char(' ') + Gui("Time", "Time"),
                                      QStringLiteral("LogFrameIdx"), Gui("Record", "Record")});
    QHeaderView& header = *list_->horizontalHeader();
    header.setDefaultAlignment(Qt::AlignCenter);
    header.setSectionsClickable(false);
    header.setSectionResizeMode(QHeaderView::Fixed);
    header.setHighlightSections(false);
    // The widths follow the header order. The sample column gets width 0 and is hidden too.
    const std::array<int, 4> widths = {50, kTimeColumnWidth, 0, 85};
    for (int column = 0; column < 4; ++column)
        list_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    // A hidden column still keeps its items, and OnSelectionChanged reads the sample index from
    // it.
    list_->setColumnHidden(kSampleColumn, true);
    list_->verticalHeader()->hide();
    // With sorting off, a row's position matches its hit's position, and the number column reads 1
    // to n from the top.
    list_->setSortingEnabled(false);
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    connect(list_, &QTableWidget::itemSelectionChanged, this, &CPaneLogSearch::OnSelectionChanged);
}

// When the description cannot be read, the button gets no skin and stays hidden.
bool CPaneLogSearch::LoadSkin(const std::filesystem::path& skinDescription) {
    if (!skin_.Load(skinDescription, this))
        return false;
    skin_.CreateButton(kSkinSearchButton, *button_, kSearchButton);
    return true;
}

QCheckBox& CPaneLogSearch::CheckBox(int controlId) const {
    return ById<QCheckBox>(checks_, kCheckIds, controlId);
}

QLineEdit& CPaneLogSearch::Edit(int controlId) const {
    return ById<QLineEdit>(edits_, kEditIds, controlId);
}

// Reads the widgets as they are at the moment of the call. Search fills the empty edits before it
// calls this.
LogSearchConditions CPaneLogSearch::Conditions() const {
    LogSearchConditions conditions;
    conditions.speed = CheckBox(kSpeedCheck).isChecked();
    conditions.gSensor = CheckBox(kGSensorCheck).isChecked();
    conditions.x = CheckBox(kXCheck).isChecked();
    conditions.y = CheckBox(kYCheck).isChecked();
    conditions.z = CheckBox(kZCheck).isChecked();
    conditions.speedKmh = Threshold(Edit(kSpeedEdit));
    conditions.xG = Threshold(Edit(kXEdit));
    conditions.yG = Threshold(Edit(kYEdit));
    conditions.zG = Threshold(Edit(kZEdit));
    return conditions;
}

void CPaneLogSearch::Search() {
    FillIfEmpty(Edit(kSpeedEdit), kEmptySpeedThreshold);
    for (const int id : {kXEdit, kYEdit, kZEdit})
        FillIfEmpty(Edit(id), kEmptyGThreshold);
    // The old rows go before the new search, so a search with no hits leaves an empty list.
    ClearResults();

    const std::span<const CInfoLogFile> logs = source_.LogFiles();
    const std::vector<LogSearchHit> hits = SearchLogs(logs, Conditions());
    // Built from the list samples, so that each row can name the recording its sample belongs to.
    const RecordingNames names(source_.ListSamples());
    // Repainting is off while the rows are filled and turned back on at the end.
    list_->setUpdatesEnabled(false);
    list_->setRowCount(static_cast<int>(hits.size()));
    for (std::size_t row = 0; row < hits.size(); ++row) {
        const LogSearchHit& hit = hits[row];
        // hit.file indexes the same logs span that SearchLogs was given, and hit.sample indexes
        // that file's samples.
        const LogSample& sample = SamplesOf(
            logs[static_cast<std::size_t>(hit.file)])[static_cast<std::size_t>(hit.sample)];
        const LogSearchRowTexts texts =
            RowTexts(static_cast<int>(row) + 1, sample, hit.sample, names);
        const std::array<const std::string*, 4> columns = {&texts.number, &texts.dateTime,
                                                           &texts.sampleIndex, &texts.recordName};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(Q(*columns[static_cast<std::size_t>(column)]));
            item->setTextAlignment(Qt::AlignCenter);
            if (column == 0)
                item->setData(Qt::UserRole, hit.file);
            list_->setItem(static_cast<int>(row), column, item); // the list owns the item
        }
    }
    list_->setUpdatesEnabled(true);
}

void CPaneLogSearch::ClearResults() {
    list_->clearContents();
    list_->setRowCount(0);
}

// ClearResults can also fire this signal. With nothing selected it returns, and the listener is
// not called.
void CPaneLogSearch::OnSelectionChanged() {
    const QList<QTableWidgetSelectionRange> selected = list_->selectedRanges();
    if (selected.isEmpty())
        return;
    const int row = selected.front().topRow();
    const QTableWidgetItem* first = list_->item(row, 0);
    const QTableWidgetItem* sample = list_->item(row, kSampleColumn);
    if (first == nullptr || sample == nullptr)
        return;
    // With single selection, the first range's top row is the selected row.
    listener_.OnLogResultSelected(first->data(Qt::UserRole).toInt(), sample->text().toInt());
}

void CPaneLogSearch::resizeEvent(QResizeEvent*) {
    // The list takes the full width from y 150 down. The max with 0 keeps the height from going
    // negative when the panel is shorter than 150.
    list_->setGeometry(0, kListTop, width(), std::max(0, height() - kListTop));
}

void CPaneLogSearch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    // The labels end before the edits.
    std::vector<QString> texts;
    for (const LabelRow& label : kLabels)
        texts.push_back(Gui(label.key, label.englishDefault));
    // The labels must fit between x 50 and the edits' left edge at 200, less 2 px: 148 px.
    painter.setFont(FontFitting(UiFonts::Get(kFont), texts, kEditRects[0].left() - kLabelX - 2));
    // The units sit 55 px from the right edge, so they move with the panel's width while the edits
    // stay in place.
    const int unitX = width() - kUnitFromRight;
    for (const LabelRow& label : kLabels) {
        DrawOutlinedText(painter, QPoint(kLabelX, label.baseline),
                         Gui(label.key, label.englishDefault), kTextColour);
        DrawOutlinedText(painter, QPoint(unitX, label.baseline), QString::fromLatin1(label.unit),
                         label.unitColour);
    }
}

} // namespace trevix
