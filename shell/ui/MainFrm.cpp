#include "shell/ui/MainFrm.h"

#include "app/Lang.h"
#include "platform/TraceLog.h"
#include "telemetry/LogSelection.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <ctime>

namespace trevix {

namespace {

// Set by SetTheMainFrame; the destructor clears it only while it still points at the frame being
// destroyed.
CMainFrame* g_mainFrame = nullptr;

// Stand-ins for the views the panel does not provide.
NullSearchView& TheNullSearchView() {
    // Function-local statics, made on first use and shared by every frame; the managers keep
    // references to them, so they must live to the end of the program.
    static NullSearchView view;
    return view;
}
NullLoadingView& TheNullLoadingView() {
    static NullLoadingView view;
    return view;
}
NullPlayHost& TheNullPlayHost() {
    // The lambda asks the application object at each call, so the loaded kind follows it; 0 while
    // there is no application object.
    static NullPlayHost host([] { return TheApp() != nullptr ? TheApp()->LoadedKind() : 0; });
    return host;
}

// Local time minus UTC now, in seconds (daylight saving included).
int LocalUtcOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the conversion fails the offset is 0, and times are shown as UTC; in a zone two hours
    // east of UTC tm_gmtoff is 7200.
    if (::localtime_r(&now, &local) == nullptr)
        return 0;
    return static_cast<int>(local.tm_gmtoff);
}

QKeySequence Keys(QKeyCombination combination) {
    return QKeySequence(combination);
}

} // namespace

CMainFrame* TheMainFrame() {
    return g_mainFrame;
}
void SetTheMainFrame(CMainFrame* frame) {
    g_mainFrame = frame;
}

std::span<const AcceleratorKey> AcceleratorTable() {
    using namespace accel;
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto shift = Qt::ShiftModifier;
    constexpr auto alt = Qt::AltModifier;
    // The array's size must be raised with each row added; a command may have several keys (Return
    // and keypad Enter both give kPaneEnter), and Space, Left, Right, Return and F1 carry no
    // modifier.
    static const std::array<AcceleratorKey, 32> table = {{
        {Keys(ctrl | Qt::Key_O), kSelectFolder},
        {Keys(ctrl | Qt::Key_E), kLoadEvent},
        {Keys(ctrl | Qt::Key_L), kLoadLog},
        {Keys(ctrl | Qt::Key_P), kPrint},
        {Keys(ctrl | Qt::Key_Q), kExit},
        {Keys(ctrl | Qt::Key_A), kCheckAll},
        {Keys(ctrl | shift | Qt::Key_A), kUncheckAll},
        {Keys(QKeyCombination(Qt::Key_Space)), kPlayStopToggle},
        {Keys(ctrl | Qt::Key_F), kPlay},
        {Keys(ctrl | Qt::Key_S), kStop},
        {Keys(ctrl | shift | Qt::Key_F), kFastPlay},
        {Keys(ctrl | Qt::Key_B), kReversePlay},
        {Keys(ctrl | shift | Qt::Key_B), kFastReversePlay},
        {Keys(QKeyCombination(Qt::Key_Left)), kPrevFrameLeft},
        {Keys(ctrl | shift | Qt::Key_P), kPrevFrame},
        {Keys(QKeyCombination(Qt::Key_Right)), kNextFrameRight},
        {Keys(ctrl | shift | Qt::Key_N), kNextFrame},
        {Keys(ctrl | Qt::Key_1), kViewFront},
        {Keys(ctrl | Qt::Key_2), kViewFront + 1},
        {Keys(ctrl | Qt::Key_3), kViewSide},
        {Keys(ctrl | Qt::Key_4), kViewQuad},
        {Keys(QKeyCombination(Qt::Key_Return)), kPaneEnter},
        {Keys(alt | Qt::Key_Return), kPaneAltEnter},
        {Keys(alt | Qt::Key_F), kMenuFile},
        {Keys(alt | Qt::Key_E), kMenuFile + 1},
        {Keys(alt | Qt::Key_V), kMenuFile + 2},
        {Keys(alt | Qt::Key_P), kMenuFile + 3},
        {Keys(alt | Qt::Key_T), kMenuTool},
        {Keys(alt | Qt::Key_H), kMenuHelp},
        {Keys(alt | Qt::Key_I), kMenuHelpVendor1},
        {Keys(QKeyCombination(Qt::Key_F1)), kHelp},
        // The keypad's Enter works as the main Enter key (the window system names it Enter
        // without the keypad modifier when it looks for a shortcut).
        {Keys(QKeyCombination(Qt::Key_Enter)), kPaneEnter},
    }};
    // The table is static, so the returned span stays valid after the call.
    return table;
}

