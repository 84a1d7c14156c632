// The viewer program: the application object's start-up, the event loop, its exit.
#include "shell/ui/TrevixApp.h"

#include <QApplication>
#include <QDir>

#include <unistd.h>

int main(int argc, char** argv) {
    // The map's web engine refuses to start its sandbox for the root user; the map page is the
    // viewer's own, served from this machine, so it runs without one there.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The map's web view shares OpenGL contexts with the windows; Qt needs this set first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(trevix::kAppName);
    QApplication::setApplicationVersion(TREVIX_VERSION);

    trevix::AppStartOptions options;
    // Installed files lie in the working directory, else in the share folder beside the
    // program's installation prefix.
    const QDir programFolder(QApplication::applicationDirPath());
    options.shareDirectory =
        QDir::cleanPath(programFolder.filePath("../" TREVIX_SHARE_SUFFIX)).toStdString();
    options.arguments = QApplication::arguments().mid(1);

    trevix::CTrevixApp app(std::move(options));
    if (!app.InitInstance())
        return app.ExitInstance();
    QApplication::exec();
    return app.ExitInstance();
}
