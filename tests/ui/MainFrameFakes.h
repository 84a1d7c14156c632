// Stand-ins for what the main frame reaches: a panel that records what it is told, a mount
// table the test rewrites, a system volume without a sound server and caught message boxes.
#pragma once

#include "shell/ui/MainFrm.h"
#include "shell/ui/TrevixApp.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace trevix::test {

// Catches message boxes so that tests can check them. Each box adds one caption and text pair,
// kept in the order the boxes arrive.
class CaughtMessages final : public IUserMessages {
public:
    // The parent widget is ignored. Both strings become std::string so that tests can compare them
    // with plain literals.
    void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
        shown.emplace_back(caption.toStdString(), text.toStdString());
    }
    std::vector<std::pair<std::string, std::string>> shown; // caption, text
};

// Only ClearLists has an effect, and it only counts its calls. The other calls do nothing.
class RecordingSearchView final : public ISearchView {
public:
    void ClearLists() override { ++clears; }
    void FillList(SearchList, std::span<const std::string>) override {}
    void ShowList(SearchList) override {}
    void PostScanFinished() override {}
    int clears = 0;
};

// FakePanel paints its whole area in this colour, so a pixel of this colour in a grab or
// screenshot shows the panel there.
inline const QColor kFakePanelColour(40, 90, 160);

// Each call from the frame is counted or added to a vector for the test to check. The queries
// return fixed answers: the pane is never enlarged, the volume range is 0 to 100, and there is no
// loading view or play host.
class FakePanel final : public QWidget, public IMainPanel {
public:
    explicit FakePanel(QWidget* parent) : QWidget(parent) {}
    QWidget& Widget() override { return *this; }
    void OnPanelCommand(int commandId) override { commands.push_back(commandId); }
    bool IsPaneEnlarged() const override { return false; }
    // The volume bar's range. A test that starts with a system volume of 140 percent expects 100
    // on the panel.
    std::pair<int, int> VolumeRange() const override { return {0, 100}; }
    void ShowVolume(int level) override { volumes.push_back(level); }
    void ShowMute(bool soundOff) override { mutes.push_back(soundOff); }
    void DisableVolume() override { ++volumeDisabled; }
    void CloseFileList() override { ++fileListCloses; }
    void OnKeyChannelFileChanged(int channel) override { keyChannels.push_back(channel); }
    ISearchView* SearchView() override { return &searchView; }
    ILoadingView* LoadingView() override { return nullptr; }
    IPlayHost* PlayHost() override { return nullptr; }
    PlayControlViews PlayViews() override { return {}; }
    void ClearViews() override { ++viewClears; }
    void SetTimeRange(std::int64_t, std::int64_t, std::int64_t) override {}
    CLoadedRecordings& Recordings() override { return recordings; }

    std::vector<int> commands;
    std::vector<int> volumes;
    std::vector<bool> mutes;
    int volumeDisabled = 0;
    int fileListCloses = 0;
    std::vector<int> keyChannels;
    int viewClears = 0;
    // The panel owns these two objects and hands them out by reference and by pointer, so they
    // live exactly as long as the panel.
    CLoadedRecordings recordings;
    RecordingSearchView searchView;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), kFakePanelColour);
    }
};

// A line of /proc/self/mountinfo for a mount point; vfat counts as a removable card below.
inline std::string MountLine(int id, const std::string& point, const std::string& fsType = "vfat") {
    // The id serves as the mount id, the minor device number and the device suffix. MountLine(17,
    // "/card") gives "17 1 8:17 / /card rw - vfat /dev/sd17 rw\n".
    return std::to_string(id) + " 1 8:" + std::to_string(id) + " / " + point + " rw - " + fsType +
           " /dev/sd" + std::to_string(id) + " rw\n";
}
// The root file system is ext4, so IsRemovable below never counts it as a card.
inline const std::string kRootMountLine = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";

// A mount table given as mountinfo text.
class TextMountTable final : public IMountTable {
public:
    // Replaces the whole table at once. The lock lets Mounts run on another thread while a test
    // calls this.
    void Set(std::string text) {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }
    // Parses the text again on every call, so a Set shows up at the next call.
    std::vector<MountEntry> Mounts() const override {
        std::lock_guard lock(mutex_);
        return ParseMountInfo(text_);
    }
    // Only the file-system type decides: vfat is removable, and ext4 or anything else is not.
    bool IsRemovable(const MountEntry& mount) const override { return mount.fsType == "vfat"; }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// The system volume as a test sets it up; the callbacks are kept to be called by the test.
class FakeVolume final : public CVolumeOutMaster {
public:
    // The base is built with the Offline tag. Availability, level and mute are fixed here and
    // never change afterwards.
    FakeVolume(bool available, int percent, std::uint32_t muted)
        : CVolumeOutMaster(Offline{}), available_(available), percent_(percent), muted_(muted) {}
    int IsAvailable() const override { return available_ ? 1 : 0; }
    std::uint8_t GetVolumePercent() const override { return static_cast<std::uint8_t>(percent_); }
    // The value is written even when the volume is unavailable. The return of 0 or 1 says whether
    // it counts.
    int GetMute(std::uint32_t& value) const override {
        value = muted_;
        return available_ ? 1 : 0;
    }
    // Records every value and always reports success. muted_ stays as it was, so GetMute keeps
    // returning the value from the constructor.
    int SetMute(std::uint32_t value) override {
        setMutes.push_back(value);
        return 1;
    }
    // The context argument is dropped. Tests call the stored callback themselves to act out a
    // change of the system volume.
    void SetVolumeCallback(VolumeCallback callback, std::uintptr_t) override {
        volumeCallback = std::move(callback);
    }
    void SetMuteCallback(MuteCallback callback, std::uintptr_t) override {
        muteCallback = std::move(callback);
    }

    // These stay empty until the frame registers them, so a test can check them for false to see
    // that no registration happened.
    VolumeCallback volumeCallback;
    MuteCallback muteCallback;
    std::vector<std::uint32_t> setMutes;

private:
    bool available_;
    int percent_;
    std::uint32_t muted_;
};

// A frame setup whose parts are all stand-ins; the pointers stay valid while the frame lives.
struct FakeFrameParts {
    // The setup receives this object's address, so the parts must outlive the frame. The tests
    // declare the parts before the frame.
    CaughtMessages messages;
    // The setup shares this table, so a test's Set changes the very table the frame reads.
    std::shared_ptr<TextMountTable> mounts = std::make_shared<TextMountTable>();
    // Both stay null until the frame calls makePanel or openVolume during Create. They then point
    // into objects the frame owns.
    FakePanel* panel = nullptr;
    FakeVolume* volume = nullptr;
    // The factory lambda reads these through this only when it runs. A change made after Setup but
    // before Create still applies.
    bool volumeAvailable = true;
    int volumePercent = 60;
    std::uint32_t muted = 0;

    MainFrameSetup Setup(int vendor = 1) {
        MainFrameSetup setup;
        // The frame becomes the panel's parent, which a test checks through parentWidget.
        setup.makePanel = [this](CMainFrame& frame) {
            auto made = std::make_unique<FakePanel>(&frame);
            panel = made.get();
            return made;
        };
        setup.mounts = mounts;
        // A test that wants the mount watcher sets a path again after Setup.
        setup.mountWatchPath.clear();
        setup.openVolume = [this] {
            auto made = std::make_unique<FakeVolume>(volumeAvailable, volumePercent, muted);
            volume = made.get();
            return made;
        };
        setup.messages = &messages;
        setup.vendor = vendor;
        return setup;
    }
};

} // namespace trevix::test