// The panel that stands in until the skinned panel is given: a plain child that shows nothing,
// runs no command and loads nothing itself.
class CMainFrame::PlainPanel final : public QWidget, public IMainPanel {
public:
    explicit PlainPanel(QWidget* parent) : QWidget(parent) {}
    QWidget& Widget() override { return *this; }
    void OnPanelCommand(int) override {}
    bool IsPaneEnlarged() const override { return false; }
    std::pair<int, int> VolumeRange() const override { return {0, 100}; }
    void ShowVolume(int) override {}
    void ShowMute(bool) override {}
    void DisableVolume() override {}
    void CloseFileList() override {}
    void OnKeyChannelFileChanged(int) override {}
    ISearchView* SearchView() override { return nullptr; }
    ILoadingView* LoadingView() override { return nullptr; }
    IPlayHost* PlayHost() override { return nullptr; }
    PlayControlViews PlayViews() override { return {}; }
    void ClearViews() override {}
    void SetTimeRange(std::int64_t, std::int64_t, std::int64_t) override {}
    // A real, empty set of recordings, so the frame's calls on Recordings (Count, At, SetViews)
    // work with this panel too.
    CLoadedRecordings& Recordings() override { return recordings_; }

private:
    CLoadedRecordings recordings_;
};

// A play timer on the user-interface thread; the precise kind asks Qt for its finest timer.
class CMainFrame::QtPlayTimer final : public IPlayTimer {
public:
    using Expiry = std::function<void(TimerKind)>;
    // Connected once; the callback reads kind_ at each timeout, so a later Start with another kind
    // takes effect from the next expiry.
    explicit QtPlayTimer(Expiry expiry) : expiry_(std::move(expiry)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { expiry_(kind_); });
    }
    bool Start(int periodMs, TimerKind kind) override {
        kind_ = kind;
        timer_.setTimerType(kind == TimerKind::Precise ? Qt::PreciseTimer : Qt::CoarseTimer);
        // A period under 1 ms is raised to 1, so a zero or negative period still gives a repeating
        // timer; Start never reports failure.
        timer_.start(std::max(1, periodMs));
        return true;
    }
    void Stop() override { timer_.stop(); }

private:
    Expiry expiry_;
    TimerKind kind_ = TimerKind::Coarse;
    QTimer timer_;
};

// The loaded recordings and the play control as the map manager reads them.
class CMainFrame::MapLinks final : public IMapViewer {
public:
    explicit MapLinks(CMainFrame& frame) : frame_(frame) {}

    // Each call goes to the frame at the time it is made, so the map manager sees the current
    // panel, search manager and play control.
    int LoadedKind() const override { return frame_.LoadedKind(); }
    int RecordingCount() const override { return frame_.RecordingCount(); }
    int CurrentRecording() const override { return frame_.CurrentRecording(); }
    std::optional<MapRecording> MapRecordingAt(int index) const override {
        const CDriveRecInfo* recording = frame_.Recording(index);
        if (recording == nullptr)
            return std::nullopt;
        return MapRecordingOf(*recording);
    }
    std::span<const CInfoLogFile> LogFiles() const override { return frame_.panel_->LogFiles(); }
    // With a recording whose key channel is 2 this returns channel 2's current frame index; no
    // current recording, or a key channel outside 0 - 3, gives -1.
    int CurrentKeyFrame() const override {
        const CDriveRecInfo* recording = frame_.Recording(frame_.CurrentRecording());
        const int key = recording != nullptr ? recording->KeyChannel() : -1;
        if (key < 0 || key >= 4)
            return -1;
        return recording->Channel(key).CurrentFrameIndex();
    }
    trevix::CurrentPosition ShownPosition() const override {
        // Before the play control exists the map gets a default position.
        return frame_.playControl_ ? frame_.playControl_->GetCurrentPosition()
                                   : trevix::CurrentPosition{};
    }
    void StoreShownFix(const GPSINFO& fix) override {
        if (frame_.playControl_)
            frame_.playControl_->SetGpsInfo(fix.byGpsValid != 0, FixLatitude(fix),
                                            FixLongitude(fix), fix.wGpsA, fix.wGpsB, fix.wGpsC);
    }
    void StoreLogFix(const LogSample& sample) override {
        // A log sample's fix is stored the same way as a fix read from video.
        StoreShownFix(LogRecordStatus(sample).gps);
    }
    void GotoVideo(int evtLgIdx, int frmIdx) override {
        if (frame_.playControl_)
            frame_.playControl_->GotoVideo(evtLgIdx, frmIdx);
    }

private:
    CMainFrame& frame_;
};

