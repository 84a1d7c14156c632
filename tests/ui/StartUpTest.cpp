/*
 * Checks the viewer's start-up through `CTrevixApp` against a temporary start folder, user folders
 * and a lock path of the test's own. The fixture builds a `ViewerConfig` and start options that
 * send messages to the fake frame parts and, through `adjustFrame`, swap the frame's setup for
 * those fakes. Each test then runs `InitInstance` and checks the messages shown, the global app
 * and frame pointers, the instance lock, fonts and the debug flag. A missing skin file must stop
 * the start before any window appears. A last test starts the real panel from the generated run
 * folder and saves a screenshot.
 */
#include "app/MgrMultiLang.h"
#include "app/ui/UiFonts.h"
#include "shell/ui/MainFrm.h"
#include "shell/ui/TrevixApp.h"

#include "tests/support/TempDir.h"
#include "tests/ui/MainFrameFakes.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QtWidgets/qtestsupport_widgets.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace trevix {
namespace {

namespace fs = std::filesystem;
using test::FakeFrameParts;
using test::TempDir;

// True when any top-level widget is visible. Used to prove that a failed start left no window
// behind.
bool AnyWindowVisible() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

// A start directory, the user's folders and a lock file of the test's own.
class StartUpTest : public ::testing::Test {
protected:
    // `MakeConfig` runs last so the configuration sees the folders already made.
    void SetUp() override {
        fs::create_directories(dir.Path() / "start");
        fs::create_directories(dir.Path() / "home");
        MakeConfig();
    }
    // The configuration reads the installed vedoredu.ini of the start directory when made.
    void MakeConfig() {
        config = std::make_unique<ViewerConfig>(
            UserFolders{StartDir(), dir.Path() / "config", {}, dir.Path() / "home"},
            [] { return 81; });
    }
    fs::path StartDir() const { return dir.Path() / "start"; }
    // The files only have to exist. Their content is not a real skin.
    void WriteSkin(bool description, bool pictures) {
        if (description)
            dir.Write("start/trevix.dsc", "[0]\n");
        if (pictures)
            dir.Write("start/trevix.chk", "pictures");
    }
    AppStartOptions Options(QStringList arguments = {}) {
        AppStartOptions options;
        options.workingDirectory = StartDir();
        options.arguments = std::move(arguments);
        options.messages = &parts.messages;
        // The lock lives in the temporary folder, so tests do not contend with another running
        // viewer's lock.
        options.lockPath = QString::fromStdString((dir.Path() / "DR_BRESKA").string());
        // The app's setup is replaced with the fakes' setup for the same vendor, and only the
        // message sink is kept from the original. The lambda captures `this`, so `parts` must
        // outlive the app.
        options.adjustFrame = [this](MainFrameSetup& setup) {
            MainFrameSetup fake = parts.Setup(setup.vendor);
            fake.messages = setup.messages;
            setup = std::move(fake);
        };
        return options;
    }

