// Over 800 lines: it builds, places and paints every skinned control and routes all commands.
#include "shell/ui/MainBackPanel.h"

#include "app/ViewerConfig.h"
#include "app/ui/OutlinedText.h"
#include "app/ui/UiFonts.h"
#include "app/ui/ZVButton.h"
#include "app/ui/ZVListBox.h"
#include "catalogue/ui/DlgLoading.h"
#include "catalogue/ui/UserSearchMessages.h"
#include "catalogue/ui/WndSearch.h"
#include "control/ui/UiThread.h"
#include "control/ui/ZVCarSignal.h"
#include "control/ui/ZVCheckBox.h"
#include "control/ui/ZVDigitDateTime.h"
#include "control/ui/ZVDigitGVal.h"
#include "control/ui/ZVDigitGps.h"
#include "control/ui/ZVDigitSpeed.h"
#include "control/ui/ZVSlideBar.h"
#include "platform/CardPath.h"
#include "platform/TraceLog.h"
#include "playback/ThumbnailFiller.h"
#include "playback/ui/RecordingPanes.h"
#include "playback/ui/WndPanePanel.h"
#include "recorder/PictureFilterChoice.h"
#include "recorder/RecorderTime.h"
#include "shell/ui/PanelCardToolsLinks.h"
#include "shell/ui/PanelFileListHost.h"
#include "shell/ui/PanelJpegExport.h"
#include "shell/ui/PanelLogExportLinks.h"
#include "shell/ui/PanelMemoViews.h"
#include "shell/ui/PanelMenus.h"
#include "shell/ui/PanelPaneLinks.h"
#include "shell/ui/PanelSettingsLinks.h"
#include "shell/ui/PanelTelemetryLinks.h"
#include "telemetry/ui/LogViews.h"
#include "telemetry/ui/WndGSensor.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <limits>

