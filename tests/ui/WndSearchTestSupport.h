// Stand-ins for what the file-list window reaches (the viewer around it and the loaded set with
// worker threads), caught message boxes, waiting with deadlines, and a scanned generated card.
#pragma once

#include "catalogue/MgrDBSearch.h"
#include "catalogue/ui/DlgLoading.h"
#include "catalogue/ui/ListEvent.h"
#include "catalogue/ui/WndSearch.h"
#include "tests/catalogue/CatalogueTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace trevix::test {

// The build folder: the test build's definition, else the environment ctest gives.
inline std::filesystem::path TestBinaryDir() {
#ifdef TREVIX_BINARY_DIR
    // A path defined when the test build is compiled takes precedence, so the environment variable
    // is read only when that definition is absent.
    return TREVIX_BINARY_DIR;
#else
    // getenv gives null when the variable is unset, and the folder then falls back to the current
    // working directory.
    const char* folder = std::getenv("TREVIX_BINARY_DIR");
    return folder != nullptr ? folder : ".";
#endif
}

// The generated start directory with the skin files.
inline std::filesystem::path SkinDescription() {
#ifdef TREVIX_RUN_DIR
    // With a run folder defined at compile time, the description file sits directly in it;
    // otherwise it is looked for under "run" in the build folder.
    return std::filesystem::path(TREVIX_RUN_DIR) / "trevix.dsc";
#else
    return TestBinaryDir() / "run" / "trevix.dsc";
#endif
}

// Runs the event loop until done() holds or the deadline passes; returns done().
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    // Each pass handles pending events for at most 20 ms, so timers and queued signals of the
    // window get to run between checks of the condition.
    while (!done() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // done() is evaluated once more, so a condition that became true during the last pass still
    // counts even when the deadline has just passed.
    return done();
}

