// trevix-tool: runs the viewer's reading and computing classes headless and prints JSON.
#include "tools/trevix-tool/Command.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <memory>

// Drops the program and command names from the arguments and treats a missing command as help.
int main(int argc, char** argv) {
    using trevix::tool::CommandNeeds;
    using trevix::tool::Commands;
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string name = argc > 1 ? argv[1] : "help";
    auto& commands = Commands();
    // Sorting puts the usage listing in name order.
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& command : commands) {
        if (command.name != name)
            continue;
        std::unique_ptr<QCoreApplication> application;
        // Commands that draw text need a QGuiApplication. The offscreen platform is used unless
        // QT_QPA_PLATFORM is already set, so no display is required.
        if (command.needs == CommandNeeds::TextDrawing) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            application = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        // The application object lives until run returns and is destroyed on the way out.
        return command.run(args);
    }
    // Help prints the usage to stdout and exits 0, while an unknown command prints it to stderr
    // and exits 2.
    std::fprintf(name == "help" ? stdout : stderr, "usage: trevix-tool COMMAND ...\n");
    for (const auto& command : commands)
        std::fprintf(name == "help" ? stdout : stderr, "  trevix-tool %s\n", command.usage.c_str());
    return name == "help" ? 0 : 2;
}
