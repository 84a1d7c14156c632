// The host of a panel made by the main frame: the frame's managers and the application object.
#include "shell/ui/MainBackPanel.h"

#include "card/ui/CardScanChecks.h"
#include "platform/MountTable.h"
#include "shell/ui/TrevixApp.h"

namespace trevix {

namespace {

// The frame's managers and the application object behind the panel's host interface.
class FramePanelHost final : public IMainPanelHost {
public:
    // The config and start directory passed in are preferred. A null config or an empty path falls
    // back to the application object's.
    FramePanelHost(CMainFrame& frame, ViewerConfig* config, std::filesystem::path startDirectory)
        : frame_(frame), config_(config), startDirectory_(std::move(startDirectory)) {}

    // Falls back in three steps: the config passed in, then the application's config, then
    // AppConfig() when there is no application object.
    ViewerConfig& Config() override {
        if (config_ != nullptr)
            return *config_;
        return TheApp() ? TheApp()->Config() : AppConfig();
    }
    // For example, with an empty path passed in and an application whose start directory is also
    // empty, the process's current working directory is returned.
    std::filesystem::path StartDirectory() const override {
        if (!startDirectory_.empty())
            return startDirectory_;
        if (TheApp() != nullptr && !TheApp()->StartDirectory().empty())
            return TheApp()->StartDirectory();
        return std::filesystem::current_path();
    }
    // With no application object the loaded kind reads as 0, and SetLoadedKind does nothing.
    int LoadedKind() const override { return TheApp() ? TheApp()->LoadedKind() : 0; }
    void SetLoadedKind(int kind) override {
        if (TheApp() != nullptr)
            TheApp()->SetLoadedKind(kind);
    }
    void ShowAboutBox() override {
        if (TheApp() != nullptr)
            TheApp()->OnAppAbout();
    }
    void MinimizeWindow() override { frame_.showMinimized(); }
    void PostCloseRequest() override {
        // Queued, so the frame closes only after the running command has returned to the event
        // loop, not in the middle of it.
        QMetaObject::invokeMethod(&frame_, &QWidget::close, Qt::QueuedConnection);
    }
    // Null while the frame is still making its panel.
    CMgrDBSearch* Search() override { return frame_.SearchIfMade(); }
    CMgrPlayControl* PlayControl() override { return frame_.PlayControlIfMade(); }
    CMgrMapSync* MapSync() override { return frame_.MapSyncIfMade(); }
    CVolumeOutMaster* Volume() override { return frame_.Volume(); }
    ICardCheckHost* CardChecks() override { return &cardChecks_; }
    bool IsRemovableCard(const std::string& root) override {
        return IsRemovableCardRoot(mounts_, root);
    }
    void SetModalDialog(bool raised) override { frame_.ModalDialogFlag = raised ? 1 : 0; }
    int UtcOffsetSeconds() const override { return frame_.UtcOffsetSeconds(); }

private:
    CMainFrame& frame_;
    ViewerConfig* config_;
    std::filesystem::path startDirectory_;
    SystemMountTable mounts_;
    CMessageBoxes ownMessages_;
    // Members are built in declaration order, so this member comes after mounts_ and ownMessages_,
    // both of which it uses. It uses the application's message boxes when there is an application,
    // else the host's own. The lambda passes the checks' modal state on to the frame's flag.
    CCardScanChecks cardChecks_{
        frame_, mounts_, TheApp() != nullptr ? TheApp()->Messages() : ownMessages_,
        QString::fromLatin1(kAppName), [this](bool raised) { SetModalDialog(raised); }};
};

} // namespace

// The host keeps a reference to the frame, so the frame must outlive it.
std::unique_ptr<IMainPanelHost> MakeFramePanelHost(CMainFrame& frame, ViewerConfig* config,
                                                   std::filesystem::path startDirectory) {
    return std::make_unique<FramePanelHost>(frame, config, std::move(startDirectory));
}

} // namespace trevix
