#include "Marrowfen/Desktop/FileManagerShow.h"

#include "Marrowfen/Desktop/FinderBridge.h"

#include <QTimer>

#include <algorithm>

namespace Marrowfen {

std::optional<WindowInfo> frontGnomeFilesWindow(const std::vector<WindowInfo>& windows) {
    for (const WindowInfo& window : windows) {
        if (window.applicationId == gnomeFilesIdentifier && window.busName && window.objectPath) return window;
    }
    return std::nullopt;
}

bool showsFolder(const FileManagerBus::WindowLocations& locations, const std::string& folderURI) {
    return std::any_of(locations.begin(), locations.end(), [&](const auto& window) {
        return std::find(window.second.begin(), window.second.end(), folderURI) != window.second.end();
    });
}

void FileManagerShow::showFolder(const Platform::FileURL& folder, QObject* context, std::function<void(bool)> done) {
    const auto windows = apps_.windowList();
    const auto window = windows ? frontGnomeFilesWindow(*windows) : std::nullopt;
    const std::string uri = folder.urlString();
    if (!window) {
        bus_.showFolders({uri}, context, std::move(done));
        return;
    }
    bus_.openLocation(*window->busName, *window->objectPath, uri, context,
                      [this, uri, context, done = std::move(done)](bool taken) mutable {
                          if (taken) {
                              done(true);
                          } else {
                              bus_.showFolders({uri}, context, std::move(done));
                          }
                      });
}

void FileManagerShow::showItems(const std::vector<Platform::FileURL>& items, MarrowfenKit::CommandOrigin origin,
                                QObject* context, std::function<void(bool)> done) {
    if (items.empty()) {
        if (context) done(false);
        return;
    }
    const std::string folder = items.front().standardized().deletingLastPathComponent().urlString();
    std::vector<std::string> uris;
    for (const auto& item : items) uris.push_back(item.urlString());
    if (origin == MarrowfenKit::CommandOrigin::dolphin) {
        showInDolphin(folder, uris, context, std::move(done));
    } else {
        showInGnomeFiles(folder, uris, context, std::move(done));
    }
}

void FileManagerShow::showInDolphin(const std::string& folder, const std::vector<std::string>& items, QObject* context,
                                    std::function<void(bool)> done) {
    bus_.dolphinInstances(
        context, [this, folder, items, context, done = std::move(done)](std::vector<std::string> instances) mutable {
            if (instances.empty()) {
                // Dolphin has gone: the desktop's file manager shows them.
                showInGnomeFiles(folder, items, context, std::move(done));
                return;
            }
            findDolphin(std::move(instances), 0, items, context, std::move(done));
        });
}

void FileManagerShow::findDolphin(std::vector<std::string> instances, std::size_t index,
                                  const std::vector<std::string>& items, QObject* context,
                                  std::function<void(bool)> done) {
    if (index == instances.size()) {
        showInInstance(instances.front(), items, context, std::move(done));
        return;
    }
    const std::string instance = instances[index];
    bus_.dolphinShowsItem(instance, items.front(), context,
                          [this, instances = std::move(instances), index, instance, items, context,
                           done = std::move(done)](bool showing) mutable {
                              if (showing) {
                                  showInInstance(instance, items, context, std::move(done));
                              } else {
                                  findDolphin(std::move(instances), index + 1, items, context, std::move(done));
                              }
                          });
}

void FileManagerShow::showInInstance(const std::string& instance, const std::vector<std::string>& items,
                                     QObject* context, std::function<void(bool)> done) {
    bus_.dolphinShowItems(instance, items, context, [this, items, context, done = std::move(done)](bool taken) mutable {
        if (taken) {
            done(true);
        } else {
            bus_.showItems({}, items, context, std::move(done));
        }
    });
}

void FileManagerShow::showInGnomeFiles(const std::string& folder, const std::vector<std::string>& items,
                                       QObject* context, std::function<void(bool)> done) {
    const auto windows = apps_.windowList();
    const auto window = windows ? frontGnomeFilesWindow(*windows) : std::nullopt;
    if (!window) {
        bus_.showItems({}, items, context, std::move(done));
        return;
    }
    const std::string busName = *window->busName;
    const std::string windowPath = *window->objectPath;
    // ShowItems goes to this GNOME Files, also when another file manager
    // owns the well-known name; it selects the items in the window that
    // shows their folder, and opens a new one only when none does.
    auto select = [this, busName, items, context, done = std::move(done)]() mutable {
        bus_.showItems(busName, items, context, std::move(done));
    };
    bus_.windowLocations(
        busName, context,
        [this, busName, windowPath, folder, context,
         select = std::move(select)](std::optional<FileManagerBus::WindowLocations> locations) mutable {
            if (locations && showsFolder(*locations, folder)) {
                select();
                return;
            }
            bus_.openLocation(
                busName, windowPath, folder, context,
                [this, busName, windowPath, folder, context, select = std::move(select)](bool taken) mutable {
                    if (!taken) {
                        select();
                        return;
                    }
                    const int tries = int(locationWait / locationPoll);
                    awaitLocation(busName, windowPath, folder, tries, context, std::move(select));
                });
        });
}

void FileManagerShow::awaitLocation(const std::string& busName, const std::string& windowPath,
                                    const std::string& folder, int triesLeft, QObject* context,
                                    std::function<void()> done) {
    bus_.windowLocations(
        busName, context,
        [this, busName, windowPath, folder, triesLeft, context,
         done = std::move(done)](std::optional<FileManagerBus::WindowLocations> locations) mutable {
            const auto window = locations ? locations->find(windowPath) : FileManagerBus::WindowLocations::iterator{};
            const bool there = locations && window != locations->end() &&
                               std::find(window->second.begin(), window->second.end(), folder) != window->second.end();
            if (there || triesLeft <= 1 || !locations) {
                done();
                return;
            }
            QTimer::singleShot(
                locationPoll, context,
                [this, busName, windowPath, folder, triesLeft, context, done = std::move(done)]() mutable {
                    awaitLocation(busName, windowPath, folder, triesLeft - 1, context, std::move(done));
                });
        });
}

}  // namespace Marrowfen