// The UTC offset is read once here and is not updated later, for example when daylight saving
// starts.
CMainFrame::CMainFrame(MainFrameSetup setup)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint),
      setup_(std::move(setup)), utcOffsetSeconds_(LocalUtcOffsetSeconds()) {
    setObjectName("MainFrame");
    setWindowTitle(kAppName);
    setFixedSize(kWidth, kHeight);
    // Closing does not delete the frame; its owner decides when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CMainFrame::~CMainFrame() {
    // No mount report and no timer expiry may arrive while the members go.
    mountWatcher_.reset();
    // Both video and log play stop before the recordings below are destroyed.
    if (playControl_) {
        playControl_->Stop();
        playControl_->StopLogPlay();
    }
    // The recordings report to the play control, which goes before the panel that holds them.
    if (panel_)
        panel_->Loaded().DestroyAll();
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

bool CMainFrame::Create() {
    // Centring needs only the fixed size, so it is done before anything is made.
    PlaceCentred();

    // The map manager comes first: the panel makes the map window with its other windows.
    mapLinks_ = std::make_unique<MapLinks>(*this);
    mapSync_ = std::make_unique<CMgrMapSync>(*mapLinks_);
    // Without makePanel the plain panel stands in; a makePanel that returns null fails Create
    // before any timer or manager is made.
    panel_ = setup_.makePanel ? setup_.makePanel(*this) : std::make_unique<PlainPanel>(this);
    if (!panel_)
        return false;
    QWidget& panelWidget = panel_->Widget();
    // Reparented whatever parent the panel was made with; it covers the whole client area, and the
    // mask is applied with it in place.
    panelWidget.setParent(this);
    panelWidget.setObjectName("MainBackPanel");
    panelWidget.setGeometry(rect());
    panelWidget.show();
    ApplyRoundedMask();

    // One callback per timer id: a precise expiry calls TimeProc, a coarse one OnTimer; both do
    // nothing until playControl_ exists, since the timers are made before it.
    const auto expiry = [this](int timerId) {
        return [this, timerId](TimerKind kind) {
            if (!playControl_)
                return;
            if (kind == TimerKind::Precise)
                playControl_->TimeProc(timerId);
            else
                playControl_->OnTimer(timerId);
        };
    };
    videoTimer_ = std::make_unique<QtPlayTimer>(expiry(kVideoTimerId));
    logTimer_ = std::make_unique<QtPlayTimer>(expiry(kLogTimerId));

    ISearchView* searchView = panel_->SearchView();
    ILoadingView* loadingView = panel_->LoadingView();
    IPlayHost* playHost = panel_->PlayHost();
    search_ =
        std::make_unique<CMgrDBSearch>(searchView != nullptr ? *searchView : TheNullSearchView(),
                                       loadingView != nullptr ? *loadingView : TheNullLoadingView(),
                                       static_cast<IViewerHost&>(*this), panel_->Loaded());
    PlayControlViews playViews = panel_->PlayViews();
    // The map view is always the frame's map manager, whatever the panel put there.
    playViews.map = mapSync_.get();
    playControl_ = std::make_unique<CMgrPlayControl>(
        clock_, *videoTimer_, *logTimer_, static_cast<IPlayCatalogue&>(*this),
        playHost != nullptr ? *playHost : TheNullPlayHost(), playViews);
    playControl_->SetVendor(setup_.vendor);
    // Needs the play control made just above; the recordings report to it, to the pane view and to
    // the frame.
    panel_->Recordings().SetViews(RecordingViews{playControl_.get(), panel_->PaneView(),
                                                 static_cast<IRecordingNotices*>(this)});
    // Must follow the panel, which OpenVolume tells about the volume and the mute state.
    OpenVolume();

    mounts_ = setup_.mounts ? setup_.mounts : std::make_shared<SystemMountTable>();
    mountWatcher_ = std::make_unique<MountWatcher>(
        mounts_,
        [this](const MountChanges& changes) {
            // The watcher may call from its own thread: there the changes are copied into a queued
            // call, so OnMountChanges always runs on the window's thread.
            if (QThread::currentThread() == thread())
                OnMountChanges(changes);
            else
                QMetaObject::invokeMethod(
                    this, [this, changes] { OnMountChanges(changes); }, Qt::QueuedConnection);
        },
        setup_.mountWatchPath);

    // Made last, so no accelerator reaches a frame that is still being built.
    CreateShortcuts();
    return true;
}

void CMainFrame::PlaceCentred() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desktop = screen->availableGeometry();
    // The window's centre is put on the centre of the available area; a 1920-wide area at x 0 and
    // a 1000-wide window give x 460.
    move(desktop.x() + desktop.width() / 2 - kWidth / 2,
         desktop.y() + desktop.height() / 2 - kHeight / 2);
}

