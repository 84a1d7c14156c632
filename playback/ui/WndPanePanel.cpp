/*
 * Routes each picture record to its pane, places the kPaneCount panes for the chosen layout, draws
 * the red event border and runs the pane menu, the window dragging and the enlarged and
 * full-screen states. Layout changes go through SetLayout, which picks a Show…Layout step; every
 * step ends in FinishLayout, which stores the layout, places the panes and resets the display
 * rate. layout_, channel_, thumbCurrent_ and logPreviewChannel_ are atomics because picture
 * threads read them in AdmitPicture while the user-interface thread changes them. The panes call
 * back into OnPaneDrawn and the mouse handlers. The enlarged and full-screen states save the
 * panel's geometry in savedPanelRect_ and the main window's in savedMainRect_, and restore them on
 * leaving.
 */
#include "playback/ui/WndPanePanel.h"

#include "app/Lang.h"
#include "app/RecordingKind.h"
#include "app/ViewerConfig.h"
#include "app/ui/Skin.h"
#include "playback/ui/PaneSurfaceGl.h"
#include "playback/ui/PaneVideo.h"

#include <QAction>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWindow>

namespace trevix {

namespace {

// The main window's corners outside the full-screen state.
constexpr int kMainCornerEllipse = 13;

// The corner radius is half of kMainCornerEllipse, so 6.5 pixels. The rounded path is flattened
// into a polygon and rounded to whole pixels. LeaveFullScreen uses this region to give the main
// window its corners back.
QRegion RoundedRegion(QSize size) {
    QPainterPath path;
    const qreal radius = kMainCornerEllipse / 2.0;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// Looks the text up under the PullDownMenu section and falls back to the English default given
// with the key.
QString MenuText(const char* key, const char* englishDefault) {
    return QString::fromStdString(Lang("PullDownMenu", key, englishDefault));
}

// Decided once, in the constructor, and every pane is built with the result. The Painter path or a
// nonzero ForceGDI forces the plain path; otherwise OpenGlPanesAvailable decides.
bool ChooseAccelerated(const PanePanelSetup& setup) {
    if (setup.path == PaneDisplayPath::Painter)
        return false;
    if (setup.config != nullptr && setup.config->ForceGDI() != 0)
        return false;
    return OpenGlPanesAvailable();
}

} // namespace

// ownMonitors_ is only created when setup gives no list, and the header declares it before
// monitors_, so the reference binds to an object that already exists. The display rate uses
// cpuLevel when one is given.
CWndPanePanel::CWndPanePanel(PanePanelSetup setup, QWidget* parent)
    : QWidget(parent), setup_(setup),
      ownMonitors_(setup.monitors == nullptr ? std::make_unique<CMonitorInfo>() : nullptr),
      monitors_(setup.monitors != nullptr ? *setup.monitors : *ownMonitors_),
      accelerated_(ChooseAccelerated(setup)),
      rate_(setup.cpuLevel ? CPaneDisplayRate(*setup.cpuLevel) : CPaneDisplayRate()) {
    setObjectName(QStringLiteral("PanePanel"));
    if (setup_.skin != nullptr)
        LoadSkinImages(*setup_.skin);
    // The panes must exist before SetLayout, because the layout step places them through Pane().
    CreatePanes();
    SetLayout(PaneLayout::Quad, 0);
}

// Full screen installs this filter on the main window; removing it here covers a panel destroyed
// while still in full screen.
CWndPanePanel::~CWndPanePanel() {
    if (window() != this)
        window()->removeEventFilter(this);
}

void CWndPanePanel::LoadSkinImages(const CSkin& skin) {
    noPicture_ = skin.Picture(kSkinNoPicture);
    hiddenPicture_ = skin.Picture(kSkinHiddenPicture);
}

void CWndPanePanel::CreatePanes() {
    for (int index = 0; index < kPaneCount; ++index) {
        auto pane = std::make_unique<CPaneVideo>(index, *this, accelerated_);
        // The first four are visible because the constructor then sets the Quad layout.
        pane->setVisible(index < 4);
        panes_[static_cast<std::size_t>(index)] = pane.release(); // owned by the panel
    }
}

CPaneVideo& CWndPanePanel::Pane(int index) const {
    // Out-of-range indexes are clamped rather than rejected: -1 gives pane 0 and 99 gives the last
    // pane. SetFrame checks the range itself so that a bad number is ignored instead.
    return *panes_[static_cast<std::size_t>(std::clamp(index, 0, kPaneCount - 1))];
}

PaneDrawStats CWndPanePanel::PaneStats(int index) const {
    return Pane(index).Stats();
}

int CWndPanePanel::Vendor() const {
    // Without appState the vendor is 1, which turns off the moved rule, dragging and both the
    // enlarged and full-screen states.
    return setup_.appState != nullptr ? setup_.appState->Vendor() : 1;
}

int CWndPanePanel::LoadedKind() const {
    return setup_.appState != nullptr ? setup_.appState->LoadedKind() : kLoadedNone;
}

bool CWndPanePanel::DebugMode() const {
    return setup_.appState != nullptr && setup_.appState->DebugMode();
}

int CWndPanePanel::CamFlip(int channel) const {
    return setup_.config != nullptr ? setup_.config->CamFlip(channel) : 0;
}

// ---- pictures --------------------------------------------------------------------------------

void CWndPanePanel::SetFrame(std::uint8_t eventCodeEx, std::uint8_t phase, const PaneFrame& frame) {
    if (frame.pane < 0 || frame.pane >= kPaneCount)
        return;
    Pane(frame.pane).SetFrame(eventCodeEx, phase, frame);
}

void CWndPanePanel::RepaintAll() {
    for (CPaneVideo* pane : panes_)
        pane->RequestRepaint();
}

// Any thread, so the layout is read once from the atomic. Rates are measured only for panes below
// CMgrDisplayFps::kChannels and never in the thumbnail layout. The limit applies only on the plain
// path. Without playback the play state counts as stopped.
bool CWndPanePanel::AdmitPicture(int pane, std::int64_t pictureMs, bool plainPath) {
    const PaneLayout layout = layout_.load();
    CPaneDisplayRate::Picture picture;
    picture.pane = pane;
    picture.timeMs = pictureMs;
    picture.measure = pane < CMgrDisplayFps::kChannels && layout != PaneLayout::Thumbnail;
    picture.limit = plainPath;
    picture.playState = setup_.playback != nullptr ? setup_.playback->PlayState() : kPlayStopped;
    return rate_.OnPicture(picture);
}

OsdContext CWndPanePanel::OsdContextFor(int pane, const PaneStatus& status,
                                        bool accelerated) const {
    OsdContext context;
    context.layout = layout_.load();
    context.pane = pane;
    context.channel = channel_.load();
    context.logPreviewChannel = logPreviewChannel_.load();
    context.thumbCurrent = thumbCurrent_.load();
    context.memoLoaded = LoadedKind() == kLoadedMemo;
    context.debug = DebugMode();
    context.accelerated = accelerated;
    // The speed is only worked out in debug mode.
    if (context.debug && setup_.appState != nullptr)
        context.speedKmh = setup_.appState->CarPulseSpeed(status.frame.speedRaw);
    return context;
}

bool CWndPanePanel::BorderPane(int pane) const {
    // Picks the one pane whose status decides the event border: the shown channel in Single, pane
    // 0 in Quad, the current-thumbnail pane in Thumbnail, and no pane in Log.
    switch (layout_.load()) {
    case PaneLayout::Single:
        return pane == channel_.load();
    case PaneLayout::Quad:
        return pane == 0;
    case PaneLayout::Thumbnail:
        return pane == kThumbnailCurrentPane;
    case PaneLayout::Log:
        break;
    }
    return false;
}

void CWndPanePanel::OnPaneDrawn(int pane, const PaneStatus& status, bool hadPicture) {
    // The border is marked when the event-border flag is set and the hidden-picture flag is clear.
    // The G values go to the back panel only for a real picture in the single layout's shown
    // channel, with Z passed less 1.0.
    if (BorderPane(pane)) {
        const std::uint8_t flags = status.frame.flags;
        SetEventMarked((flags & kFlagEventBorder) != 0 && (flags & kFlagHiddenPicture) == 0);
    }
    if (hadPicture && layout_.load() == PaneLayout::Single && pane == channel_.load() &&
        setup_.backPanel != nullptr)
        setup_.backPanel->ShowGValues(status.frame.gX, status.frame.gY, status.frame.gZ - 1.0f);
}

void CWndPanePanel::SetEventMarked(bool marked) {
    // With no change nothing is repainted. Otherwise only the ring is repainted: the whole
    // rectangle minus one inset by kEventBorderWidth on each side, so for 800x600 that is a
    // 3-pixel band along all four edges.
    if (marked == eventMarked_)
        return;
    eventMarked_ = marked;
    const QRegion edge =
        QRegion(rect()) - QRegion(rect().adjusted(kEventBorderWidth, kEventBorderWidth,
                                                  -kEventBorderWidth, -kEventBorderWidth));
    update(edge);
}

void CWndPanePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), setup_.borderColor);
    const int kind = LoadedKind();
    // The red frame is drawn only when the border is marked and the loaded kind is event or
    // normal; otherwise only the border colour shows.
    if (!eventMarked_ || (kind != kLoadedEvent && kind != kLoadedNormal))
        return;
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), kEventBorderWidth), kEventBorderColour);
    // QRect::bottom() is top + height - 1, hence the +1. For height 600, bottom is 599 and the
    // strip covers rows 597 to 599; the right strip is worked out the same way.
    painter.fillRect(
        QRect(r.left(), r.bottom() - kEventBorderWidth + 1, r.width(), kEventBorderWidth),
        kEventBorderColour);
    painter.fillRect(QRect(r.left(), r.top(), kEventBorderWidth, r.height()), kEventBorderColour);
    painter.fillRect(
        QRect(r.right() - kEventBorderWidth + 1, r.top(), kEventBorderWidth, r.height()),
        kEventBorderColour);
}