    TempDir dir;
    FakeFrameParts parts;
    std::unique_ptr<ViewerConfig> config;
};

TEST_F(StartUpTest, MissingPictureStoreNamesItAndShowsNoWindow) {
    WriteSkin(true, false);
    CTrevixApp app(Options(), config.get());
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(parts.messages.shown.size(), 1u);
    EXPECT_EQ(parts.messages.shown[0].first, "Trevix");
    // The missing picture store is named in the message, and no frame was made.
    EXPECT_EQ(parts.messages.shown[0].second, "Check File : trevix.chk");
    EXPECT_EQ(TheMainFrame(), nullptr);
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_FALSE(AnyWindowVisible());
    // Exit after a failed start still returns 0.
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(StartUpTest, MissingDescriptionIsNamedFirst) {
    WriteSkin(false, false);
    // The description path is a folder, so neither skin file exists as a file. Only the
    // description is named, in a single message.
    dir.Write("start/trevix.dsc/inside", "a folder is no file");
    CTrevixApp app(Options(), config.get());
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(parts.messages.shown.size(), 1u);
    EXPECT_EQ(parts.messages.shown[0].second, "Check File : trevix.dsc");
    EXPECT_FALSE(AnyWindowVisible());
}

TEST_F(StartUpTest, StartsTheFrameWithLockFontsAndPointers) {
    WriteSkin(true, true);
    dir.Write("start/vedoredu.ini", "[GUI]\nVender=2\nModelName=Fleet Cam\n");
    // Made again so the configuration reads the `vedoredu.ini` just written.
    MakeConfig();
    {
        // An unknown argument leaves the debug flag off.
        CTrevixApp app(Options({"--x"}), config.get());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(parts.messages.shown.empty());
        EXPECT_EQ(TheApp(), &app);
        ASSERT_NE(app.MainFrame(), nullptr);
        EXPECT_EQ(TheMainFrame(), app.MainFrame());
        EXPECT_TRUE(app.MainFrame()->isVisible());
        EXPECT_EQ(app.StartDirectory(), StartDir());
        EXPECT_FALSE(app.DebugFlag());
        EXPECT_EQ(app.LoadedKind(), 0);
        EXPECT_EQ(config->ModelName(), "Fleet Cam"); // the full read ran
        EXPECT_EQ(config->Vender(), 2);

        // The lock is held for the life of the process; a second holder cannot take it.
        EXPECT_TRUE(app.HoldsInstanceLock());
        // `tryLock(0)` returns at once, so a held lock makes it fail without waiting.
        QLockFile second(QString::fromStdString((dir.Path() / "DR_BRESKA").string()));
        EXPECT_FALSE(second.tryLock(0));

        EXPECT_TRUE(app.HasUiFonts());
        // Per font index: the most its line height may be, and its exact weight. For example,
        // index 0 is at most 15 pixels high at weight 500.
        const int heights[] = {15, 16, 16, 18, 20};
        const int weights[] = {500, 400, 700, 700, 700};
        for (int i = 0; i < 5; ++i) {
            EXPECT_LE(QFontMetrics(UiFonts::Get(i)).height(), heights[i]) << i;
            EXPECT_EQ(UiFonts::Get(i).weight(), weights[i]) << i;
            EXPECT_EQ(UiFonts::Get(i).family(), QGuiApplication::font().family());
        }

        const int depth = app.QueryColourDepth();
        EXPECT_EQ(depth, app.MainFrame()->screen()->depth());
        EXPECT_EQ(app.ColourDepth(), depth);

        // Exit clears the global frame and releases the lock while the app object still lives.
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(TheMainFrame(), nullptr);
        EXPECT_FALSE(app.HoldsInstanceLock());
        EXPECT_FALSE(AnyWindowVisible());
    }
    // Destroying the app clears the global app pointer, and the lock file is gone from disk.
    EXPECT_EQ(TheApp(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString((dir.Path() / "DR_BRESKA").string())));
}

// The option needs a slash, ignores case, matches a longer word, and may sit in any argument.
// Arguments without a slash never count.
TEST_F(StartUpTest, DebugOptionInAnySpellingOrLongerWord) {
    WriteSkin(true, true);
    const QStringList onLines[] = {{"/DEBUG"}, {"a", "/debugger"}, {"x/Debug"}};
    for (const QStringList& arguments : onLines) {
        // Each app is destroyed at the end of its iteration without `ExitInstance`.
        CTrevixApp app(Options(arguments), config.get());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(app.DebugFlag()) << arguments.join(' ').toStdString();
    }
    CTrevixApp plain(Options({"-debug", "debug"}), config.get());
    ASSERT_TRUE(plain.InitInstance());
    EXPECT_FALSE(plain.DebugFlag());
}

// Both apps use the same lock path. The second starts normally but holds no lock.
TEST_F(StartUpTest, SecondViewerStartsWithoutTheLock) {
    WriteSkin(true, true);
    CTrevixApp first(Options(), config.get());
    ASSERT_TRUE(first.InitInstance());
    FakeFrameParts otherParts;
    AppStartOptions options = Options();
    // The second app gets fake parts of its own, so the two frames share no fakes.
    options.adjustFrame = [&otherParts](MainFrameSetup& setup) {
        MainFrameSetup fake = otherParts.Setup(setup.vendor);
        fake.messages = setup.messages;
        setup = std::move(fake);
    };
    CTrevixApp second(std::move(options), config.get());
    ASSERT_TRUE(second.InitInstance());
    EXPECT_TRUE(first.HoldsInstanceLock());
    EXPECT_FALSE(second.HoldsInstanceLock());
}

// The share folder is chosen only when it holds `trevix.dsc` and the working folder does not. An
// empty share path always gives the working folder.
TEST(StartDirectory, WorkingDirectoryFirstThenTheShareFolder) {
    TempDir dir;
    const fs::path working = dir.Path() / "work";
    const fs::path share = dir.Path() / "share";
    fs::create_directories(working);
    fs::create_directories(share);
    EXPECT_EQ(ChooseStartDirectory(working, share), working); // neither holds the skin
    dir.Write("share/trevix.dsc", "x");
    EXPECT_EQ(ChooseStartDirectory(working, share), share);
    EXPECT_EQ(ChooseStartDirectory(working, {}), working);
    dir.Write("work/trevix.dsc", "x");
    EXPECT_EQ(ChooseStartDirectory(working, share), working);
}

// The viewer started from the generated run folder with its own panel: a screenshot to look at.
TEST(StartUpScreenshot, StartedWindowFromTheRunFolder) {
    const char* binary = std::getenv("TREVIX_BINARY_DIR");
    const fs::path runDir = fs::path(binary != nullptr ? binary : ".") / "run";
    // Skipped rather than failed when the run folder lacks either skin file.
    if (!fs::exists(runDir / "trevix.dsc") || !fs::exists(runDir / "trevix.chk"))
        GTEST_SKIP() << "no generated run folder at " << runDir;
    TempDir dir;
    fs::create_directories(dir.Path() / "home");
    ViewerConfig config(UserFolders{runDir, dir.Path() / "config", {}, dir.Path() / "home"},
                        [] { return 81; });
    test::CaughtMessages messages;
    AppStartOptions options;
    options.workingDirectory = runDir;
    options.messages = &messages;
    options.lockPath = QString::fromStdString((dir.Path() / "DR_BRESKA").string());
    // The mount watch path is cleared and volumes come from a fake, so the frame starts without
    // touching real drives.
    options.adjustFrame = [](MainFrameSetup& setup) {
        setup.mountWatchPath.clear();
        setup.openVolume = [] { return std::make_unique<test::FakeVolume>(true, 50, 0); };
    };
    // The run folder's language file is chosen at start-up; later tests expect none.
    struct LanguageReset {
        ViewerConfig& config;
        fs::path emptyFolder;
        ~LanguageReset() { LanguageManager().Discover(emptyFolder, config); }
    } languageReset{config, dir.Path() / "home"};
    CTrevixApp app(std::move(options), &config);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const QImage shot = frame->grab().toImage();
    const fs::path folder = runDir.parent_path() / "screenshots";
    fs::create_directories(folder);
    ASSERT_TRUE(shot.save(QString::fromStdString((folder / "viewer-started.png").string())));
    // The grab is in device pixels, hence the scale by the ratio.
    EXPECT_EQ(shot.size(), QSize(1024, 768) * shot.devicePixelRatio());
    EXPECT_TRUE(frame->Panel().Widget().inherits("trevix::CMainBackPanel"));
    // The skin is painted: the picture is not one plain colour.
    std::set<QRgb> colours;
    // Samples every 16th pixel in both directions: 1024 x 768 gives 64 x 48 = 3072 samples, of
    // which more than four colours must differ.
    for (int y = 0; y < shot.height(); y += 16) {
        for (int x = 0; x < shot.width(); x += 16)
            colours.insert(shot.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 4u);
    // Any message shown during start-up fails the test and names its text.
    for (const auto& message : messages.shown)
        ADD_FAILURE() << message.second;
}

} // namespace
} // namespace trevix
