#include "mapctrl/ui/WndGpsMap.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/UserMessages.h"
#include "mapctrl/ui/MapPictures.h"
#include "mapctrl/ui/ZVHtmlView.h"
#include "recorder/PlayState.h"

#include <QCoreApplication>
#include <QPainter>

namespace trevix {

namespace {

// Forward and reverse x2 to x16: the play control does not post map updates itself.
bool IsFastState(int state) {
    return (state >= kPlayFast2 && state <= kPlayFast16) ||
           (state >= kPlayFastReverse2 && state <= kPlayFastReverse16);
}

} // namespace

CWndGpsMap::CWndGpsMap(CMgrMapSync& manager, MapWindowLinks links, QWidget* parent)
    : QWidget(parent), manager_(manager), links_(std::move(links)) {
    followTimer_.setInterval(kFollowPeriodMs);
    connect(&followTimer_, &QTimer::timeout, this, &CWndGpsMap::OnFollowTimer);
    followTimer_.start();
    manager_.SetView(this);
}

CWndGpsMap::~CWndGpsMap() {
    followTimer_.stop();
    manager_.SetView(nullptr);
}

CZVHtmlView& CWndGpsMap::View() {
    // The web engine starts with the first view: only once the map is used.
    if (view_ == nullptr) {
        view_ = new CZVHtmlView(this); // owned by this window
        view_->hide();
        view_->setGeometry(rect());
        view_->SetScriptsEnabled(!ScriptsRestricted());
        view_->SetLoadHandler([this](bool ok) { OnPageLoaded(ok); });
    }
    return *view_;
}

bool CWndGpsMap::ScriptsRestricted() const {
    return links_.scriptsRestricted && links_.scriptsRestricted();
}

void CWndGpsMap::Navigate(const QString& address) {
    page_.Forget();
    View().load(QUrl(address));
}

void CWndGpsMap::CallScript(const ScriptCall& call, std::function<void(bool)> done) {
    page_.CallScript(call, std::move(done));
}

void CWndGpsMap::OnPageLoaded(bool ok) {
    page_.SetDocument(View().page(), ok);
    manager_.OnMapPageLoaded(ok);
}

bool CWndGpsMap::IsScriptingBlocked() {
    // The viewer setting turns the page's scripts on and off in the web engine; a view not made
    // yet will run them unless the setting says otherwise.
    const bool restricted = ScriptsRestricted();
    if (view_ == nullptr)
        return restricted;
    view_->SetScriptsEnabled(!restricted);
    return !view_->ScriptsEnabled();
}

void CWndGpsMap::WarnScriptingBlocked() {
    const QString caption = QCoreApplication::applicationName();
    const QString text =
        LangText("Message", "IeSecurityHigh",
                 "Because the Internet security level can not display the map. \n\nInternet "
                 "Explorer -> Tools -> Internet Options -> Security Now adjust.");
    if (links_.messages != nullptr) {
        links_.messages->ShowMessage(this, caption, text);
        return;
    }
    CMessageBoxes().ShowMessage(this, caption, text);
}

bool CWndGpsMap::ShowsView() const {
    return view_ != nullptr && manager_.MapEnabled() && manager_.ServerStarted() &&
           manager_.HasGps();
}

void CWndGpsMap::Repaint() {
    if (view_ != nullptr)
        view_->setVisible(ShowsView());
    update();
}

void CWndGpsMap::PumpEvents() {
    // Sleeps until an event comes, at most until the timer wakes it, so that the wait neither
    // spins nor misses its time-out.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(50);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QImage CWndGpsMap::Snapshot() {
    // The browser view draws through Qt Quick into a texture; grabbing the window reads that
    // texture back with the rest, so the page comes out as shown.
    return grab().toImage();
}

void CWndGpsMap::paintEvent(QPaintEvent*) {
    // Repaint shows or hides the view; the window paints only what stands in its place.
    if (ShowsView())
        return;
    QPainter painter(this);
    PaintMapPicture(painter, rect(),
                    manager_.MapEnabled() ? MapPicture::NoPosition : MapPicture::Unavailable,
                    links_.vendor);
}

void CWndGpsMap::resizeEvent(QResizeEvent*) {
    if (view_ != nullptr)
        view_->setGeometry(rect());
}

void CWndGpsMap::OnFollowTimer() {
    if (links_.playState && IsFastState(links_.playState()))
        manager_.PostMapSyncUpdate();
}

} // namespace trevix
