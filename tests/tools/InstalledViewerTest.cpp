// The install target: the programs, skin, language file, manual and desktop entry land under the
// prefix, and the installed viewer, started away from the build, finds its skin there.
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace trevix;
namespace fs = std::filesystem;

namespace {

std::string BuildDir() {
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return dir != nullptr ? dir : TREVIX_BINARY_DIR;
}

// The viewer's window, centred on a 1280 x 1024 screen, is drawn when most of its 1024 x 768
// area is no longer the empty screen's black and shows the skin's many colours; a refusal
// ("Check File") would be a small box.
bool ShowsTheSkinnedWindow(const QImage& shot) {
    if (shot.isNull())
        return false;
    const int left = (shot.width() - 1024) / 2, top = (shot.height() - 768) / 2;
    std::set<QRgb> colours;
    int drawn = 0, sampled = 0;
    for (int y = top; y < top + 768; y += 4)
        for (int x = left; x < left + 1024; x += 4) {
            const QRgb pixel = shot.pixel(x, y) & 0xFFFFFF;
            colours.insert(pixel);
            drawn += pixel != 0 ? 1 : 0;
            ++sampled;
        }
    return drawn > sampled * 3 / 4 && colours.size() > 64;
}

TEST(InstalledViewer, InstallsEverythingAndStartsWithItsSkinFromThePrefix) {
    test::TempDir dir;
    const fs::path prefix = dir.Path() / "prefix";
    ASSERT_EQ(test::RunCommand("cmake --install '" + BuildDir() + "' --prefix '" + prefix.string() +
                               "' >/dev/null 2>&1")
                  .status,
              0);
    for (const char* file :
         {"bin/trevix", "bin/trevix-tool", "bin/tracewin", "share/trevix/trevix.dsc",
          "share/trevix/trevix.chk", "share/trevix/vedoredulang_en.ini", "share/trevix/zoza.html",
          "share/applications/trevix.desktop", "share/icons/hicolor/scalable/apps/trevix.svg"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

    // Started from an empty folder with a home of its own, on a display of its own; shots are
    // taken while it starts (a sanitizer build on a busy machine takes a while).
    const fs::path work = dir.Path() / "work";
    fs::create_directories(work / "home");
    fs::create_directories(work / "runtime");
    fs::permissions(work / "runtime", fs::perms::owner_all);
    const std::string script =
        "cd '" + work.string() + "'\nexport HOME='" + (work / "home").string() +
        "' XDG_RUNTIME_DIR='" + (work / "runtime").string() + "' ASAN_OPTIONS=detect_leaks=0\n'" +
        (prefix / "bin/trevix").string() +
        "' &\nfor shot in 1 2 3 4 5; do\n  sleep 6\n  ffmpeg -loglevel error -f x11grab "
        "-video_size 1280x1024 -i \"$DISPLAY\" -frames:v 1 -y shot$shot.png\ndone\nkill $!\n";
    dir.Write("start.sh", script);
    test::RunCommand("xvfb-run -a -s '-screen 0 1280x1024x24' sh '" +
                     (dir.Path() / "start.sh").string() + "' >/dev/null 2>&1");
    bool shown = false;
    for (int shot = 1; shot <= 5 && !shown; ++shot)
        shown = ShowsTheSkinnedWindow(QImage(
            QString::fromStdString((work / ("shot" + std::to_string(shot) + ".png")).string())));
    EXPECT_TRUE(shown);
}

} // namespace