void CMainFrame::ApplyRoundedMask() {
    QPainterPath path;
    // kCornerEllipse is the corner's diameter, halved here to a radius.
    const qreal radius = kCornerEllipse / 2.0;
    path.addRoundedRect(QRectF(0, 0, width(), height()), radius, radius);
    // The rounded outline becomes a polygon; pixels outside it are not drawn and take no clicks.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The mask and the panel's geometry follow any size change.
    ApplyRoundedMask();
    if (panel_)
        panel_->Widget().setGeometry(rect());
}

void CMainFrame::CreateShortcuts() {
    for (const AcceleratorKey& key : AcceleratorTable()) {
        auto shortcut = std::make_unique<QShortcut>(key.keys, this);
        // The keys work whenever the frame's window is active, whichever child has the focus;
        // auto-repeat lets a held key repeat, for instance Left stepping frames.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        const int command = key.command;
        connect(shortcut.get(), &QShortcut::activated, this,
                [this, command] { RunAccelerator(command); });
        // Released only after connect; the frame, as parent, deletes the shortcut.
        shortcut.release(); // owned by the frame, its parent
    }
}

void CMainFrame::RunAccelerator(int command) {
    // Keys pressed before the panel exists do nothing.
    if (panel_)
        panel_->OnPanelCommand(command);
}

void CMainFrame::OpenVolume() {
    volume_ = setup_.openVolume ? setup_.openVolume() : std::make_unique<CVolumeOutMaster>();
    // Without a usable volume output the panel disables its volume controls and no callbacks are
    // set.
    if (!volume_ || volume_->IsAvailable() == 0) {
        panel_->DisableVolume();
        return;
    }
    std::uint32_t muted = 0;
    const bool haveMute = volume_->GetMute(muted) != 0;
    // The mute state is written back only when it could be read, and shown as muted only then.
    if (haveMute)
        volume_->SetMute(muted);
    volume_->SetVolumeCallback(
        [this](std::uint8_t percent, std::uintptr_t) { OnVolumeChanged(percent); }, 0);
    volume_->SetMuteCallback([this](int soundOn, std::uintptr_t) { OnMuteChanged(soundOn); }, 0);
    // The starting level goes through the callback's path, so it is clamped the same way.
    OnVolumeChanged(volume_->GetVolumePercent());
    panel_->ShowMute(haveMute && muted != 0);
}

void CMainFrame::OnVolumeChanged(int percent) {
    if (!panel_)
        return;
    const auto [low, high] = panel_->VolumeRange();
    // std::max keeps the upper bound at least the lower, as std::clamp requires; with range 0 -
    // 100 a report of 130 shows 100.
    panel_->ShowVolume(std::clamp(percent, low, std::max(low, high)));
}

void CMainFrame::OnMuteChanged(int soundOn) {
    if (panel_)
        panel_->ShowMute(soundOn == 0);
}

void CMainFrame::OnKeyChannelFileChanged(int channel) {
    // The stepping code may tell from the play control's thread; the panel is touched only
    // on the user-interface thread.
    QMetaObject::invokeMethod(
        this, [this, channel] { HandleKeyChannelChange(channel); }, Qt::QueuedConnection);
}

void CMainFrame::HandleKeyChannelChange(int channel) {
    // Runs from the queued call; the change matters only when the current recording is in normal
    // mode and the changed channel is its key channel.
    if (!search_)
        return;
    const CDriveRecInfo* recording = panel_->Recordings().At(search_->CurrentRecording());
    if (recording == nullptr || recording->Mode() != kRecordingModeNormal ||
        recording->KeyChannel() != channel)
        return;
    TRACE("KeyChannel[%d] VDX file is changed.", channel);
    // The play control resyncs to the play time before the panel is told.
    playControl_->ResyncToPlayTime();
    panel_->OnKeyChannelFileChanged(channel);
}

void CMainFrame::OnRecordingFilesGone() {
    // Queued, so it is handled after the current event on the window's thread.
    QMetaObject::invokeMethod(
        this, [this] { HandleRecordingFilesGone(); }, Qt::QueuedConnection);
}

