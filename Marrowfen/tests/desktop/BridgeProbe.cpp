// Asks the application's file-manager bridge, over the real desktop layers,
// one question and prints the answer; the desktop test drives it.
//
//     marrowfen-bridge-probe availability    windows front selection show rename (1 or 0 each)
//     marrowfen-bridge-probe front           the front window's folder, or nothing
//     marrowfen-bridge-probe selection       one selected path per line
//     marrowfen-bridge-probe show <folder>   "shown" or "not shown"
//     marrowfen-bridge-probe windows         GNOME Files' windows: one line each, its
//                                            object path and its locations
//     marrowfen-bridge-probe dolphins        the running Dolphin instances' bus names
//
// Exits 0 once answered, 2 on a wrong command line, 3 when no answer came
// within 10 s.

#include "Marrowfen/Desktop/SystemLayers.h"
#include "Platform/FileSystem.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <string>

using namespace Marrowfen;

namespace {

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    SystemLayers system;
    FinderBridge& bridge = system.layers().finder;
    QObject context;
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });

    if (command == "availability" && argc == 2) {
        const BridgeAvailability a = bridge.availability();
        std::printf("windows %d front %d selection %d show %d rename %d\n", a.windows, a.frontFolder, a.selection,
                    a.showFolder, a.startRename);
        return 0;
    }
    if (command == "front" && argc == 2) {
        bridge.frontFinderFolder(&context, [](std::optional<Platform::FileURL> folder) {
            if (folder) print(folder->path());
            QCoreApplication::exit(0);
        });
    } else if (command == "selection" && argc == 2) {
        bridge.finderSelection(&context, [](std::vector<Platform::FileURL> items) {
            for (const auto& item : items) print(item.path());
            QCoreApplication::exit(0);
        });
    } else if (command == "show" && argc == 3) {
        const Platform::FileURL folder(argv[2]);
        const FolderLook look = Platform::FileSystem::isDirectory(folder) ? FolderLook::folder : FolderLook::notFolder;
        bridge.showInFinder(folder, look, &context, [](bool shown) {
            print(shown ? "shown" : "not shown");
            QCoreApplication::exit(0);
        });
    } else if (command == "windows" && argc == 2) {
        system.layers().fileManagers.windowLocations(
            "org.gnome.Nautilus", &context, [](std::optional<FileManagerBus::WindowLocations> locations) {
                for (const auto& [window, uris] : locations.value_or(FileManagerBus::WindowLocations{})) {
                    std::string line = window;
                    for (const auto& uri : uris) line += " " + uri;
                    print(line);
                }
                QCoreApplication::exit(0);
            });
    } else if (command == "dolphins" && argc == 2) {
        system.layers().fileManagers.dolphinInstances(&context, [](std::vector<std::string> instances) {
            for (const auto& instance : instances) print(instance);
            QCoreApplication::exit(0);
        });
    } else {
        std::fprintf(stderr,
                     "usage: marrowfen-bridge-probe availability|front|selection|show <folder>|windows|dolphins\n");
        return 2;
    }
    const int status = QGuiApplication::exec();
    std::fflush(stdout);
    return status;
}
