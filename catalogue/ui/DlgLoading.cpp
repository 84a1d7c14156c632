/*
 * Implements the loading dialog, used both as the modeless progress window and as the per-file
 * load dialog, and the log graph's wait message. RunFileDialog creates a dialog bound to a
 * CLoadHandshake and calls start. A watcher thread then polls the handshake and queues
 * OnLoadFinished onto the dialog, which ends it with the handshake's result. In event and normal
 * modes that dialog stays hidden behind a local event loop, and the modeless window forwards its
 * Cancel to it through activeFileDialog_; other modes run it application-modal.
 */
#include "catalogue/ui/DlgLoading.h"

#include "app/Lang.h"
#include "platform/TraceLog.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace trevix {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// 186 x 51 dialog units at the system font.
constexpr int kWidth = 280;
constexpr int kHeight = 83;

} // namespace

CDlgLoading::CDlgLoading(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    setObjectName(QStringLiteral("Loading"));
    setWindowTitle(QStringLiteral("Loading"));
    setFixedSize(kWidth, kHeight);
    auto layout = std::make_unique<QVBoxLayout>();
    auto progress = std::make_unique<QProgressBar>();
    progress->setObjectName(QStringLiteral("Progress%1").arg(kLoadingProgressId));
    progress->setTextVisible(false);
    auto cancel = std::make_unique<QPushButton>(Q(Lang("GUI", "Cancel", "Cancel")));
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    connect(cancel.get(), &QPushButton::clicked, this, &CDlgLoading::OnCancel);
    layout->addWidget(progress.get());
    layout->addWidget(cancel.get(), 0, Qt::AlignRight);
    // The dialog owns its layout and, through it, the progress bar and the button.
    setLayout(layout.release());
    // The raw pointers stay valid after release because the layout has made the dialog their Qt
    // parent.
    progress_ = progress.release();
    cancel_ = cancel.release();

    hideTimer_.setSingleShot(true);
    // A set hideHandler_ takes over what happens when the hide timer fires; without one the dialog
    // only hides itself.
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        if (hideHandler_)
            hideHandler_();
        else
            Hide();
    });
}

CDlgLoading::~CDlgLoading() {
    // The watcher thread captures this, so it must be joined before the members go; the cursor is
    // restored so an override set by this dialog is never left behind.
    StopWatching();
    SetWaitCursor(false);
}

void CDlgLoading::SetCaption(const std::string& caption) {
    setWindowTitle(Q(caption));
}

void CDlgLoading::Show() {
    show();
    raise();
}

void CDlgLoading::ShowForLoad() {
    if (isVisible() && windowModality() != Qt::ApplicationModal)
        hide(); // a change of modality takes effect when the window is shown again
    setWindowModality(Qt::ApplicationModal);
    Show();
}

void CDlgLoading::Hide() {
    hide();
    // Modality is reset on every hide, so a later Show after ShowForLoad comes up modeless again.
    setWindowModality(Qt::NonModal);
}

void CDlgLoading::SetRange(int low, int high) {
    // A high below low is raised to low: SetRange(0, -1) gives the range 0 to 0.
    progress_->setRange(low, std::max(low, high));
}

void CDlgLoading::SetPos(int position) {
    progress_->setValue(position);
}

int CDlgLoading::ProgressLow() const {
    return progress_->minimum();
}
int CDlgLoading::ProgressHigh() const {
    return progress_->maximum();
}
int CDlgLoading::ProgressPos() const {
    return progress_->value();
}