void CMainFrame::HandleRecordingFilesGone() {
    // A card taken out is handled as such (once, with its message) when its mount went too.
    CheckMounts();
    // The card's folder went away while its mount stayed: as when the card is taken out, what
    // can no longer be read is let go and the lists offer only what is still there.
    if (!search_ || LoadedKind() == kLoadedNone)
        return;
    // Play stops before the file list closes and the vanished files are forgotten.
    playControl_->Stop();
    playControl_->StopLogPlay();
    panel_->CloseFileList();
    search_->ForgetVanishedFiles();
    if (TheApp() != nullptr)
        TheApp()->SetLoadedKind(kLoadedNone);
    ShowMessage(Lang("Message", "MediaRemoved", "Media has been removed."));
}

void CMainFrame::CheckMounts() {
    if (mountWatcher_)
        mountWatcher_->CheckNow();
}

void CMainFrame::OnMountChanges(const MountChanges& changes) {
    // Added mounts are only traced.
    for ([[maybe_unused]] const auto& mount : changes.added)
        TRACE("Media Inserted");
    for (const auto& mount : changes.removed) {
        TRACE("Media Removed : %s", mount.mountPoint.c_str());
        OnMountRemoved(mount, changes.before);
    }
}

void CMainFrame::OnMountRemoved(const MountEntry& removed, std::span<const MountEntry> before) {
    if (!search_ || search_->RootPath().empty())
        return;
    // The mount that held the card root before the change: only its removal takes the
    // recordings away (another card or drive going changes nothing).
    const MountEntry* holder = MountHolding(before, search_->RootPath());
    // The holder is looked up in the list from before the change, since after it the root no
    // longer resolves; both the mount id and the mount point must match the removed entry.
    if (holder == nullptr || holder->mountId != removed.mountId ||
        holder->mountPoint != removed.mountPoint)
        return;
    // While a modal dialog is up the removal is ignored, and nothing here retries it later.
    if (ModalDialogFlag != 0)
        return;
    playControl_->Stop();
    playControl_->StopLogPlay();
    panel_->CloseFileList();
    search_->Clear();
    // With the root path emptied, later removals return at the first check.
    search_->SetRootPath({});
    if (TheApp() != nullptr)
        TheApp()->SetLoadedKind(kLoadedNone);
    ShowMessage(Lang("Message", "MediaRemoved", "Media has been removed."));
}

void CMainFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The offset from the window's top-left to the cursor: a press at 500,300 with the window
        // at 400,250 keeps 100,50, and a move to 600,320 puts the window at 500,270.
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CMainFrame::mouseMoveEvent(QMouseEvent* event) {
    // The window has no caption: a drag with the left button anywhere moves it.
    if (dragOffset_ && (event->buttons() & Qt::LeftButton) != 0) {
        move(event->globalPosition().toPoint() - *dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CMainFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the left button ends the drag; moves after it no longer move the window.
    if (event->button() == Qt::LeftButton)
        dragOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

IUserMessages& CMainFrame::Messages() {
    // The setup's messages come first, then the application's, then a box set kept for the life of
    // the program.
    if (setup_.messages != nullptr)
        return *setup_.messages;
    if (TheApp() != nullptr)
        return TheApp()->Messages();
    static CMessageBoxes boxes;
    return boxes;
}

void CMainFrame::ShowMessage(const std::string& text) {
    Messages().ShowMessage(this, kAppName, QString::fromStdString(text));
}

int CMainFrame::LoadedKind() const {
    // 0 while there is no application object.
    return TheApp() != nullptr ? TheApp()->LoadedKind() : 0;
}

void CMainFrame::ClearViews() {
    if (panel_)
        panel_->ClearViews();
}

void CMainFrame::SetTimeRange(std::int64_t start, std::int64_t end, std::int64_t current) {
    if (panel_)
        panel_->SetTimeRange(start, end, current);
}

int CMainFrame::CurrentRecording() const {
    // -1 while there is no search manager.
    return search_ ? search_->CurrentRecording() : -1;
}
int CMainFrame::RecordingCount() const {
    // Uses panel_ unchecked, so it is valid only after Create has made the panel; the same holds
    // for Recording.
    return panel_->Recordings().Count();
}
CDriveRecInfo* CMainFrame::Recording(int index) {
    return panel_->Recordings().At(index);
}
void CMainFrame::SelectRecording(int index) {
    if (search_)
        search_->SelectRecording(index);
}
int CMainFrame::CarPulseSpeed(int pulsesPerSecond) const {
    // 0 while there is no search manager.
    return search_ ? search_->CarPulseSpeed(pulsesPerSecond) : 0;
}

} // namespace trevix
