/*
 * Builds the file-list window: four scan lists (Event, Normal, Memo, Log) sharing one area, three
 * list boxes for the loaded state, a damage line and skin-placed buttons. FillScannedList fills a
 * list and keeps that list's paths. The tab buttons choose which list shows, and Load hands the
 * ticked rows' hidden path column to a CLoadSequence. The sequence calls back into this window for
 * progress, messages and the ShowLoaded… switches, which hide the tabs and scan lists and show a
 * loaded list with Close; OnClose reverses this according to the host's loaded kind. Damage
 * reports build up in damage_ until ClearLists.
 */
#include "catalogue/ui/WndSearch.h"

#include "app/Lang.h"
#include "app/ui/ZVButton.h"
#include "app/ui/ZVListBox.h"
#include "catalogue/ui/DamageLine.h"
#include "catalogue/ui/DlgDamagedFiles.h"
#include "catalogue/ui/DlgLoading.h"
#include "catalogue/ui/ListEvent.h"
#include "platform/TraceLog.h"

#include <QMessageBox>
#include <QSignalBlocker>

#include <algorithm>

namespace trevix {
namespace {

using namespace wndsearch;

// The view is converted by its length, so the text need not end in a null character.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads a key from the GUI section, falling back to the English text given.
QString Gui(const char* key, const char* englishDefault) {
    return Q(Lang("GUI", key, englishDefault));
}

// The arrays indexed this way are laid out in kAllLists order, so they rely on Event…Log
// converting to 0…3.
std::size_t At(SearchList list) {
    return static_cast<std::size_t>(list);
}

constexpr std::array<SearchList, 4> kAllLists = {SearchList::Event, SearchList::Normal,
                                                 SearchList::Memo, SearchList::Log};

// The window's size when the skin does not give it (the file-list window's item 4).
constexpr int kDefaultWidth = 349;
constexpr int kDefaultHeight = 260;
// The lists lie between the tab row and the button row.
constexpr int kListTop = 32;
constexpr int kListBottomMargin = 30;
constexpr int kListSideMargin = 4;

// The loaded-recordings list marks event lines with user value 1.
constexpr std::int32_t kEventLineMark = 1;

class MessageBoxes final : public ISearchMessages {
public:
    void ShowMessage(QWidget* owner, const QString& caption, const QString& text) override {
        QMessageBox::information(owner, caption, text);
    }
};

// The path, recorder ID and SD card ID columns have width 0, so they are hidden but still
// readable. The path is fourth in every set, so one column index reads it from any list; Memo has
// no recorder or card columns.
std::vector<CListEvent::Column> ColumnsOf(SearchList list) {
    const QString number = Gui("ListNo", "No.");
    const CListEvent::Column path{QStringLiteral("Path"), 0};
    const CListEvent::Column drid{Gui("DRID", "Recorder ID"), 0};
    const CListEvent::Column sdid{Gui("SDID", "SD Card ID"), 0};
    switch (list) {
    case SearchList::Event:
        return {{number, 70},
                {Gui("EventFile", "EVENT File"), 170},
                {Gui("Type", "Type"), 80},
                path,
                drid,
                sdid};
    case SearchList::Normal:
        return {{number, 70},
                {Gui("NormalFile", "NORMAL File"), 170},
                {Gui("Duration", "Duration"), 80},
                path,
                drid,
                sdid};
    case SearchList::Memo:
        return {
            {number, 70}, {Gui("MemoFile", "MEMO File"), 170}, {Gui("Audio", "Audio"), 80}, path};
    case SearchList::Log:
        return {{number, 70},
                {Gui("LogFile", "LOG File"), 170},
                {Gui("Duration", "Duration"), 80},
                path,
                drid,
                sdid};
    }
    // Reached only for a value outside the four cases; such a list gets no columns.
    return {};
}

QStringList Texts(const std::vector<std::string>& columns) {
    QStringList texts;
    for (const std::string& text : columns)
        texts << Q(text);
    return texts;
}

} // namespace

CWndSearch::CWndSearch(ISearchWindowHost& host, ILoadTarget& target,
                       const std::filesystem::path& skinDescription, ISearchMessages* messages,
                       QWidget* parent)
    : QWidget(parent), host_(host), target_(target), messages_(messages) {
    setObjectName(QStringLiteral("FileList"));
    // With no message sink given, the window makes and owns its own set of plain information
    // boxes.
    if (messages_ == nullptr) {
        ownMessages_ = std::make_unique<MessageBoxes>();
        messages_ = ownMessages_.get();
    }
    // The skin is loaded first, because GetRect, Lookup and CreateButton all read it.
    skin_.Load(skinDescription, this);
    QRect own(0, 0, kDefaultWidth, kDefaultHeight);
    // Only the skin rectangle's size is used; its position is dropped.
    if (skin_.GetRect(kSkinWindow, own))
        own.moveTo(0, 0);
    resize(own.size());
    setAutoFillBackground(true);
    if (const SkinControl_Info* item = skin_.Lookup(kSkinWindow)) {
        QPalette palette = this->palette();
        const std::uint32_t colour = item->color;
        // The colour's low byte is red, then green, then blue: 0x00204080 gives red 0x80, green
        // 0x40 and blue 0x20.
        palette.setColor(QPalette::Window,
                         QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        setPalette(palette);
    }

    // The sequence reports back through this window's load-view methods and loads into target_.
    sequence_ = std::make_unique<CLoadSequence>(*this, target_);
    // The progress dialog is made a top-level window of its own rather than a child drawn inside
    // this one.
    loading_ = std::make_unique<CDlgLoading>(kModeProgressOnly, this);
    loading_->setWindowFlag(Qt::Window);
    CreateLists();
    CreateButtons();
}

CWndSearch::~CWndSearch() = default;

ILoadingView& CWndSearch::LoadingView() {
    return *loading_;
}

void CWndSearch::CreateLists() {
    const std::array<int, 4> ids = {kEventList, kNormalList, kMemoList, kLogList};
    const std::array<int, 4> kinds = {kListKindEvent, kListKindNormal, kListKindMemo, kListKindLog};
    for (const SearchList list : kAllLists) {
        auto* control = new CListEvent(this); // owned by the window
        control->setObjectName(QStringLiteral("List%1").arg(ids[At(list)]));
        control->SetListKind(kinds[At(list)]);
        control->SetColumns(ColumnsOf(list));
        control->hide();
        // The list is captured so one slot can tell which list was clicked.
        connect(control, &CListEvent::rowClicked, this,
                [this, list](int row, int column) { OnRowClicked(list, row, column); });
        lists_[At(list)] = control;
    }
    const auto makeBox = [&](int id) {
        auto* box = new CZVListBox(this);
        box->setObjectName(QStringLiteral("List%1").arg(id));
        box->hide();
        return box;
    };
    loadedList_ = makeBox(kLoadedList);
    loadedLogList_ = makeBox(kLoadedLogList);
    recordingEvents_ = makeBox(kRecordingEventList);
    connect(loadedList_, &QListWidget::currentRowChanged, this, &CWndSearch::OnLoadedListPicked);
    // A negative row, as after a clear, means nothing is picked and is ignored.
    connect(loadedLogList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            host_.PickLoadedLog(row);
    });
    connect(recordingEvents_, &QListWidget::currentRowChanged, this,
            &CWndSearch::OnRecordingEventPicked);
    // PlaceListArea reads damageLine_, so the line must exist before that call.
    damageLine_ = new CDamageLine(this); // owned by the window
    connect(damageLine_, &CDamageLine::detailsRequested, this, &CWndSearch::OnDamageDetails);
    connect(damageLine_, &CDamageLine::checkDiskRequested, this, &CWndSearch::OnDamageCheckDisk);
    PlaceListArea();
}

void CWndSearch::PlaceListArea() {
    // With the default 349×260 size, the area starts at (4, 32) and is 341 wide and 198 high.
    QRect area(kListSideMargin, kListTop, width() - 2 * kListSideMargin,
               height() - kListTop - kListBottomMargin);
    // isHidden checks the widget's own flag, so this works even before the window itself is shown.
    // When the line shows, the lists lose its height and the line sits just below them.
    if (!damageLine_->isHidden()) {
        area.setBottom(area.bottom() - CDamageLine::kHeight);
        damageLine_->setGeometry(area.left(), area.bottom() + 1, area.width(),
                                 CDamageLine::kHeight);
    }
    for (QWidget* list : lists_)
        list->setGeometry(area);
    for (QWidget* box : {static_cast<QWidget*>(loadedList_), static_cast<QWidget*>(loadedLogList_),
                         static_cast<QWidget*>(recordingEvents_)})
        box->setGeometry(area);
}

CZVButton* CWndSearch::MakeButton(int item, int controlId, const char* tipKey,
                                  const char* tipDefault) {
    // Every button is kept in buttons_ so that Button can find it later by control ID. A tooltip
    // is set only when a key is given.
    auto* button = new CZVButton(this); // owned by the window; the skin places it
    button->setObjectName(QStringLiteral("Button%1").arg(controlId));
    button->hide();
    skin_.CreateButton(item, *button, controlId);
    if (tipKey != nullptr)
        button->setToolTip(Q(Lang("ToolTip", tipKey, tipDefault)));
    buttons_.push_back(button);
    return button;
}

void CWndSearch::CreateButtons() {
    // The generic lambda lets one helper connect any callable to a button's click.
    const auto route = [this](CZVButton* button, auto action) {
        connect(button, &CZVButton::clicked, this, action);
    };
    route(MakeButton(kSkinLoad, kLoad, "Load", "Load Event/Log"), [this] { OnLoad(); });
    route(MakeButton(kSkinClose, kClose, "Close", "Close Event/Log"), [this] { OnClose(); });
    route(MakeButton(kSkinCheckAll, kCheckAll, "CheckAll", "Check All"), [this] { CheckAll(); });
    route(MakeButton(kSkinUncheckAll, kUncheckAll, "UnCheckAll", "UnCheck All"),
          [this] { UncheckAll(); });
    route(MakeButton(kSkinTabEvent, kTabEvent, "Event", "Show Event File List"),
          [this] { OnTab(SearchList::Event); });
    route(MakeButton(kSkinTabNormal, kTabNormal, "Normal", "Show Normal File List"),
          [this] { OnTab(SearchList::Normal); });
    route(MakeButton(kSkinTabMemo, kTabMemo, "Memo", "Show Memo File List"),
          [this] { OnTab(SearchList::Memo); });
    route(MakeButton(kSkinTabLog, kTabLog, "Log", "Show Log File List"),
          [this] { OnTab(SearchList::Log); });
    MakeButton(kSkinLogFiles, kLogFilesButton, nullptr, nullptr); // no command of its own
    route(MakeButton(kSkinEventListToggle, kEventListToggle, nullptr, nullptr),
          [this] { OnEventListToggle(); });
    // The loaded state's controls start hidden whatever the skin says.
    for (const int id : {kClose, kUncheckAll, kLogFilesButton, kEventListToggle})
        SetShown(id, false);
    // The Event tab starts pressed, matching the list that FillScannedList shows for Event scans.
    SetPressedTab(SearchList::Event);
}

CZVButton* CWndSearch::Button(int controlId) const {
    for (CZVButton* button : buttons_)
        if (button->ControlId() == controlId)
            return button;
    // Null only for a control ID that MakeButton was never asked to create.
    return nullptr;
}

void CWndSearch::SetShown(int controlId, bool shown) {
    // Unknown IDs are ignored.
    if (CZVButton* button = Button(controlId))
        button->setVisible(shown);
}

CListEvent& CWndSearch::List(SearchList list) const {
    return *lists_[At(list)];
}

const std::vector<std::string>& CWndSearch::Paths(SearchList list) const {
    return paths_[At(list)];
}

std::optional<SearchList> CWndSearch::VisibleList() const {
    // FirstVisibleList takes the four visibility flags in Event, Normal, Memo, Log order; in the
    // loaded state all are hidden and no list is returned.
    return FirstVisibleList(!List(SearchList::Event).isHidden(),
                            !List(SearchList::Normal).isHidden(),
                            !List(SearchList::Memo).isHidden(), !List(SearchList::Log).isHidden());
}

std::vector<std::string> CWndSearch::TickedPaths(SearchList list) const {
    const CListEvent& control = List(list);
    std::vector<std::string> paths;
    for (const int row : control.CheckedRows())
        paths.push_back(control.Text(row, static_cast<int>(kPathColumn)).toStdString());
    return paths;
}

void CWndSearch::ShowOnlyList(std::optional<SearchList> shown) {
    for (const SearchList list : kAllLists)
        List(list).setVisible(shown == list);
}

void CWndSearch::SetTabsVisible(bool visible) {
    for (const int id : {kTabEvent, kTabNormal, kTabMemo, kTabLog})
        SetShown(id, visible);
}

void CWndSearch::SetPressedTab(SearchList tab) {
    // The pressed tab is remembered so that ShowTabsAndLists can bring its list back later.
    pressedTab_ = tab;
    const std::array<int, 4> ids = {kTabEvent, kTabNormal, kTabMemo, kTabLog};
    for (const SearchList list : kAllLists)
        if (CZVButton* button = Button(ids[At(list)]))
            button->SetSelected(list == tab);
}

void CWndSearch::MatchCheckButtons(const CListEvent& list) {
    // With three rows all ticked, only Uncheck All shows. An empty list never counts as all
    // ticked, so Check All shows.
    const bool allTicked = list.RowCount() > 0 &&
                           list.CheckedRows().size() == static_cast<std::size_t>(list.RowCount());
    SetShown(kCheckAll, !allTicked);
    SetShown(kUncheckAll, allTicked);
}

// --- The folder scan -------------------------------------------------------------------------

void CWndSearch::ClearLists() {
    // Returns the window to the empty scan view: lists, paths, loaded boxes, memo state and damage
    // are cleared, and the host is told nothing is loaded.
    for (const SearchList list : kAllLists) {
        List(list).clear();
        paths_[At(list)].clear();
    }
    normal_ = {};
    loadedList_->ResetContent();
    loadedLogList_->ResetContent();
    recordingEvents_->ResetContent();
    loadedMemoPaths_.clear();
    lastLoadedSelection_ = -1;
    eventListFlag_ = false;
    for (QWidget* box : {static_cast<QWidget*>(loadedList_), static_cast<QWidget*>(loadedLogList_),
                         static_cast<QWidget*>(recordingEvents_)})
        box->hide();
    for (const int id : {kClose, kUncheckAll, kLogFilesButton, kEventListToggle})
        SetShown(id, false);
    host_.SetLoadedKind(kLoadedNone);
    SetTabsVisible(true);
    SetShown(kLoad, true);
    SetShown(kCheckAll, true);
    // What was said of the files listed before does not hold for the next folder.
    damage_ = {};
    ShowDamage();
}

void CWndSearch::ShowScanDamage(const DamageReport& report) {
    // A scan replaces the whole report.
    damage_ = report;
    ShowDamage();
}

void CWndSearch::ShowLoadDamage(std::span<const DamagedFile> files) {
    // Load damage is added to the report from the scan rather than replacing it.
    for (const DamagedFile& file : files)
        damage_.Add(file.path, file.damage);
    ShowDamage();
}

void CWndSearch::ShowDamage() {
    ICardDiskCheck* diskCheck = host_.DiskCheck();
    // Check Disk is offered only when there is damage, a known card root and a checker that
    // accepts that root.
    const bool canCheckDisk = !damage_.Empty() && !damage_.root.empty() && diskCheck != nullptr &&
                              diskCheck->CanCheckDisk(damage_.root);
    damageLine_->ShowSummary(DamageSummaryText(damage_), canCheckDisk);
    PlaceListArea();
    // The details dialog is kept in step only if it has been opened; it hides once the report is
    // empty.
    if (damageDetails_ == nullptr)
        return;
    damageDetails_->SetLines(DamageDetailLines(damage_));
    if (damage_.Empty())
        damageDetails_->hide();
}

void CWndSearch::OnDamageDetails() {
    // The dialog is created on first request and reused after that.
    if (damageDetails_ == nullptr)
        damageDetails_ = std::make_unique<CDlgDamagedFiles>(this);
    damageDetails_->SetLines(DamageDetailLines(damage_));
    damageDetails_->show();
    damageDetails_->raise();
}

void CWndSearch::OnDamageCheckDisk() {
    ICardDiskCheck* diskCheck = host_.DiskCheck();
    if (diskCheck == nullptr || damage_.root.empty())
        return;
    // Copied: the scan after the check replaces the report.
    const std::string root = damage_.root;
    // Loaded recordings keep card files open, which would stop the card from being repaired.
    if (host_.LoadedKind() != kLoadedNone)
        OnClose();
    diskCheck->RunCheckDisk(root);
    // The rescan rebuilds the lists and report from the checked card.
    host_.Rescan();
}

void CWndSearch::FillList(SearchList list, std::span<const std::string> paths) {
    // Turns the raw paths into scan summaries, then fills the list the same way a full scan does.
    FillScannedList(list, SummariseList(list, paths));
}

void CWndSearch::FillScannedList(SearchList list, const ScanLists& scan) {
    CListEvent& control = List(list);
    control.clear();
    const std::vector<std::string>& paths = scan.Paths(list);
    // The paths are kept per list for later lookups, apart from the list rows.
    paths_[At(list)] = paths;
    switch (list) {
    case SearchList::Event:
        for (const ListRow& row : BuildEventRows(paths, scan.eventSummaries))
            control.AddRow(Texts(row.columns));
        // Only an Event fill switches the window back to the Event tab and resets the buttons; the
        // other lists fill without changing what is shown.
        ShowOnlyList(SearchList::Event);
        SetPressedTab(SearchList::Event);
        SetTabsVisible(true);
        SetShown(kLoad, true);
        SetShown(kCheckAll, true);
        SetShown(kUncheckAll, false);
        break;
    case SearchList::Normal:
        // normal_ keeps the built rows, and each row's firstFile is stored as its item value.
        normal_ = BuildNormalRows(paths, scan.normalSummaries);
        for (const NormalRow& row : normal_.rows)
            control.AddRow(Texts(row.columns), static_cast<quint32>(row.firstFile));
        break;
    case SearchList::Memo:
        for (const ListRow& row : BuildMemoRows(paths))
            control.AddRow(Texts(row.columns));
        break;
    case SearchList::Log:
        for (const ListRow& row : BuildLogRows(paths, scan.logSummaries))
            control.AddRow(Texts(row.columns));
        break;
    }
}

void CWndSearch::ShowList(SearchList list) {
    OnTab(list);
}

void CWndSearch::PostScanFinished() {
    // Queued, so the hide runs later in this window's event loop rather than inside the caller.
    QMetaObject::invokeMethod(
        this, [this] { loading_->Hide(); }, Qt::QueuedConnection);
}

// --- Commands --------------------------------------------------------------------------------

void CWndSearch::OnTab(SearchList tab) {
    const CZVButton* memoTab = Button(kTabMemo);
    // PlanTab decides from whether the Memo tab is shown, whether this list already shows and what
    // is loaded. The tab is pressed even when the list does not switch.
    const TabPlan plan = PlanTab(tab, memoTab != nullptr && !memoTab->isHidden(),
                                 !List(tab).isHidden(), host_.LoadedKind());
    if (plan.stopMemoSound)
        host_.StopMemoSound();
    SetPressedTab(tab);
    if (!plan.switchList)
        return;
    ShowOnlyList(tab);
    MatchCheckButtons(List(tab));
    if (plan.unloadAll)
        host_.UnloadAll();
}

void CWndSearch::CheckAll() {
    SetVisibleListChecked(true);
}

void CWndSearch::UncheckAll() {
    SetVisibleListChecked(false);
}

// Ticks or unticks every row of the list shown; the button offers the opposite next.
void CWndSearch::SetVisibleListChecked(bool checked) {
    const std::optional<SearchList> list = VisibleList();
    // Does nothing when no scan list is shown, as in the loaded state.
    if (!list)
        return;
    List(*list).SetAllChecked(checked);
    // While the loaded list is up, the check buttons stay hidden.
    if (loadedList_->isHidden()) {
        SetShown(checked ? kCheckAll : kUncheckAll, false);
        SetShown(checked ? kUncheckAll : kCheckAll, true);
    }
}

void CWndSearch::ShowTabsAndLists() {
    // Brings back the scan view with the last pressed tab's list.
    SetTabsVisible(true);
    SetShown(kLoad, true);
    ShowOnlyList(pressedTab_);
    MatchCheckButtons(List(pressedTab_));
}

bool CWndSearch::ShowsLoadedList() const {
    return !loadedList_->isHidden();
}

bool CWndSearch::LoadedLogListVisible() const {
    return !loadedLogList_->isHidden();
}

int CWndSearch::TickedMemoCount() const {
    return static_cast<int>(List(SearchList::Memo).CheckedRows().size());
}

void CWndSearch::OnRowClicked(SearchList list, int row, int column) {
    // ClickTogglesCheck decides which columns toggle the tick. A Memo row click stops log playback
    // first.
    if (!ClickTogglesCheck(column))
        return;
    if (list == SearchList::Memo)
        host_.StopLogPlay();
    CListEvent& control = List(list);
    control.SetChecked(row, !control.IsChecked(row));
}

void CWndSearch::OnLoad() {
    const std::optional<SearchList> list = VisibleList();
    // Does nothing with no list shown. The host is prepared before the ticked paths are gathered,
    // and an empty selection is still passed to the sequence.
    if (!list)
        return;
    host_.PrepareLoad();
    const std::vector<std::string> ticked = TickedPaths(*list);
    switch (*list) {
    case SearchList::Event:
        sequence_->LoadEvents(ticked);
        break;
    case SearchList::Normal:
        sequence_->LoadNormals(ticked);
        break;
    case SearchList::Memo:
        sequence_->LoadMemos(ticked);
        break;
    case SearchList::Log:
        sequence_->LoadLogs(ticked);
        break;
    }
}

void CWndSearch::OnClose() {
    host_.StopPlaybackForClose();
    // Only when something is loaded does the close wait up to 1000 on the timer event; the outcome
    // is only traced.
    const int kind = host_.LoadedKind();
    if (kind != kLoadedNone) {
        if (host_.WaitTimerEvent(1000))
            TRACE("TimerEvent Signal OK");
        else
            TRACE("TimerEvent Signal TimeOut");
    }
    // Loaded logs return to the Log tab and re-enable its list, and this branch ends before the
    // SetLoadedKind and UnloadAll calls below.
    if (kind == kLoadedLog) {
        host_.ResetViews();
        SetShown(kClose, false);
        loadedLogList_->hide();
        SetShown(kLogFilesButton, false);
        SetTabsVisible(true);
        ShowOnlyList(SearchList::Log);
        SetPressedTab(SearchList::Log);
        SetShown(kCheckAll, true);
        SetShown(kUncheckAll, false);
        SetShown(kLoad, true);
        List(SearchList::Log).setEnabled(true);
        return;
    }
    const CZVButton* toggle = Button(kEventListToggle);
    // If the recording-event list stands in for the loaded list, the loaded list is restored first
    // so the check below sees it.
    if (toggle != nullptr && !toggle->isHidden()) {
        eventListFlag_ = false;
        SetShown(kEventListToggle, false);
        recordingEvents_->hide();
        loadedList_->show();
    }
    // Nothing more happens when the loaded list is not shown, for example on a second Close.
    if (loadedList_->isHidden())
        return;
    SetShown(kLogFilesButton, false);
    loadedList_->hide();
    loadedLogList_->hide();
    SetShown(kClose, false);
    switch (kind) {
    case kLoadedEvent:
        ShowOnlyList(SearchList::Event);
        break;
    case kLoadedNormal:
        ShowOnlyList(SearchList::Normal);
        break;
    case kLoadedMemo:
        // Forgetting the memo pick makes the next pick count as new.
        lastLoadedSelection_ = -1;
        ShowOnlyList(SearchList::Memo);
        host_.SetMemoButtonsEnabled(true);
        break;
    default:
        break;
    }
    host_.SetLoadedKind(kLoadedNone);
    SetShown(kLoad, true);
    SetShown(kCheckAll, true);
    SetShown(kUncheckAll, false);
    SetTabsVisible(true);
    host_.UnloadAll();
    TRACE("OnBtnSearchClose");
    host_.ForgetVanishedFiles();
}

void CWndSearch::OnLoadedListPicked(int row) {
    if (row < 0)
        return;
    if (host_.LoadedKind() == kLoadedMemo) {
        // For memos, the row indexes loadedMemoPaths_. Picking row 2 twice shows that memo first
        // with isNew true, then false; other kinds pass the row to the host.
        if (static_cast<std::size_t>(row) >= loadedMemoPaths_.size())
            return;
        const bool isNew = row != lastLoadedSelection_;
        lastLoadedSelection_ = row;
        host_.ShowMemo(loadedMemoPaths_[static_cast<std::size_t>(row)], isNew);
        return;
    }
    host_.PickRecording(row);
}

void CWndSearch::OnEventListToggle() {
    // Switches between the recording-event list and the loaded list, refilling the event list each
    // time it opens.
    eventListFlag_ = !eventListFlag_;
    if (eventListFlag_)
        FillRecordingEventList();
    recordingEvents_->setVisible(eventListFlag_);
    loadedList_->setVisible(!eventListFlag_);
    update();
}

void CWndSearch::FillRecordingEventList() {
    // Signals are held back so that refilling does not reach OnRecordingEventPicked. Event lines
    // are marked with kEventLineMark, and all other lines with 0.
    const bool blocked = recordingEvents_->blockSignals(true);
    recordingEvents_->ResetContent();
    for (const RecordingEventLine& line : RecordingEventLines(host_.CurrentKeyChannelFiles())) {
        const int row = recordingEvents_->AddItem(Q(line.text));
        recordingEvents_->SetItemUserValue(row, line.isEvent ? kEventLineMark : 0);
    }
    recordingEvents_->blockSignals(blocked);
}

void CWndSearch::OnRecordingEventPicked(int row) {
    const auto record = recordingEvents_->Record(row);
    // Only event-marked lines respond, and a line whose time cannot be read is ignored.
    if (!record || record->userValue != kEventLineMark)
        return;
    const QListWidgetItem* item = recordingEvents_->item(row);
    if (const auto time = EventLineTime(item->text().toStdString()))
        host_.ShowRecordingAt(*time);
}

// --- The load sequence's window --------------------------------------------------------------

void CWndSearch::SetCaption(const std::string& caption) {
    loading_->SetCaption(caption);
}

void CWndSearch::Show() {
    loading_->ShowForLoad();
}

void CWndSearch::Hide() {
    loading_->Hide();
}

void CWndSearch::SetRange(int low, int high) {
    loading_->SetRange(low, high);
}

void CWndSearch::SetPos(int position) {
    loading_->SetPos(position);
}

void CWndSearch::RunFileDialog(int mode, const std::string& caption, CLoadHandshake& handshake,
                               const std::function<bool()>& start) {
    CDlgLoading::RunFileDialog(this, loading_.get(), mode, caption, handshake, start);
}

void CWndSearch::ShowMessage(const LoadMessage& message) {
    const std::string caption = message.Caption();
    // An empty caption falls back to "Trevix".
    messages_->ShowMessage(this, caption.empty() ? QStringLiteral("Trevix") : Q(caption),
                           Q(message.Text()));
}

void CWndSearch::UntickLogRows() {
    List(SearchList::Log).SetAllChecked(false);
}

void CWndSearch::FillLoadedList(const std::vector<QString>& lines) {
    // Blocked so that making row 0 current does not call OnLoadedListPicked; the host is not told
    // of that first row here.
    const bool blocked = loadedList_->blockSignals(true);
    loadedList_->ResetContent();
    for (const QString& line : lines)
        loadedList_->AddItem(line);
    if (!lines.empty())
        loadedList_->setCurrentRow(0);
    loadedList_->blockSignals(blocked);
}

void CWndSearch::FillLoadedLogList(std::span<const std::string> lines) {
    // The blocker restores signals when it goes out of scope.
    const QSignalBlocker blocker(loadedLogList_);
    loadedLogList_->ResetContent();
    for (const std::string& line : lines)
        loadedLogList_->AddItem(QString::fromStdString(line));
}

int CWndSearch::LoadedLogLine() const {
    return loadedLogList_->currentRow();
}

void CWndSearch::SelectLoadedLogLine(int line) {
    const QSignalBlocker blocker(loadedLogList_);
    // Moves the current line without sending the pick to PickLoadedLog.
    loadedLogList_->setCurrentRow(line);
}

void CWndSearch::ShowLoadedState(bool withEventToggle) {
    SetTabsVisible(false);
    ShowOnlyList(std::nullopt);
    SetShown(kLoad, false);
    SetShown(kCheckAll, false);
    SetShown(kUncheckAll, false);
    SetShown(kClose, true);
    eventListFlag_ = false;
    recordingEvents_->hide();
    loadedList_->show();
    // Only loaded recordings offer the event-list toggle; memos pass false.
    SetShown(kEventListToggle, withEventToggle);
}

void CWndSearch::ShowLoadedRecordings(int loadedKind, std::span<const std::string> lines) {
    // The host learns the loaded kind before the list is filled.
    host_.SetLoadedKind(loadedKind);
    host_.OnRecordingsLoaded(loadedKind);
    std::vector<QString> texts;
    for (const std::string& line : lines)
        texts.push_back(Q(line));
    FillLoadedList(texts);
    ShowLoadedState(true);
}

void CWndSearch::ShowMapForLoad(int loadedKind) {
    host_.ShowMapForLoad(loadedKind);
}

void CWndSearch::ShowLoadedLogs() {
    host_.SetLoadedKind(kLoadedLog);
    host_.PrepareLogViews();
    {
        // The wait dialog receives InitLogViews and runs modally; the block ends its life before
        // FinishLogLoad.
        CDlgWaitMsg wait([this] { host_.InitLogViews(); }, this);
        wait.exec();
    }
    host_.FinishLogLoad();
    SetTabsVisible(false);
    ShowOnlyList(std::nullopt);
    SetShown(kLoad, false);
    SetShown(kCheckAll, false);
    SetShown(kUncheckAll, false);
    SetShown(kClose, true);
    loadedLogList_->show();
}

void CWndSearch::ShowLoadedMemos(std::span<const std::string> memoPaths) {
    host_.SetLoadedKind(kLoadedMemo);
    loadedMemoPaths_.assign(memoPaths.begin(), memoPaths.end());
    const CListEvent& memoList = List(SearchList::Memo);
    const QString seconds = Gui("Second", "sec");
    std::vector<QString> lines;
    for (const std::string& path : loadedMemoPaths_) {
        QString number, start;
        // Each loaded path is matched to a Memo row by its path column to get its number and start
        // text. A path with no matching row gets empty fields.
        for (int row = 0; row < memoList.RowCount(); ++row) {
            if (memoList.Text(row, static_cast<int>(kPathColumn)).toStdString() == path) {
                number = memoList.Text(row, 0);
                start = memoList.Text(row, 1);
                break;
            }
        }
        // Number "3" and start "x" give " 3,  x  [5 sec]", using the translated seconds text.
        lines.push_back(QStringLiteral(" %1,  %2  [5 %3]").arg(number, start, seconds));
    }
    FillLoadedList(lines);
    ShowLoadedState(false);
    // The first memo is current and is shown as new. The memo buttons stay disabled until Close
    // re-enables them.
    lastLoadedSelection_ = 0;
    if (!loadedMemoPaths_.empty())
        host_.ShowMemo(loadedMemoPaths_.front(), true);
    host_.SetMemoButtonsEnabled(false);
}

} // namespace trevix