// ---- layouts ---------------------------------------------------------------------------------

void CWndPanePanel::ClearPane(int pane) {
    // An empty record with event code and phase 0 makes the pane drop its picture, as SetFrame
    // does for records without pixels.
    Pane(pane).SetFrame(0, 0, EmptyPaneFrame(pane));
}

void CWndPanePanel::ClearPanes() {
    for (int pane = 0; pane < kPaneCount; ++pane)
        ClearPane(pane);
    // No pane holds a status any more, so the marking is removed too.
    SetEventMarked(false);
}

void CWndPanePanel::PlacePanes() {
    const PaneLayout layout = layout_.load();
    const int channel = channel_.load();
    // The moved rule applies only after a move and only for vendors other than 1.
    const bool movedRule = movedRule_ && Vendor() != 1;
    for (int index = 0; index < kPaneCount; ++index) {
        CPaneVideo& pane = Pane(index);
        const bool visible = PaneVisible(layout, index, channel);
        const std::optional<QRect> moved =
            movedRule ? MovedPaneRect(layout, index, size()) : std::nullopt;
        // A moved rectangle is used even for a pane that stays hidden. Without one, only visible
        // panes are given a new geometry, and hidden panes keep their old one.
        if (moved)
            pane.setGeometry(*moved);
        else if (visible)
            pane.setGeometry(PaneRect(layout, index, channel, size()));
        // The log layout draws plainly, so the OpenGL surfaces are switched off there.
        pane.SetAcceleratedActive(layout != PaneLayout::Log);
        pane.setVisible(visible);
    }
}