void CDlgLoading::SetWaitCursor(bool waiting) {
    // The guard keeps each setOverrideCursor paired with exactly one restoreOverrideCursor, since
    // Qt stacks override cursors.
    if (waiting == waitCursor_)
        return;
    waitCursor_ = waiting;
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CDlgLoading::StartHideTimer(int milliseconds) {
    hideTimer_.start(milliseconds);
}

void CDlgLoading::StopHideTimer() {
    hideTimer_.stop();
}

void CDlgLoading::OnCancel() {
    if (handshake_ != nullptr)
        handshake_->RequestCancel();
    // The modeless window stands for the hidden per-file dialog of an event or normal file.
    if (activeFileDialog_ != nullptr)
        activeFileDialog_->OnCancel();
}

void CDlgLoading::reject() {
    // Escape and the close button only request cancelling; the dialog does not close itself here
    // but waits for the loader's completion to end it.
    OnCancel();
}

void CDlgLoading::WatchHandshake() {
    // The loader's completion notice is turned into a queued call on this dialog.
    CLoadHandshake* handshake = handshake_;
    watcher_ = std::thread([this, handshake] {
        // The 20 ms wait lets StopWatching end the thread within one interval; the thread posts at
        // most one notice and then exits.
        while (!stopWatching_.load()) {
            if (handshake->WaitFinished(std::chrono::milliseconds(20))) {
                // The call is queued because this runs off the user-interface thread and must not
                // touch the dialog directly.
                QMetaObject::invokeMethod(
                    this, [this] { OnLoadFinished(); }, Qt::QueuedConnection);
                return;
            }
        }
    });
}

void CDlgLoading::StopWatching() {
    // The flag must be set before the join, or a thread still waiting for the handshake would
    // never return.
    stopWatching_.store(true);
    if (watcher_.joinable())
        watcher_.join();
}

void CDlgLoading::OnLoadFinished() {
    // Only a dialog run by RunFileDialog has a handshake; for other dialogs a stray notice is
    // ignored.
    if (handshake_ == nullptr)
        return;
    if (mode_ == kLoadModePreview)
        TRACE("preview load complete");
    // done ends exec, or emits finished and thereby quits the local loop, with the handshake's
    // result as the return code.
    done(static_cast<int>(handshake_->Result()));
}

void CDlgLoading::RunFileDialog(QWidget* parent, CDlgLoading* modeless, int mode,
                                const std::string& caption, CLoadHandshake& handshake,
                                const std::function<bool()>& start) {
    const auto dialog = std::make_unique<CDlgLoading>(mode, parent);
    dialog->SetCaption(caption);
    dialog->cancel_->setText(Q(Lang("GUI", "Cancel", "Cancel")));
    // The state is set before start runs and before the watcher begins polling.
    handshake.SetState(kLoadStateRunning);
    dialog->handshake_ = &handshake;
    const bool hidden = mode == kLoadModeEvent || mode == kLoadModeNormal;
    if (modeless != nullptr && hidden)
        modeless->activeFileDialog_ = dialog.get();
    if (modeless != nullptr)
        emit modeless->fileDialogStarted(dialog.get());

    // The watcher starts after start, so the load is under way before completion is awaited.
    start();
    dialog->WatchHandshake();
    if (hidden) {
        // Only the modeless window is seen; it blocks the other windows meanwhile.
        QEventLoop loop;
        connect(dialog.get(), &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->exec();
    }
    // The join comes before the unique_ptr destroys the dialog, and clearing activeFileDialog_
    // stops the modeless Cancel from reaching a destroyed dialog.
    dialog->StopWatching();
    if (modeless != nullptr)
        modeless->activeFileDialog_ = nullptr;
}

CDlgWaitMsg::CDlgWaitMsg(std::function<void()> initLogViews, QWidget* parent)
    : QDialog(parent), initLogViews_(std::move(initLogViews)) {
    setObjectName(QStringLiteral("WaitMsg"));
    setWindowTitle(Q(Lang("GUI", "LoadLog", "Log Loading")));
    setFixedSize(378, 88); // 252 x 54 dialog units
    text_ = Q(Lang("GUI", "LogGraphInitWait", "The log graph is initialized. Please wait"));
    auto layout = std::make_unique<QVBoxLayout>();
    auto label = std::make_unique<QLabel>(text_);
    label->setObjectName(QStringLiteral("Text%1").arg(kTextId));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label.release()); // owned by the dialog through its layout
    setLayout(layout.release());
    // The timer fires only once the event loop runs, after kTimerMs; accept closes the message
    // whether or not a callback was given.
    QTimer::singleShot(kTimerMs, this, [this] {
        if (initLogViews_)
            initLogViews_();
        accept();
    });
}

QString CDlgWaitMsg::Text() const {
    return text_;
}

} // namespace trevix