namespace trevix {

using namespace cmd;

namespace {

QString AppName() {
    return QString::fromLatin1(kAppName);
}

// The local time as the recorder's wall-clock fields.
SYSTEMTIME LocalNow() {
    const QDateTime now = QDateTime::currentDateTime();
    SYSTEMTIME time;
    time.wYear = static_cast<std::uint16_t>(now.date().year());
    time.wMonth = static_cast<std::uint16_t>(now.date().month());
    // Qt counts Monday as 1 and Sunday as 7. The modulo turns Sunday into 0, which gives Sunday=0
    // through Saturday=6.
    time.wDayOfWeek = static_cast<std::uint16_t>(now.date().dayOfWeek() % 7);
    time.wDay = static_cast<std::uint16_t>(now.date().day());
    time.wHour = static_cast<std::uint16_t>(now.time().hour());
    time.wMinute = static_cast<std::uint16_t>(now.time().minute());
    time.wSecond = static_cast<std::uint16_t>(now.time().second());
    time.wMilliseconds = static_cast<std::uint16_t>(now.time().msec());
    return time;
}

// The card root of a chosen folder: the path as chosen, without a trailing separator.
std::string RootOfChoice(const QString& chosen) {
    // For example, "/media/card//" becomes "/media/card", and "/" stays "/" because the loop stops
    // at length 1. A cancelled choice gives an empty string.
    std::string root = chosen.toStdString();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

// The buttons a shown memo disables (stepping, zoom, 4x4: a memo is one picture per camera),
// and those its Close enables again (the quad and camera buttons too).
constexpr std::array<int, 9> kMemoDisabledButtons = {1010, 1011, 1012, 1015, 1016,
                                                     1017, 1018, 1114, 1147};
// Close uses the longer list, so it also enables 1119–1122, which showing a memo leaves untouched.
constexpr std::array<int, 13> kMemoEnabledButtons = {1010, 1011, 1012, 1015, 1016, 1017, 1018,
                                                     1114, 1119, 1120, 1121, 1122, 1147};
// A status display at its place in the panel, with its glyph strips from the skin.
template <typename Display, typename... Args>
Display* PlaceDisplay(QWidget& panel, const CSkin& skin, const QRect& place, Args&&... args) {
    // Until release(), the unique_ptr frees the display if anything before it throws. The strips
    // are loaded before the display gets a parent and a place.
    auto display = std::make_unique<Display>(std::forward<Args>(args)...);
    display->LoadStrips(skin);
    display->setParent(&panel);
    display->setGeometry(place);
    display->show();
    return display.release(); // owned by the panel from here on
}

// For example, 3,000,000,000 seconds becomes 2,147,483,647, and -3,000,000,000 becomes the int32
// minimum.
std::int32_t ClampedSeconds(std::int64_t seconds) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// Only messages is filled in, and only when there is an application. The panel makes its own
// folder browser and URL opener, and its own message boxes when there is no application.
std::unique_ptr<IMainPanel> MakeMainBackPanel(CMainFrame& frame) {
    PanelServices services;
    if (TheApp() != nullptr)
        services.messages = &TheApp()->Messages();
    auto panel = std::make_unique<CMainBackPanel>(MakeFramePanelHost(frame), services);
    panel->setParent(&frame);
    return panel;
}

// Delegates with *host while the parameter still owns the host, so the reference is valid
// throughout. It then takes ownership, which keeps host_ alive for the panel's lifetime.
CMainBackPanel::CMainBackPanel(std::unique_ptr<IMainPanelHost> host, PanelServices services,
                               QWidget* parent)
    : CMainBackPanel(*host, services, parent) {
    ownHost_ = std::move(host);
}

// Each service the caller supplies is used as it is. A missing one is made here and owned by the
// panel. This relies on the own* members being declared before the references that bind to them.
CMainBackPanel::CMainBackPanel(IMainPanelHost& host, PanelServices services, QWidget* parent)
    : QWidget(parent), host_(host),
      ownMessages_(services.messages ? nullptr : std::make_unique<CMessageBoxes>()),
      ownFolders_(services.folders ? nullptr : std::make_unique<CDialogFolderBrowser>()),
      ownUrls_(services.urls ? nullptr : std::make_unique<CDesktopUrlOpener>()),
      messages_(services.messages ? *services.messages : *ownMessages_),
      folders_(services.folders ? *services.folders : *ownFolders_),
      urls_(services.urls ? *services.urls : *ownUrls_),
      loadedSet_(host_, [this](int index, int kind) { ShowSelected(index, kind); }),
      telemetry_(*this), export_(*this),
      card_(*this, *this), handlers_{&telemetry_, &map_, &export_, &card_},
      skin_(services.skinMessages) {
    setObjectName(QStringLiteral("MainBackPanel"));
    setMouseTracking(false);

    // The skin comes first: the background, every child place and every button below read their
    // rectangles and pictures from it.
    skin_.Load(host_.StartDirectory() / "trevix.dsc", this);
    skin_.LoadPicture(kSkinBackground, background_);
    // Without a valid background rectangle, the panel takes the frame's fixed size.
    resize(background_.rect.isValid() ? background_.rect.size()
                                      : QSize(CMainFrame::kWidth, CMainFrame::kHeight));

    // export_ was built in the initialiser list before these link objects existed, so it gets its
    // hosts one by one afterwards.
    PlaceChildWindows();
    logExportLinks_ = std::make_unique<LogExportLinks>(*this);
    export_.SetLogExportHost(logExportLinks_.get());
    jpegExportLinks_ = std::make_unique<JpegExportLinks>(*this, host_);
    export_.SetJpegHost(jpegExportLinks_.get());
    export_.SetAviHost(jpegExportLinks_.get());
    export_.SetPrintHost(jpegExportLinks_.get());
    settingsLinks_ = std::make_unique<SettingsLinks>(*this);
    cardToolsLinks_ = std::make_unique<CardToolsLinks>(*this, host_);
    // The card tools are built over the links made on the line before and then handed to the card
    // command handler.
    cardTools_ = std::make_unique<CCardTools>(*cardToolsLinks_);
    card_.SetCardTools(cardTools_.get());
    CreateButtons();
    CreateMuteBox();
    CreateStatusDisplays();
    CreateSlideBars();
    // Writes the stored speed source back in normalised form. Later reads through the speed
    // display's reader and through CurrentContext then see that value.
    NormaliseDisplaySpeed();
    // Until playback starts the indicator shows the stopped state.
    const std::string_view stopped = trevix::SpeedIndicatorText(kPlayStopped, Vendor());
    speedText_ = QString::fromLatin1(stopped.data(), static_cast<qsizetype>(stopped.size()));
    // The time bar starts as a zero-length range at the current local time.
    ShowTimeBarAtNow();
}

// The three unique_ptrs are destroyed in reverse order, so the G-sensor window goes first, then
// the pane panel, then the search window. All of this happens at the end of the body, before any
// member is destroyed.
CMainBackPanel::~CMainBackPanel() {
    // The recordings report to the panes' adapter, a later member that goes first: their
    // loaders (and the log files' loads) are waited for before.
    loadedSet_.DestroyAll();
    // The file-list window and the pane panel reach the adapters, which go with the members:
    // they go first.
    const std::unique_ptr<CWndSearch> window(searchWindow_);
    const std::unique_ptr<CWndPanePanel> panes(paneWindow_);
    const std::unique_ptr<CWndGSensor> graph(gSensor_);
}

// ---- creation --------------------------------------------------------------------------------

void CMainBackPanel::PlaceChildWindows() {
    // The pane panel is made first because CreateTelemetryViews needs paneWindow_ for the log
    // views. The map child is placed before CreateMapWindow attaches to it.
    CreatePanePanel();
    mapWindow_ = PlacePlainChild(kSkinGpsMap, "GpsMap");
    CreateMapWindow();
    CreateFileListWindow();
    CreateTelemetryViews();
    skin_.GetRect(kSkinSpeedIndicator, speedRect_);
}

// When the skin has no place for the item, the child is freed and null is returned. Callers check
// for null.
QWidget* CMainBackPanel::PlacePlainChild(int skinItem, const char* objectName) {
    auto child = std::make_unique<QWidget>();
    child->setObjectName(QString::fromLatin1(objectName));
    if (!skin_.PlaceChild(skinItem, child.get()))
        return nullptr;
    return child.release(); // owned by the panel from here on
}

void CMainBackPanel::CreateFileListWindow() {
    // The host and the message adapter are made before the window, which receives both at
    // construction.
    fileListHost_ = std::make_unique<FileListHost>(*this, host_);
    fileListMessages_ = std::make_unique<CUserSearchMessages>(messages_);
    auto wnd = std::make_unique<CWndSearch>(*fileListHost_, loadedSet_,
                                            host_.StartDirectory() / "trevix.dsc",
                                            fileListMessages_.get(), this);
    // Without a file-list place in the skin, the window is destroyed here and searchWindow_ stays
    // null. Every later use of searchWindow_ checks for null.
    if (!skin_.PlaceChild(kSkinFileList, wnd.get()))
        return;
    SetFileListWindow(wnd.get(), wnd.get());
    CWndSearch& window = *wnd;
    // The normal list's paths are asked of the window each time they are needed, not copied now.
    loadedSet_.SetNormalPaths([&window] { return window.Paths(SearchList::Normal); });
    // Timer 999 of the scan: the catalogue manager hides its progress window.
    window.LoadingWindow().SetHideTimerHandler([this] {
        // The catalogue manager may still be null, for example while the frame is making its
        // panel.
        if (CMgrDBSearch* search = host_.Search())
            search->OnHideLoadingTimer();
    });
    searchWindow_ = wnd.release(); // owned by the panel from here on
}

void CMainBackPanel::CreatePanePanel() {
    paneLinks_ = std::make_unique<PaneLinks>(*this, host_);
    memoViews_ = std::make_unique<MemoViews>(*this);
    PanePanelSetup setup;
    // The same paneLinks_ object serves all four roles of the setup.
    setup.config = &host_.Config();
    setup.skin = &skin_;
    setup.borderColor = background_.color.isValid() ? background_.color : QColor(Qt::black);
    setup.backPanel = paneLinks_.get();
    setup.playback = paneLinks_.get();
    setup.appState = paneLinks_.get();
    setup.logViews = paneLinks_.get();
    auto panes = std::make_unique<CWndPanePanel>(setup);
    if (!skin_.PlaceChild(kSkinPanePanel, panes.get()))
        return;
    // panePanel_ and paneCommands_ start as this window. SetPanePanel can replace them later,
    // while paneWindow_ stays tied to the window made here.
    panePanel_ = panes.get();
    paneCommands_ = panes.get();
    recordingPanes_ = std::make_unique<CRecordingPanes>(*panes);
    paneWindow_ = panes.release(); // owned by the panel from here on
}

void CMainBackPanel::CreateTelemetryViews() {
    telemetryLinks_ = std::make_unique<TelemetryLinks>(*this, host_);
    auto window = std::make_unique<CWndGSensor>(*telemetryLinks_);
    window->setObjectName(QStringLiteral("GSensor"));
    // If the skin has no G-sensor place, the function returns early. Then no log views are made
    // and telemetry_ gets no graphs from here.
    if (!skin_.PlaceChild(kSkinGSensor, window.get()))
        return;
    gSensor_ = window.release(); // owned by the panel from here on
    // The graphs draw on the panel's colour with the viewer's graph and label colours.
    const QColor panel = background_.color.isValid() ? background_.color : QColor(Qt::black);
    const QColor graph(120, 120, 120);
    const QColor label(200, 200, 200);
    gSensor_->Control().SetColours(panel, graph, label);
    CGSensorControl* listGraph = nullptr;
    // The log views need the pane panel. Without it the list graph stays null, and telemetry gets
    // only the window's graph.
    if (paneWindow_ != nullptr) {
        logViews_ =
            std::make_unique<CLogViews>(loadedSet_, *paneWindow_, *gSensor_, *telemetryLinks_,
                                        host_.StartDirectory() / "trevix.dsc");
        listGraph = &logViews_->ListControl();
        listGraph->SetColours(panel, graph, label);
    }
    telemetry_.SetGraphs(&gSensor_->Control(), listGraph);
}

PictureOptions CMainBackPanel::StillPictureOptions(int channel) const {
    const RecordingOptions recording = RecordingOptions::FromConfig(host_.Config());
    // The channel is clamped to 0..3 to index camFlip: channel 5 uses camFlip[3] and -1 uses
    // camFlip[0]. kPlayStopped asks for the options of a still picture.
    return ChoosePictureOptions(
        recording.deblock, recording.deinterlace,
        recording.camFlip[static_cast<std::size_t>(std::clamp(channel, 0, 3))], kPlayStopped);
}

void CMainBackPanel::CreateStatusDisplays() {
    // The date/time display is placed against the pane panel's right edge, or against the panel's
    // width when there is no pane panel.
    const int paneRight =
        panePanel_ != nullptr ? panePanel_->geometry().x() + panePanel_->width() : width();
    dateTime_ =
        PlaceDisplay<CZVDigitDateTime>(*this, skin_, CZVDigitDateTime::PanelRect(paneRight));
    speed_ = PlaceDisplay<CZVDigitSpeed>(*this, skin_, CZVDigitSpeed::PanelRect());
    // The speed source and the model are read at every drawing, so menu choices show at once.
    speed_->SetSpeedSourceReader([this] { return host_.Config().ReadDisplaySpeed(); });
    // gValues_ is indexed by the GAxis value. GValueDisplay and ShowGValues use the same index.
    for (const GAxis axis : {GAxis::X, GAxis::Y, GAxis::Z})
        gValues_[static_cast<std::size_t>(axis)] =
            PlaceDisplay<CZVDigitGVal>(*this, skin_, CZVDigitGVal::PanelRect(axis));
    gps_ = PlaceDisplay<CZVDigitGps>(*this, skin_, CZVDigitGps::PanelRect());
    carSignal_ = PlaceDisplay<CZVCarSignal>(*this, skin_, CZVCarSignal::PanelRect());
    carSignal_->SetModelReader([this] { return host_.Config().ReadCurrentModel(); });
}

void CMainBackPanel::CreateSlideBars() {
    // Both bars are built the same way. The conditional picks which member receives the pointer.
    for (const SlideBarKind kind : {SlideBarKind::Volume, SlideBarKind::Time}) {
        auto bar = std::make_unique<CZVSlideBar>(kind);
        bar->LoadPictures(skin_);
        bar->setParent(this);
        bar->setGeometry(CZVSlideBar::PanelRect(kind));
        bar->show();
        (kind == SlideBarKind::Volume ? volumeBar_ : timeBar_) = bar.release(); // the panel's
    }
    // Messages 2024 and 2025: a drag sets the system volume at every step, not only at the end.
    connect(volumeBar_, &CZVSlideBar::moving, this,
            [this](CZVSlideBar*, int position) { OnVolumeBarMoved(position); });
    // The release also sets the volume, so the final position takes effect even when the drag
    // reported no step.
    connect(volumeBar_, &CZVSlideBar::released, this,
            [this](CZVSlideBar*, int position) { OnVolumeBarMoved(position); });
    // Dragging only previews the time. The seek happens once, on release.
    connect(timeBar_, &CZVSlideBar::moving, this, [this] { OnTimeBarMoving(); });
    connect(timeBar_, &CZVSlideBar::released, this, [this] { OnTimeBarReleased(); });
    volumeBar_->SetPosition(volumeLevel_);
}

ISearchView* CMainBackPanel::SearchView() {
    return searchWindow_;
}

ILoadingView* CMainBackPanel::LoadingView() {
    return searchWindow_ != nullptr ? &searchWindow_->LoadingView() : nullptr;
}

void CMainBackPanel::SetMemoButtonsEnabled(bool enabled) {
    // One branch is converted to a span explicitly: the two arrays have different sizes, so the
    // conditional needs a common type.
    SetButtonsEnabled(enabled ? std::span<const int>(kMemoEnabledButtons) : kMemoDisabledButtons,
                      enabled);
}

void CMainBackPanel::CreateButtons() {
    for (const PanelButton& entry : kPanelButtons) {
        // The mute entry is made by CreateMuteBox as a check box.
        if (entry.skinItem == kSkinMuteBox)
            continue;
        auto button = std::make_unique<CZVButton>();
        // Entries the skin cannot make are skipped, so Button() returns null for their ids.
        if (!skin_.CreateButton(entry.skinItem, *button, entry.id))
            continue;
        if (!entry.tipKey.empty())
            button->setToolTip(LangText(kToolTipSection, entry.tipKey, entry.tipDefault));
        connect(button.get(), &CZVButton::clicked, this,
                [this](int controlId) { OnPanelCommand(controlId); });
        buttons_[entry.id] = button.release(); // owned by the panel from here on
    }
}

void CMainBackPanel::CreateMuteBox() {
    auto box = std::make_unique<CZVCheckBox>();
    if (!skin_.CreateButton(kSkinMuteBox, *box, kMute))
        return;
    box->setToolTip(LangText(kToolTipSection, "Mute", "Mute"));
    // State 1 means sound on.
    box->SetState(soundOn_ ? 1 : 0);
    connect(box.get(), &CZVCheckBox::stateChanged, this, [this](CZVCheckBox*, int state) {
        // A click updates soundOn_ and the mixer at once. ShowMute later echoes whatever the mixer
        // reports.
        soundOn_ = state == 1;
        if (CVolumeOutMaster* volume = host_.Volume()) {
            if (soundOn_)
                volume->SoundOn();
            else
                volume->SoundOff();
        }
    });
    muteBox_ = box.release();
}

void CMainBackPanel::NormaliseDisplaySpeed() {
    ViewerConfig& config = host_.Config();
    config.WriteDisplaySpeed(NormalizedDisplaySpeed(config.ReadDisplaySpeed()));
}

void CMainBackPanel::SetPanePanel(QWidget* window, IPanePanelCommands* commands) {
    // A new window is adopted only if it is not null, differs from the current one, and the skin
    // can place it. The old window is hidden and deleted later. paneWindow_ is cleared first so
    // that no later call reaches it.
    if (window != nullptr && window != panePanel_ && skin_.PlaceChild(kSkinPanePanel, window)) {
        if (panePanel_ != nullptr) {
            if (panePanel_ == paneWindow_)
                paneWindow_ = nullptr;
            panePanel_->hide();
            panePanel_->deleteLater();
        }
        panePanel_ = window;
    }
    // The commands pointer changes even when the window was not adopted.
    paneCommands_ = commands;
}

void CMainBackPanel::SetGraphControls(IGraphCommands* windowGraph, IGraphCommands* paneGraph) {
    telemetry_.SetGraphs(windowGraph, paneGraph);
}

void CMainBackPanel::SetFileListWindow(QWidget* window, IFileListCommands* commands) {
    // Unlike SetPanePanel, passing the current window again is placed anew and kept. The deletion
    // step skips it. CreateFileListWindow passes the same window in both roles.
    if (window != nullptr && skin_.PlaceChild(kSkinFileList, window)) {
        if (fileListWindow_ != nullptr && fileListWindow_ != window) {
            if (fileListWindow_ == searchWindow_)
                searchWindow_ = nullptr;
            fileListWindow_->hide();
            fileListWindow_->deleteLater();
        }
        fileListWindow_ = window;
    }
    fileListCommands_ = commands;
}

CZVButton* CMainBackPanel::Button(int commandId) const {
    const auto found = buttons_.find(commandId);
    return found == buttons_.end() ? nullptr : found->second;
}

// ---- state -----------------------------------------------------------------------------------

int CMainBackPanel::Vendor() const {
    return host_.Config().Vender();
}

bool CMainBackPanel::RootPathEmpty() const {
    CMgrDBSearch* search = host_.Search();
    // The root counts as empty while there is no catalogue manager.
    return search == nullptr || search->RootPath().empty();
}

// A snapshot of the current state. The layout, enlargement, preview and list fields keep their
// defaults when no pane or file-list commands are set.
CommandContext CMainBackPanel::CurrentContext() const {
    CommandContext context;
    context.loadedKind = host_.LoadedKind();
    CMgrPlayControl* play = host_.PlayControl();
    context.playState = play ? play->PlayState() : kPlayStopped;
    ViewerConfig& config = host_.Config();
    context.vendor = config.Vender();
    context.currentModel = config.ReadCurrentModel();
    context.displaySpeed = config.ReadDisplaySpeed();
    context.rootPathEmpty = RootPathEmpty();
    context.recordingCount = loadedSet_.RecordingCount();
    context.logFileCount = loadedSet_.LogFileCount();
    if (paneCommands_ != nullptr) {
        context.layout = paneCommands_->Layout();
        context.panelEnlarged = paneCommands_->IsEnlarged();
        context.hasPreviewPicture = paneCommands_->HasPreviewPicture();
    }
    if (fileListCommands_ != nullptr) {
        context.fileListShowsLoaded = fileListCommands_->ShowsLoadedList();
        context.loadedLogListVisible = fileListCommands_->LoadedLogListVisible();
    }
    context.soundOff = !soundOn_;
    return context;
}

bool CMainBackPanel::IsPaneEnlarged() const {
    return paneCommands_ != nullptr && paneCommands_->IsEnlarged();
}

// ---- painting and mouse ----------------------------------------------------------------------

void CMainBackPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole rectangle is filled first, so areas outside the background picture show its
    // colour, or black.
    painter.fillRect(rect(), background_.color.isValid() ? background_.color : Qt::black);
    if (!background_.IsNull())
        painter.drawImage(background_.rect.topLeft(), background_.image);
    if (speed_ != nullptr)
        speed_->PaintSourceOnPanel(painter);
    if (timeBar_ != nullptr && !timeBar_->isHidden())
        timeBar_->PaintTimeLabels(painter);
    // Drawing stops here when there is no text or the skin gave no indicator rectangle.
    if (speedText_.isEmpty() || !speedRect_.isValid())
        return;
    // Centred, baseline 5 pixels below the middle, grey with a black outline.
    painter.setFont(UiFonts::Get(3));
    const QFontMetrics metrics(painter.font());
    // For example, a centre x of 100 and text 40 pixels wide gives x = 80.
    const int x = speedRect_.center().x() - metrics.horizontalAdvance(speedText_) / 2;
    const int y = speedRect_.center().y() + 5;
    DrawOutlinedText(painter, QPoint(x, y), speedText_, QColor(180, 180, 180));
}

void CMainBackPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only the top rows drag; below them the press stays with the panel so that the frame
        // behind it does not start a drag either.
        if (event->position().y() < kDragRows)
            dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
        // The left press is accepted even below the drag rows.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CMainBackPanel::mouseMoveEvent(QMouseEvent* event) {
    // The borderless main window is dragged by the top rows of the panel.
    if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - *dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CMainBackPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A release always ends the drag. Vendor 1 also opens the homepage when the release lands
        // on the link area.
        dragOffset_.reset();
        if (Vendor() == 1 && kVendorLink.contains(event->position().toPoint())) {
            OpenHomepage();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CMainBackPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    // A left double-click in the exit corner runs the same command as the exit button.
    if (event->button() == Qt::LeftButton && kExitCorner.contains(event->position().toPoint())) {
        OnPanelCommand(kExit);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// ---- the command table -----------------------------------------------------------------------

void CMainBackPanel::OnPanelCommand(int id) {
    if (IsAcceleratorKey(id)) {
        if (id == kKeyPrevious || id == kKeyNext)
            window()->setCursor(Qt::ArrowCursor);
        // Keys are mapped to a command through the current context. Help, enlarge and full screen
        // are handled here. Any other non-zero target runs through this method again, and 0 does
        // nothing.
        const int target = PanelCommandForKey(id, CurrentContext());
        if (target == kKeyHelp) {
            OpenHelpFile();
        } else if (target == kKeyEnlarge || target == kKeyFullScreen) {
            if (paneCommands_ == nullptr)
                return;
            if (target == kKeyEnlarge)
                paneCommands_->ToggleEnlarged();
            else
                paneCommands_->ToggleFullScreen();
        } else if (target != 0) {
            OnPanelCommand(target);
        }
        return;
    }
    if (id >= kMenuFile && id <= kMenuHelp) {
        // Menu ids are consecutive, so the offset from kMenuFile is the PanelMenu value. For
        // example, kMenuFile+2 becomes 2.
        DropDownMenu(static_cast<PanelMenu>(id - kMenuFile));
        return;
    }
    // The runners are tried in this order, and the first one that claims the id ends the search.
    if (RunHandlerCommand(id) || RunFileCommand(id) || RunToolCommand(id) || RunViewCommand(id) ||
        RunPlayCommand(id))
        return;
    TRACE("Unknown panel command %d", id);
}

// A handler that claims the id consumes it even when it is disabled. A disabled command therefore
// does nothing instead of falling through to the other runners.
bool CMainBackPanel::RunHandlerCommand(int id) {
    for (ICommandHandler* handler : handlers_) {
        if (!handler->Handles(id))
            continue;
        if (handler->Enabled(id))
            handler->Run(id);
        return true;
    }
    return false;
}

bool CMainBackPanel::RunFileCommand(int id) {
    switch (id) {
    case kMinimize:
        host_.MinimizeWindow();
        return true;
    case kExit:
    case kMenuExit:
        // Log playback is not stopped here. The close request is queued after the stop.
        StopPlayback(false);
        host_.PostCloseRequest();
        return true;
    case kAbout:
        // For vendor 1 the About button opens the help file. The Version menu item always shows
        // the box.
        if (Vendor() == 1)
            OpenHelpFile();
        else
            host_.ShowAboutBox();
        return true;
    case kMenuVersion:
        host_.ShowAboutBox();
        return true;
    case kOpen:
    case kMenuSelectFolder:
        SelectDataFolder();
        return true;
    case kMenuLoadEvent:
    case kMenuLoadNormal:
    case kMenuLoadMemo:
    case kMenuLoadLog: {
        const SearchList list = id == kMenuLoadEvent    ? SearchList::Event
                                : id == kMenuLoadNormal ? SearchList::Normal
                                : id == kMenuLoadMemo   ? SearchList::Memo
                                                        : SearchList::Log;
        if (fileListCommands_ != nullptr)
            fileListCommands_->ShowList(list);
        return true;
    }
    case kMenuFileList:
        // The File List menu item unloads everything.
        UnloadAll();
        return true;
    case kMenuSelectAll:
        if (fileListCommands_ != nullptr)
            fileListCommands_->CheckAll();
        return true;
    case kMenuUnselectAll:
        if (fileListCommands_ != nullptr)
            fileListCommands_->UncheckAll();
        return true;
    case kHomepage:
    case kMenuHomepage:
        OpenHomepage();
        return true;
    default:
        return false;
    }
}

bool CMainBackPanel::RunToolCommand(int id) {
    // Model menu items are matched before the switch.
    if (const std::optional<int> model = ModelForMenuItem(id)) {
        ChooseModel(*model);
        return true;
    }
    switch (id) {
    case kMenuSpeedGps:
        ChooseSpeed(0);
        return true;
    case kMenuSpeedPulse:
        ChooseSpeed(1);
        return true;
    default:
        return false;
    }
}

bool CMainBackPanel::RunViewCommand(int id) {
    // The context is taken once, before the switch.
    const CommandContext context = CurrentContext();
    switch (id) {
    case kQuad:
        // The buttons check whether they apply. The menu items below only check that the layout
        // differs.
        if (QuadButtonApplies(context))
            ShowLayout(PaneLayout::Quad, 0);
        return true;
    case kThumbnail:
        if (ThumbnailButtonApplies(context))
            ShowLayout(PaneLayout::Thumbnail, 0);
        return true;
    case kMenuQuad:
        if (context.layout != PaneLayout::Quad)
            ShowLayout(PaneLayout::Quad, 0);
        return true;
    case kMenuThumbnail:
        if (context.layout != PaneLayout::Thumbnail)
            ShowLayout(PaneLayout::Thumbnail, 0);
        return true;
    case kFrontView:
    case kInteriorView:
    case kSideView:
    case kRearView:
        // In the log list, a camera button picks the preview channel instead of changing the
        // layout. ChannelForCommand is dereferenced without a check for these four ids.
        if (context.LogList()) {
            if (paneCommands_ != nullptr)
                paneCommands_->SetLogPreviewChannel(*ChannelForCommand(id));
        } else if (ChannelButtonApplies(context)) {
            ShowLayout(PaneLayout::Single, *ChannelForCommand(id));
        }
        return true;
    case kMenuSingleFront:
    case kMenuSingleInterior:
    case kMenuSingleSide:
    case kMenuSingleRear:
        ShowLayout(PaneLayout::Single, *ChannelForCommand(id));
        return true;
    default:
        return false;
    }
}

bool CMainBackPanel::RunPlayCommand(int id) {
    // Transport commands are consumed even when there is no play control.
    if (const std::optional<TransportCommand> command = TransportForCommand(id)) {
        CMgrPlayControl* play = host_.PlayControl();
        if (play == nullptr)
            return true;
        play->RunCommand(*command);
        // A frame step in the thumbnail layout moves the grid with the current picture.
        const bool step =
            *command == TransportCommand::PrevFrame || *command == TransportCommand::NextFrame;
        // Only when the current pane commands are the pane window made here, because
        // FillThumbnails draws into paneWindow_.
        if (step && IsThumbnailLayout() && paneWindow_ != nullptr && paneCommands_ == paneWindow_)
            FillThumbnails(paneWindow_->Channel());
        return true;
    }
    switch (id) {
    case kMenuVolumeDown:
        ChangeVolume(-kVolumeDownStep);
        return true;
    case kMenuVolumeUp:
        ChangeVolume(kVolumeUpStep);
        return true;
    case kMenuVolumeMute:
        ToggleMute();
        return true;
    default:
        return false;
    }
}

void CMainBackPanel::DropDownMenu(PanelMenu menu) {
    CZVButton* button = Button(MenuButtonId(menu));
    const std::unique_ptr<QMenu> popup = BuildPanelMenu(menu, CurrentContext(), this);
    // The menu drops below its button, or from the panel's top-left when the button is missing.
    // CommandOfAction gives 0 when the menu is dismissed.
    const QPoint corner = button != nullptr ? button->mapToGlobal(QPoint(0, button->height()))
                                            : mapToGlobal(QPoint(0, 0));
    const int chosen = CommandOfAction(popup->exec(corner));
    if (chosen != 0)
        OnPanelCommand(chosen);
}

// ---- the work of the commands ----------------------------------------------------------------

void CMainBackPanel::StopPlayback(bool includeLogPlayback) {
    CMgrPlayControl* play = host_.PlayControl();
    if (play == nullptr)
        return;
    play->Stop();
    // Log playback is stopped only on request, and only while its timer is running.
    if (includeLogPlayback && play->LogTimerActive())
        play->StopLogPlay();
}

void CMainBackPanel::ShowMessage(const QString& caption, std::string_view key,
                                 std::string_view englishDefault) {
    messages_.ShowMessage(this, caption, LangText("Message", key, englishDefault));
}

int CMainBackPanel::CurrentModel() {
    return host_.Config().ReadCurrentModel();
}

VideoStandard CMainBackPanel::ViewerVideoStandard() {
    // Any value other than PAL counts as NTSC.
    return host_.Config().VideoStandard() == kVideoStandardPal ? VideoStandard::Pal
                                                               : VideoStandard::Ntsc;
}

ISettingsDialogHost& CMainBackPanel::SettingsDialogHost() {
    return *settingsLinks_;
}

std::string CMainBackPanel::ChooseFolder(const QString& title) {
    const QString start = QString::fromStdString(host_.Config().OpenSDFolder());
    // A cancelled dialog gives an empty QString, and so an empty root.
    return RootOfChoice(folders_.ChooseFolder(this, title, start).value_or(QString()));
}

CommandFacts CMainBackPanel::Facts() const {
    const CommandContext context = CurrentContext();
    CommandFacts facts;
    facts.loadedKind = context.loadedKind;
    facts.vendor = context.vendor;
    facts.rootPathEmpty = context.rootPathEmpty;
    facts.recordingCount = context.recordingCount;
    facts.logFileCount = context.logFileCount;
    facts.hasPreviewPicture = context.hasPreviewPicture;
    // The ticked memo count is 0 when there are no file-list commands.
    facts.tickedMemoCount = fileListCommands_ != nullptr ? fileListCommands_->TickedMemoCount() : 0;
    return facts;
}

void CMainBackPanel::SelectDataFolder() {
    // All playback, log playback included, stops before the folder dialog opens.
    StopPlayback(true);
    CMgrDBSearch* search = host_.Search();
    if (search == nullptr)
        return;
    const std::string chosen =
        ChooseFolder(LangText("GUI", "SelectSDFolder", "Select SD Card Drive or Backup folder"));
    // A cancelled choice leaves the catalogue as it was.
    if (chosen.empty())
        return;
    search->SelectAndScan(chosen, host_.CardChecks());
}

void CMainBackPanel::OpenHelpFile() {
    // The manual is shipped as HTML beside the help file name the viewer has always used.
    const std::filesystem::path start = host_.StartDirectory();
    // The names are tried in order. The first existing file that opens ends the search. A file
    // that fails to open passes to the next name, and the message shows only when none opened.
    for (const char* name : {"zoza.chm", "zoza.html"}) {
        const std::filesystem::path path = start / name;
        std::error_code error;
        // The error_code form returns false for a missing or unreadable path instead of throwing.
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        if (urls_.Open(QUrl::fromLocalFile(QString::fromStdString(path.string()))))
            return;
    }
    messages_.ShowMessage(this, AppName(), QStringLiteral("No help file(*.chm)"));
}

void CMainBackPanel::OpenHomepage() {
    const std::string_view address = HomepageUrl(Vendor());
    urls_.Open(QUrl(QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size()))));
}

void CMainBackPanel::ChooseModel(int model) {
    host_.Config().WriteCurrentModel(model);
    // Redrawn at once because its lamps depend on the model.
    if (carSignal_ != nullptr)
        carSignal_->Redraw(); // its lamps follow the model
}

void CMainBackPanel::ChooseSpeed(int displaySpeed) {
    host_.Config().WriteDisplaySpeed(displaySpeed);
    if (speed_ != nullptr) {
        speed_->Redraw(); // the digits, label and mark follow the source
        // Only the source area is repainted, because PaintSourceOnPanel draws it on the panel.
        update(speed_->SourceAreaOnPanel());
    }
}

void CMainBackPanel::ShowLayout(PaneLayout layout, int channel) {
    if (paneCommands_ != nullptr)
        paneCommands_->SetLayout(layout, channel);
}

void CMainBackPanel::OnVolumeBarMoved(int position) {
    // The bar has moved already; the system volume follows it.
    volumeLevel_ = std::clamp(position, kVolumeMin, kVolumeMax);
    if (CVolumeOutMaster* volume = host_.Volume())
        volume->SetVolumePercent(volumeLevel_);
}

void CMainBackPanel::OnTimeBarMoving() {
    // Any drag stops playback. Only normal recordings preview the time under the thumb.
    if (CMgrPlayControl* play = host_.PlayControl())
        play->Stop();
    if (host_.LoadedKind() == kLoadedNormal)
        ShowDateTime(FromRecorderMs(timeBar_->PositionTime()));
}

void CMainBackPanel::OnTimeBarReleased() {
    if (CMgrPlayControl* play = host_.PlayControl())
        play->Stop();
    // The seek on release applies only to normal recordings, and goes to the current one.
    if (host_.LoadedKind() != kLoadedNormal)
        return;
    if (CDriveRecInfo* recording = loadedSet_.Current())
        recording->GotoTime(timeBar_->PositionTime());
}

void CMainBackPanel::ShowTimeBarMarks(int index) {
    const CDriveRecInfo* recording = loadedSet_.Recording(index);
    // With no recording the key is -1, so the check below also keeps the recording from being
    // dereferenced when null.
    const int key = recording != nullptr ? recording->KeyChannel() : -1;
    if (timeBar_ == nullptr || key < 0 || key >= static_cast<int>(recording->Channels().size()))
        return;
    // The key channel is the recording's reference channel too.
    const std::span<const CInfoVdxFile> files = recording->Channel(key).m_arrFiles;
    for (const std::int32_t mark : EventTriggerMarks(files, recording->BeginMs()))
        timeBar_->AddMark(mark);
    timeBar_->SetRecordedSpans(RecordedFileSpans(files, recording->BeginMs()));
}

void CMainBackPanel::ChangeVolume(int delta) {
    // The bar follows the mixer through the volume callback, not this command.
    if (CVolumeOutMaster* volume = host_.Volume())
        volume->SetVolumePercent(std::clamp(volumeLevel_ + delta, kVolumeMin, kVolumeMax));
}

void CMainBackPanel::ToggleMute() {
    // The box follows the mixer through the mute callback.
    CVolumeOutMaster* volume = host_.Volume();
    if (volume == nullptr)
        return;
    // Reversed from soundOn_. The mixer's report then reaches ShowMute.
    if (soundOn_)
        volume->SoundOff();
    else
        volume->SoundOn();
}

// ---- the pane panel's requests and memos -----------------------------------------------------

void CMainBackPanel::ShowCurrentTimeAgain() {
    CMgrPlayControl* play = host_.PlayControl();
    // Re-seeks the current recording to the time shown, which redraws the panes.
    if (CDriveRecInfo* recording = loadedSet_.Current(); recording != nullptr && play != nullptr)
        recording->GotoTime(play->ShownTimeMs());
}

void CMainBackPanel::FillThumbnails(int channel) {
    CDriveRecInfo* recording = loadedSet_.Current();
    CMgrDBSearch* search = host_.Search();
    // Does nothing without a recording, a catalogue manager, or the pane window, or when the
    // channel is outside the recording's channels.
    if (recording == nullptr || search == nullptr || paneWindow_ == nullptr || channel < 0 ||
        channel >= static_cast<int>(recording->Channels().size()))
        return;
    // The filler is made on first use and reused afterwards.
    if (!thumbnails_)
        thumbnails_ = std::make_unique<CThumbnailFiller>();
    thumbnails_->Fill(recording->Channel(channel), search->CurrentRecording(),
                      StillPictureOptions(channel), *paneWindow_);
}

void CMainBackPanel::TakeCamFlip() {
    // Every loaded recording decodes with the new orientation from now on; a paused picture is
    // decoded again at once.
    loadedSet_.TakeOptions();
    CMgrPlayControl* play = host_.PlayControl();
    // While playing, the next decoded frame already uses the new options. When stopped, or with no
    // play control, the current time is decoded again.
    if (play == nullptr || play->PlayState() == kPlayStopped)
        ShowCurrentTimeAgain();
}

void CMainBackPanel::ShowSurroundings(bool show) {
    for (const auto& [id, button] : buttons_)
        button->setVisible(show);
    // Any of these may be null when the skin had no place for it, so nulls are skipped.
    std::vector<QWidget*> controls = {muteBox_,   dateTime_, speed_,   gps_,       carSignal_,
                                      volumeBar_, timeBar_,  gSensor_, mapWindow_, fileListWindow_};
    controls.insert(controls.end(), gValues_.begin(), gValues_.end());
    for (QWidget* control : controls)
        if (control != nullptr)
            control->setVisible(show);
    // The indicator was not redrawn while the panes covered it; it shows the speed again.
    const CMgrPlayControl* play = host_.PlayControl();
    // The indicator text is refreshed only when showing, and only with a play control.
    if (show && play != nullptr)
        ShowSpeedIndicator(trevix::SpeedIndicatorText(play->PlayState(), Vendor()));
    update();
}

void CMainBackPanel::SetButtonsShown(std::span<const int> ids, bool shown) {
    // Ids without a button are skipped.
    for (const int id : ids)
        if (CZVButton* button = Button(id))
            button->setVisible(shown);
}

void CMainBackPanel::SetButtonsEnabled(std::span<const int> ids, bool enabled) {
    for (const int id : ids)
        if (CZVButton* button = Button(id))
            button->setEnabled(enabled);
}

void CMainBackPanel::ShowMemo(const std::string& memoAudioPath) {
    // Any memo sound stops first, even when there is no pane window.
    StopMemoSound();
    if (paneWindow_ == nullptr)
        return;
    // currentRow() gives -1 when no row is selected. The max below turns that into 0.
    const int line = searchWindow_ != nullptr ? searchWindow_->LoadedList().currentRow() : 0;
    // The memo's sound is only made ready here; the Play command plays it.
    memoDisplay_.Show(memoAudioPath, std::max(line, 0), *paneWindow_, *memoViews_);
}

void CMainBackPanel::StopMemoSound() {
    memoSound_.Stop();
}

// ---- unloading -------------------------------------------------------------------------------

void CMainBackPanel::ResetViews() {
    // Playback and sound stop before the views clear. The recordings are unloaded last, and then
    // the loaded kind is set to none.
    StopPlayback(true);
    StopMemoSound();
    shownMemo_.clear();
    if (fileListCommands_ != nullptr)
        fileListCommands_->ShowTabsAndLists();
    if (paneCommands_ != nullptr) {
        paneCommands_->SetLayout(PaneLayout::Quad, 0);
        paneCommands_->ClearPanes();
    }
    if (CMgrPlayControl* play = host_.PlayControl()) {
        // Channel -1 with the local time shows the reset status.
        FrameStatus reset;
        reset.channel = -1;
        reset.time = LocalNow();
        play->ShowFrameStatus(reset);
    }
    map_.Reset();
    telemetry_.ClearGraphs();
    if (logViews_)
        logViews_->Clear();
    loadedSet_.UnloadAll();
    host_.SetLoadedKind(kLoadedNone);
}

void CMainBackPanel::UnloadAll() {
    // The file list is closed before ResetViews clears it and the panes.
    StopPlayback(true);
    CloseFileList();
    ResetViews();
}

// ---- what the frame tells the panel ----------------------------------------------------------

void CMainBackPanel::ShowVolume(int level) {
    // An unchanged level returns early, so repeated mixer reports do not reposition the bar. For
    // example, 150 with a maximum of 100 becomes 100.
    const int clamped = std::clamp(level, kVolumeMin, kVolumeMax);
    if (clamped == volumeLevel_)
        return;
    volumeLevel_ = clamped;
    if (volumeBar_ != nullptr)
        volumeBar_->SetPosition(clamped);
}

void CMainBackPanel::ShowMute(bool soundOff) {
    // Only the box's state is set here. The mixer is not called back.
    soundOn_ = !soundOff;
    if (muteBox_ != nullptr)
        muteBox_->SetState(soundOn_ ? 1 : 0);
}

void CMainBackPanel::DisableVolume() {
    // A disabled volume shows the start level on a disabled bar and mute box.
    volumeLevel_ = kVolumeStart;
    if (volumeBar_ != nullptr) {
        volumeBar_->SetPosition(kVolumeStart);
        volumeBar_->Enable(false);
    }
    if (muteBox_ != nullptr)
        muteBox_->setEnabled(false);
}

void CMainBackPanel::CloseFileList() {
    if (fileListCommands_ != nullptr)
        fileListCommands_->Close();
}

void CMainBackPanel::OnKeyChannelFileChanged(int channel) {
    TRACE("Key channel %d changed its index file", channel);
    if (paneWindow_ != nullptr)
        paneWindow_->RepaintAll(); // the panes' file counters belong to the new file
}

PlayControlViews CMainBackPanel::PlayViews() {
    // The panel itself is the status view. The G-sensor view is the telemetry links.
    PlayControlViews views;
    views.status = this;
    views.gsensor = telemetryLinks_.get();
    views.sound = &recordingSound_;
    views.memo = &memoSound_;
    return views;
}

void CMainBackPanel::CreateMapWindow() {
    CMgrMapSync* manager = host_.MapSync();
    // The map is attached only when both the map child and its manager exist.
    if (mapWindow_ == nullptr || manager == nullptr)
        return;
    ViewerConfig& config = host_.Config();
    MapWindowLinks links;
    links.vendor = config.Vender();
    // Read at each call. It gives kPlayNone when there is no play control.
    links.playState = [this] {
        const CMgrPlayControl* play = host_.PlayControl();
        return play != nullptr ? play->PlayState() : kPlayNone;
    };
    // Read at each call, so configuration changes apply.
    links.scriptsRestricted = [this] { return host_.Config().IsScriptingRestricted(); };
    links.messages = &messages_;
    map_.Attach(*manager, *mapWindow_, std::move(links), config.MapType(), config.MapTiles());
}

IPaneView* CMainBackPanel::PaneView() {
    return recordingPanes_.get();
}

void CMainBackPanel::ClearViews() {
    if (paneCommands_ != nullptr)
        paneCommands_->ClearPanes();
    telemetry_.ClearGraphs();
}

void CMainBackPanel::SetTimeRange(std::int64_t start, std::int64_t end, std::int64_t current) {
    // The loaded kind is passed along, so the bar knows what kind of range it holds.
    if (timeBar_ != nullptr)
        timeBar_->SetTimeRange(host_.LoadedKind(), start, end, current);
}

void CMainBackPanel::ShowTimeBarAtNow() {
    const std::int64_t now = ToRecorderMs(LocalNow());
    SetTimeRange(now, now, now);
}

void CMainBackPanel::ShowSelected(int index, int loadedKind) {
    // Called by loadedSet_ when a recording is selected.
    const CDriveRecInfo* recording = loadedSet_.Recording(index);
    // The G-sensor window shows the recording's curves from its begin, where it is shown.
    if (recording != nullptr && gSensor_ != nullptr) {
        // Other loaded kinds leave the G-sensor window as it is.
        if (loadedKind == kLoadedEvent)
            gSensor_->ShowEventRecording(*recording, index, recording->BeginMs());
        else if (loadedKind == kLoadedNormal)
            gSensor_->ShowNormalRecording(*recording, index, recording->BeginMs());
    }
    map_.OnRecordingSelected();
    // A normal recording gives the time bar its span, starting at its begin; its marks and
    // files follow.
    if (loadedKind != kLoadedNormal)
        return;
    // Without a recording the range is left as it was. ShowTimeBarMarks then returns early.
    if (recording != nullptr)
        SetTimeRange(recording->BeginMs(), recording->EndMs(), recording->BeginMs());
    ShowTimeBarMarks(index);
}

void CMainBackPanel::UpdatePanesForSample(int index) {
    if (logViews_)
        logViews_->ShowStepTo(index);
}

CZVDigitGVal* CMainBackPanel::GValueDisplay(int axis) const {
    // Axes outside 0..2 give null.
    if (axis < 0 || axis >= static_cast<int>(gValues_.size()))
        return nullptr;
    return gValues_[static_cast<std::size_t>(axis)];
}

// ---- status displays (any thread: the displays hand calls to their own thread) ---------------

void CMainBackPanel::ShowDateTime(const SYSTEMTIME& time) {
    if (dateTime_ != nullptr)
        dateTime_->SetTime(time);
}

void CMainBackPanel::ShowGValues(float x, float y, float z) {
    // The values are taken in x, y, z order and matched to gValues_ by index.
    const std::array<float, 3> values = {x, y, z};
    for (std::size_t axis = 0; axis < values.size(); ++axis)
        if (gValues_[axis] != nullptr)
            gValues_[axis]->SetValue(values[axis]);
}

void CMainBackPanel::ShowSpeed(int kmh, const GPSINFO& fix) {
    if (speed_ != nullptr)
        speed_->SetSpeed(kmh, fix);
}

void CMainBackPanel::ShowGps(const GPSINFO& fix) {
    if (gps_ != nullptr)
        gps_->SetFix(fix);
}

void CMainBackPanel::ShowCarSignal(std::uint8_t bits) {
    if (carSignal_ != nullptr)
        carSignal_->SetBits(bits);
}

void CMainBackPanel::ShowTimeSlider(std::int64_t seconds) {
    CZVSlideBar* bar = timeBar_;
    if (bar == nullptr)
        return;
    const std::int32_t position = ClampedSeconds(seconds);
    // Off the bar's thread, the call is posted again with the clamped value and returns here. On
    // the bar's thread the clamp then has no effect.
    if (HandedToOwnThread(bar, [this, position] { ShowTimeSlider(position); }))
        return;
    // The thumb stays under the mouse while the user drags it.
    if (bar->TimeRange().IsNormal() && !bar->IsDragging())
        bar->SetPosition(position);
}

void CMainBackPanel::ShowSpeedIndicator(std::string_view text) {
    // May come from the precise timer's thread: the text is handed to the panel's thread.
    const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The text is captured by value. AutoConnection runs the lambda at once on the panel's thread
    // and queues it from any other thread.
    QMetaObject::invokeMethod(
        this,
        [this, value] {
            // Unchanged text skips the repaint. Otherwise only the indicator rectangle is
            // repainted.
            if (speedText_ == value)
                return;
            speedText_ = value;
            update(speedRect_);
        },
        Qt::AutoConnection);
}

// ---- the play host ---------------------------------------------------------------------------

int CMainBackPanel::LoadedKind() const {
    return host_.LoadedKind();
}

bool CMainBackPanel::IsThumbnailLayout() const {
    return paneCommands_ != nullptr && paneCommands_->Layout() == PaneLayout::Thumbnail;
}

bool CMainBackPanel::IsSingleLayout() const {
    return paneCommands_ != nullptr && paneCommands_->Layout() == PaneLayout::Single;
}

void CMainBackPanel::SelectListRow(int, int recordingIndex) {
    // The loaded list holds the recordings in load order; the play control makes the
    // recording current itself, so the list is not to tell of the change.
    if (searchWindow_ == nullptr)
        return;
    CZVListBox& list = searchWindow_->LoadedList();
    // Indexes outside the list are ignored.
    if (recordingIndex < 0 || recordingIndex >= list.count())
        return;
    // Signals are blocked until the end of the scope, so setting the row emits no selection
    // change.
    const QSignalBlocker quiet(list);
    list.setCurrentRow(recordingIndex);
}

std::string CMainBackPanel::SelectedMemoPicture() const {
    // The play control finds a memo's sound by swapping the picture's ".jpg" for ".aud". The
    // picture of a four-camera card lies in another folder than the sound, so the name handed
    // over is the sound file's own, with the picture's extension.
    if (host_.LoadedKind() != kLoadedMemo || shownMemo_.size() < 4)
        return {};
    const std::size_t dot = shownMemo_.size() - 4;
    if (!EqualsNoCase(std::string_view(shownMemo_).substr(dot), ".aud"))
        return {};
    // For example, "/card/M001.aud" gives "/card/M001.jpg", "M001.AUD" gives "M001.JPG", and
    // "M001.Aud" also gives ".JPG" because only exact ".aud" keeps lower case.
    return shownMemo_.substr(0, dot) + (shownMemo_.compare(dot, 4, ".aud") == 0 ? ".jpg" : ".JPG");
}

} // namespace trevix