void CWndPanePanel::FinishLayout(PaneLayout layout) {
    // The layout must be stored before PlacePanes, because PlacePanes reads layout_.
    layout_.store(layout);
    movedRule_ = false; // a layout takes its own geometry until the panel moves
    PlacePanes();
    rate_.ResetRates();
    update();
}

void CWndPanePanel::LeaveThumbnailControls() {
    if (setup_.backPanel != nullptr)
        setup_.backPanel->EnableTransportButtons(true);
}

void CWndPanePanel::SetLayout(PaneLayout layout, int channel) {
    switch (layout) {
    case PaneLayout::Quad:
    case PaneLayout::Single:
        ShowChannelLayout(layout, channel);
        return;
    case PaneLayout::Thumbnail:
        ShowThumbnailLayout(channel);
        return;
    case PaneLayout::Log:
        ShowLogLayout();
        return;
    }
}

void CWndPanePanel::ShowChannelLayout(PaneLayout layout, int channel) {
    // The layout is read before FinishLayout overwrites it. Leaving Thumbnail re-enables the
    // transport buttons and clears the thumbnail pictures from the panes.
    const bool fromThumbnail = layout_.load() == PaneLayout::Thumbnail;
    if (setup_.backPanel != nullptr) {
        setup_.backPanel->ShowLayoutButtons();
        setup_.backPanel->ShowTimeSlideBar(true);
    }
    if (fromThumbnail) {
        LeaveThumbnailControls();
        ClearPanes();
    }
    if (setup_.logViews != nullptr)
        setup_.logViews->Show(false);
    if (layout == PaneLayout::Quad) {
        // Quad always shows channel 0, and panes 4 and up are cleared so no old pictures remain.
        // Single clamps the channel, so 7 becomes 3.
        channel_.store(0);
        for (int pane = 4; pane < kPaneCount; ++pane)
            ClearPane(pane);
    } else {
        channel_.store(std::clamp(channel, 0, 3));
    }
    FinishLayout(layout);
    // The panes were cleared on leaving Thumbnail, so playback is asked to show the current time
    // again and refill them.
    if (fromThumbnail && setup_.playback != nullptr)
        setup_.playback->ShowCurrentTimeAgain();
}