// The press and release are delivered synchronously through sendEvent, without the window system;
// the release reports no button held, since the left button has just been let go.
inline void Click(QWidget& widget, QPoint at) {
    const QPointF local(at);
    QMouseEvent press(QEvent::MouseButtonPress, local, widget.mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget.mapToGlobal(local),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

inline void Click(QWidget& widget) {
    // QRect's centre uses the inclusive right and bottom edges, so a 20 x 20 widget is clicked at
    // (9, 9).
    Click(widget, widget.rect().center());
}

// Keeps each message instead of showing a box; the parent widget is ignored, and onMessage lets a
// test act at the moment a message would be on screen.
class CaughtSearchMessages final : public ISearchMessages {
public:
    void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
        shown.emplace_back(caption.toStdString(), text.toStdString());
        if (onMessage)
            onMessage();
    }
    std::vector<std::pair<std::string, std::string>> shown; // caption, text
    std::function<void()> onMessage;
};

// Records what the window asks of the viewer.
class FakeSearchHost final : public ISearchWindowHost {
public:
    // The kind reads back whatever the window last stored, starting from kLoadedNone.
    int LoadedKind() const override { return loadedKind; }
    void SetLoadedKind(int kind) override { loadedKind = kind; }
    void PrepareLoad() override { calls.push_back("prepare load"); }
    void StopPlaybackForClose() override { calls.push_back("stop playback"); }
    // Reports the wait as successful at once, without waiting.
    bool WaitTimerEvent(int) override { return true; }
    void ResetViews() override { calls.push_back("reset views"); }
    void UnloadAll() override {
        // The call is logged before the hook runs, so in calls it comes ahead of anything the
        // re-entrant close logs.
        calls.push_back("unload all");
        if (closeOnUnload)
            closeOnUnload(); // the panel's UnloadAll runs Close again
    }
    void StopLogPlay() override { calls.push_back("stop log play"); }
    void StopMemoSound() override { calls.push_back("stop memo sound"); }
    void SetMemoButtonsEnabled(bool enabled) override {
        calls.push_back(enabled ? "memo buttons on" : "memo buttons off");
    }
    void PickRecording(int index) override { picked.push_back(index); }
    void ShowMemo(const std::string& path, bool isNew) override { memos.emplace_back(path, isNew); }
    void PickLoadedLog(int index) override { pickedLogs.push_back(index); }
    // The span views keyFiles, so it holds only while the test leaves that vector unchanged.
    std::span<const CInfoVdxFile> CurrentKeyChannelFiles() override { return keyFiles; }
    void ShowRecordingAt(std::int64_t timeMs) override { shownAt.push_back(timeMs); }
    void OnRecordingsLoaded(int kind) override {
        calls.push_back("recordings loaded " + std::to_string(kind));
    }
    void ShowMapForLoad(int) override { calls.push_back("map"); }
    void PrepareLogViews() override { calls.push_back("prepare log views"); }
    void InitLogViews() override { calls.push_back("init log views"); }
    void FinishLogLoad() override { calls.push_back("finish log load"); }
    // Null unless a test assigns diskCheck.
    ICardDiskCheck* DiskCheck() override { return diskCheck; }
    void Rescan() override { calls.push_back("rescan"); }

    // Counts exact matches in calls, e.g. two logged "rescan" entries make Count("rescan") return
    // 2.
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    int loadedKind = kLoadedNone;
    std::vector<std::string> calls;
    std::vector<int> picked, pickedLogs;
    std::vector<std::pair<std::string, bool>> memos;
    std::vector<CInfoVdxFile> keyFiles;
    std::vector<std::int64_t> shownAt;
    std::function<void()> closeOnUnload;
    ICardDiskCheck* diskCheck = nullptr;
};

// A loaded set whose loads are real worker threads that finish after workMs.
class ThreadedLoadTarget final : public ILoadTarget {
public:
    // Worker threads write into this object's vectors, so they are all joined before the members
    // go away.
    ~ThreadedLoadTarget() override { JoinAll(); }

    void SelectRecording(int index) override { selected.push_back(index); }
    void DestroyRecordings() override {
        // Running workers are joined first, so none writes into the vector after it is cleared.
        JoinAll();
        recordings.clear();
    }
    void DestroyLogFiles() override {
        JoinAll();
        logFiles.clear();
    }
    // Every slot starts empty; a worker writes its path into its slot only when its load finishes.
    void ResizeRecordings(int count) override { recordings.assign(count, ""); }
    bool StartRecordingLoad(int index, int mode, const std::string& path,
                            CLoadHandshake& handshake) override {
        // The path and mode are recorded, and onStart runs on the calling thread, before any
        // worker exists.
        started.push_back(path);
        modes.push_back(mode);
        if (onStart)
            onStart(index);
        // Whether the load fails is fixed at start from the path's presence in failing.
        const bool fail = failing.count(path) != 0;
        // The handshake is captured by reference, so it must live until the worker is joined; the
        // failure flag and the counter are set before NotifyFinished.
        workers.emplace_back([this, index, path, fail, &handshake] {
            std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
            // The index must lie within the size last set by ResizeRecordings, as operator[] does
            // not check it.
            recordings[static_cast<std::size_t>(index)] = path;
            if (fail)
                handshake.SetFailed();
            finishedLoads.fetch_add(1);
            handshake.NotifyFinished();
        });
        // The start itself never fails; failure is reported only through the handshake.
        return true;
    }
    void DiscardRecording(int index) override { discarded.push_back(index); }
    LoadedSummary Summary(int index) const override {
        // Each recording starts one minute after the previous index and lasts 75 s, e.g. index 2
        // spans 1'700'000'120'000 to 1'700'000'195'000.
        return {1'700'000'000'000 + index * 60'000, 1'700'000'000'000 + index * 60'000 + 75'000};
    }
    void ResizeLogFiles(int count) override { logFiles.assign(count, ""); }
    // Same as a recording load, but with no mode, no onStart hook and no failure case.
    bool StartLogLoad(int index, const std::string& path, CLoadHandshake& handshake) override {
        started.push_back(path);
        workers.emplace_back([this, index, path, &handshake] {
            std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
            logFiles[static_cast<std::size_t>(index)] = path;
            finishedLoads.fetch_add(1);
            handshake.NotifyFinished();
        });
        return true;
    }
    void DiscardLogFile(int index) override { discarded.push_back(index); }
    std::optional<std::pair<std::int64_t, std::int64_t>>
    LogValidSpan(const std::string& path) override {
        // Paths missing from spans give no span.
        const auto found = spans.find(path);
        if (found == spans.end())
            return std::nullopt;
        return found->second;
    }
    bool StartPreviewLoad(std::int64_t, std::int64_t, CLoadHandshake& handshake) override {
        // The preview finishes on the caller's thread before the call returns, so no worker is
        // involved.
        ++previews;
        handshake.NotifyFinished();
        return true;
    }
    void DiscardPreviews() override {}

    // The list is cleared after joining, so a second call has nothing left to join.
    void JoinAll() {
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    }

    // The delay of every threaded load, in milliseconds.
    int workMs = 60;
    std::vector<std::string> recordings, logFiles, started;
    std::vector<int> modes, selected, discarded;
    std::set<std::string> failing;
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> spans;
    std::function<void(int)> onStart;
    // Atomic because the workers increment it from their own threads.
    std::atomic<int> finishedLoads{0};
    int previews = 0;
    // Every thread here must be joined before it is destroyed, since destroying a joinable
    // std::thread terminates the program.
    std::vector<std::thread> workers;
};

// A file-list window wired to the catalogue manager, scanning generated cards.
struct SearchWindowFixture {
    // Members are built in declaration order, so host, target and messages exist before the window
    // that takes them, and the window exists before the manager.
    FakeSearchHost host;
    ThreadedLoadTarget target;
    CaughtSearchMessages messages;
    CWndSearch window{host, target, SkinDescription(), &messages};
    RecordingViews viewer; // the viewer host and loaded recordings of the manager
    CMgrDBSearch search{window, window.LoadingView(), viewer, viewer};

    // Scans the temporary folder as the selected card, passing null as the second argument, and
    // returns the scan's result.
    bool Scan(const TempDir& dir) { return search.SelectAndScan(dir.Str(), nullptr); }
};

} // namespace trevix::test