void CWndPanePanel::ShowThumbnailLayout(int channel) {
    const PaneLayout current = layout_.load();
    // Thumbnails can only be opened from Quad or Single. In Single the shown channel is the source
    // and the argument is ignored.
    if (current != PaneLayout::Quad && current != PaneLayout::Single)
        return;
    const int source = current == PaneLayout::Quad ? channel : channel_.load();
    if (source < 0 || source > 3 || Pane(source).FrameCount() <= 0)
        return; // nothing shown in the pane that would supply the channel
    channel_.store(source);
    previousLayout_ = current;
    if (setup_.backPanel != nullptr)
        setup_.backPanel->EnableTransportButtons(false);
    if (setup_.logViews != nullptr)
        setup_.logViews->Show(false);
    // Playback stops before the panes are cleared. thumbCurrent_ stays -1 until the filler names a
    // pane, and FillThumbnails runs after FinishLayout so its pictures arrive in the thumbnail
    // layout.
    if (setup_.playback != nullptr)
        setup_.playback->Stop();
    thumbCurrent_.store(-1);
    ClearPanes();
    FinishLayout(PaneLayout::Thumbnail);
    if (setup_.playback != nullptr)
        setup_.playback->FillThumbnails(source);
}

void CWndPanePanel::ShowLogLayout() {
    if (layout_.load() == PaneLayout::Thumbnail)
        LeaveThumbnailControls(); // Play and the speeds serve the log list too
    if (setup_.playback != nullptr)
        setup_.playback->Stop();
    // Clears every pane without SetEventMarked, so a marked border stays until a pane's drawing
    // changes it.
    for (int pane = 0; pane < kPaneCount; ++pane)
        ClearPane(pane);
    if (setup_.logViews != nullptr) {
        setup_.logViews->Place(size());
        setup_.logViews->Show(true);
    }
    if (setup_.backPanel != nullptr) {
        setup_.backPanel->HideQuadAndThumbnailButtons();
        setup_.backPanel->ShowTimeSlideBar(false);
    }
    FinishLayout(PaneLayout::Log);
}

bool CWndPanePanel::HasPreviewPicture() const {
    // Outside the log layout this is always true; inside it, it depends on whether pane 0 holds a
    // picture.
    return layout_.load() != PaneLayout::Log || Pane(0).HasPicture();
}

void CWndPanePanel::SetLogPreviewChannel(int channel) {
    logPreviewChannel_.store(std::clamp(channel, 0, 3));
    if (setup_.logViews != nullptr)
        setup_.logViews->ShowCurrentSample();
}

void CWndPanePanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // movedRule_ stays set until the next FinishLayout gives the layout its own geometry again.
    if (Vendor() != 1) {
        movedRule_ = true;
        PlacePanes();
    }
}

void CWndPanePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlacePanes();
    // The log views follow the panel's size only while they are shown.
    if (layout_.load() == PaneLayout::Log && setup_.logViews != nullptr)
        setup_.logViews->Place(size());
}

// ---- pane menu, thumbnail toggle, dragging ---------------------------------------------------

void CWndPanePanel::RunPaneCommand(int pane, int commandId) {
    // Normal turns any non-normal value into kCamFlipNormal. Mirror only acts when the value is
    // normal, so another value such as 1 is kept. Nothing is written when the value would not
    // change or there is no config.
    if (commandId != kCmdPaneViewNormal && commandId != kCmdPaneViewMirror)
        return;
    const int channel =
        MirrorChannel(layout_.load(), pane, channel_.load(), logPreviewChannel_.load());
    const int current = CamFlip(channel);
    int wanted = current;
    if (commandId == kCmdPaneViewNormal && current != kCamFlipNormal)
        wanted = kCamFlipNormal;
    if (commandId == kCmdPaneViewMirror && current == kCamFlipNormal)
        wanted = kCamFlipMirror;
    if (wanted == current || setup_.config == nullptr)
        return;
    setup_.config->SetCamFlip(channel, wanted);
    setup_.config->WriteCamFlip(channel, wanted);
    // The old picture is dropped so the former orientation is not shown until playback draws the
    // channel again.
    Pane(pane).DiscardImage();
    if (setup_.playback != nullptr)
        setup_.playback->CamFlipChanged(channel);
}

void CWndPanePanel::OnPaneLeftPress(CPaneVideo&, QPoint globalPos) {
    // The offset is taken from the frame's corner: a press at (500,300) with the window frame at
    // (100,50) stores (400,250).
    dragOffset_ = globalPos - window()->frameGeometry().topLeft();
}

bool CWndPanePanel::OnPaneDrag(QPoint globalPos) {
    // Dragging is refused without a press, for vendor 1 and in full screen.
    if (!dragOffset_ || Vendor() == 1 || fullScreen_)
        return false;
    const QPoint target = globalPos - *dragOffset_;
    // A target equal to the current position is not a drag, so a click without movement still
    // opens the menu on release.
    if (target == window()->frameGeometry().topLeft())
        return false;
    window()->move(target);
    return true;
}

void CWndPanePanel::OnPaneLeftRelease(CPaneVideo& pane, QPoint globalPos, bool dragged) {
    // The offset is cleared first, so a later move without a new press drags nothing.
    dragOffset_.reset();
    const PaneLayout layout = layout_.load();
    // A release that ends a drag of the window is no menu request.
    if (dragged || (layout != PaneLayout::Quad && layout != PaneLayout::Single) ||
        !pane.HasPicture())
        return;
    QMenu menu(this);
    QAction* normal = menu.addAction(MenuText("ViewNormal", "Normal"));
    QAction* mirror = menu.addAction(MenuText("ViewMirror", "Mirror"));
    normal->setData(kCmdPaneViewNormal);
    mirror->setData(kCmdPaneViewMirror);
    normal->setCheckable(true);
    mirror->setCheckable(true);
    const int channel = MirrorChannel(layout, pane.Index(), channel_.load(), 0);
    (CamFlip(channel) != 0 ? mirror : normal)->setChecked(true);
    QAction* chosen = menuRunner_ ? menuRunner_(menu, globalPos) : menu.exec(globalPos);
    // A dismissed menu returns null and runs no command.
    if (chosen != nullptr)
        RunPaneCommand(pane.Index(), chosen->data().toInt());
}

void CWndPanePanel::OnPaneRightPress(CPaneVideo& pane) {
    if (LoadedKind() == kLoadedMemo)
        return;
    const PaneLayout layout = layout_.load();
    // In Thumbnail, a right press returns to previousLayout_ with the stored channel. In Quad or
    // Single, a pane that has drawn frames opens thumbnails for its own index.
    if (layout == PaneLayout::Thumbnail) {
        SetLayout(previousLayout_, channel_.load());
        return;
    }
    if ((layout == PaneLayout::Quad || layout == PaneLayout::Single) && pane.FrameCount() > 0)
        SetLayout(PaneLayout::Thumbnail, pane.Index());
}

// ---- enlarged and full-screen states ---------------------------------------------------------

void CWndPanePanel::SetMainWindowTopmost(bool topmost) {
    QWidget* main = window();
    Qt::WindowFlags flags = main->windowFlags();
    // setFlag adds or removes only the stay-on-top flag and keeps the window's other flags.
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    // The window system is told on the existing window: setting a widget's flags would make
    // the main window again, hiding it for a moment and losing the panes' OpenGL windows.
    main->overrideWindowFlags(flags);
    if (QWindow* handle = main->windowHandle())
        handle->setFlags(flags);
}

void CWndPanePanel::ToggleEnlarged() {
    if (Vendor() == 1 || setup_.appState == nullptr || !setup_.appState->HasRecordingsListed())
        return;
    // The states exclude each other: in full screen this toggle leaves full screen instead of
    // enlarging.
    if (fullScreen_) {
        LeaveFullScreen();
        return;
    }
    // Entering needs a panel narrower than kEnlargeBelowWidth. A wider panel that is not enlarged
    // is left as it is. The panel is set to 1024x768 at its parent's origin and raised above its
    // siblings.
    if (width() < kEnlargeBelowWidth && !enlarged_) {
        savedPanelRect_ = geometry();
        SetMainWindowTopmost(true);
        setGeometry(0, 0, kEnlargedWidth, kEnlargedHeight);
        raise();
        if (setup_.backPanel != nullptr)
            setup_.backPanel->ShowSurroundings(false);
        enlarged_ = true;
    } else if (enlarged_) {
        SetMainWindowTopmost(false);
        setGeometry(savedPanelRect_);
        if (setup_.backPanel != nullptr)
            setup_.backPanel->ShowSurroundings(true);
        enlarged_ = false;
    }
}

void CWndPanePanel::ToggleFullScreen() {
    if (Vendor() == 1 || setup_.appState == nullptr || !setup_.appState->HasRecordingsListed())
        return;
    // While enlarged, this toggle only leaves the enlarged state.
    if (enlarged_) {
        ToggleEnlarged();
        return;
    }
    if (width() < kEnlargeBelowWidth && !fullScreen_)
        EnterFullScreen();
    else if (fullScreen_)
        LeaveFullScreen();
}

void CWndPanePanel::EnterFullScreen() {
    QWidget* main = window();
    savedMainRect_ = main->geometry();
    savedPanelRect_ = geometry();
    const QPoint centre = main->frameGeometry().center();
    // The monitor is the one under the frame's centre; a negative result falls back to monitor 0.
    const int monitor = std::max(monitors_.MonitorFromPoint(centre.x(), centre.y()), 0);
    QRect screen = monitors_.GetMonitorRect(monitor);
    // With an empty monitor rectangle nothing changes, including fullScreen_.
    if (screen.isEmpty())
        return;
    fullScreen_ = true;
    if (main != this) {
        main->installEventFilter(this);
        // The main window's mask becomes the whole monitor, the window covers it, and the panel
        // fills it from the window's origin. A top-level panel simply takes the monitor rectangle.
        main->setMask(QRegion(QRect(QPoint(0, 0), screen.size())));
        main->setGeometry(screen);
        SetMainWindowTopmost(true);
        setGeometry(QRect(QPoint(0, 0), screen.size()));
        raise();
    } else {
        setGeometry(screen);
    }
    if (setup_.backPanel != nullptr)
        setup_.backPanel->ShowSurroundings(false);
}

void CWndPanePanel::LeaveFullScreen() {
    QWidget* main = window();
    fullScreen_ = false;
    if (main != this) {
        main->removeEventFilter(this);
        main->setGeometry(savedMainRect_);
        // The rounded corners are rebuilt for the restored size; the panel's geometry is restored
        // after the main window's.
        main->setMask(RoundedRegion(savedMainRect_.size()));
        setGeometry(savedPanelRect_);
        SetMainWindowTopmost(false);
    } else {
        setGeometry(savedMainRect_);
    }
    if (setup_.backPanel != nullptr)
        setup_.backPanel->ShowSurroundings(true);
}

bool CWndPanePanel::eventFilter(QObject* watched, QEvent* event) {
    // The main window gives itself rounded corners on every resize; in the full-screen state
    // its region stays the whole monitor.
    if (fullScreen_ && watched == window() && event->type() == QEvent::Resize) {
        // Posted so the mask is set after the resize has been handled. The state is checked again
        // because full screen may have been left in the meantime.
        QTimer::singleShot(0, this, [this] {
            if (fullScreen_ && window() != this)
                window()->setMask(QRegion(window()->rect()));
        });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace trevix
