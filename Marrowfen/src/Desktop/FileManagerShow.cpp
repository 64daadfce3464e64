/*
 * Shows a folder or items in a file manager window that is already open where it can, and
 * otherwise leaves it to org.freedesktop.FileManager1. Commands that come from Dolphin look for a
 * running Dolphin instance first; the rest, and those that find no instance, go to the GNOME Files
 * window chosen by findWindow(). Each step is a bus call whose answer starts the next one, with
 * done handed along until one branch calls it. The steps use this object and the context, so the
 * object must outlive a running chain, while a destroyed context ends it.
 */
#include "Marrowfen/Desktop/FileManagerShow.h"

#include "Marrowfen/Desktop/FinderBridge.h"
#include "Platform/PercentCoding.h"

#include <QTimer>

#include <algorithm>

namespace Marrowfen {

using MarrowfenKit::CommandOrigin;

// Takes the first match in list order, focused or not. Windows without a bus name or object path
// are skipped, as no call could be sent to them.
std::optional<WindowInfo> frontGnomeFilesWindow(const std::vector<WindowInfo>& windows) {
    for (const WindowInfo& window : windows) {
        if (window.applicationId == gnomeFilesIdentifier && window.busName && window.objectPath) return window;
    }
    return std::nullopt;
}

// Finds the window the user last worked in. With focus order w2, w1, locations w1: A and w2: B,
// and views starting with A, the answer is w1, because the views are asked before the focus order.
// The focus order decides between windows that show the same folder, and when no view matches.
std::optional<std::string> workedInWindow(const std::vector<std::string>& windowsByFocus,
                                          const FileManagerBus::WindowLocations& locations,
                                          const std::vector<FileManagerBus::View>& views) {
    // Windows without an entry in the locations are left out first, so at() below can't throw.
    std::vector<std::string> listed;
    for (const auto& window : windowsByFocus) {
        if (locations.count(window)) listed.push_back(window);
    }
    for (const auto& view : views) {
        for (const auto& window : listed) {
            const auto& tabs = locations.at(window);
            if (std::find(tabs.begin(), tabs.end(), view.folder) != tabs.end()) return window;
        }
    }
    if (listed.empty()) return std::nullopt;
    return listed.front();
}

// Equal text is enough, also for URIs that aren't file URLs. Differing texts match only if both
// parse and their standardized forms are equal, so two different remote places stay different.
bool sameLocation(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const auto first = Platform::FileURL::fromURLString(a);
    const auto second = Platform::FileURL::fromURLString(b);
    return first && second && first->standardized() == second->standardized();
}

// Looks at all tabs of all windows, not just at the window that was picked.
bool showsFolder(const FileManagerBus::WindowLocations& locations, const std::string& folderURI) {
    return std::any_of(locations.begin(), locations.end(), [&](const auto& window) {
        return std::any_of(window.second.begin(), window.second.end(),
                           [&](const std::string& uri) { return sameLocation(uri, folderURI); });
    });
}

// Dolphin gets its URIs with an escape set of their own. The callers therefore keep two spellings
// of a place: this one for Dolphin's calls, and urlString() for GNOME Files and FileManager1.
std::string dolphinURI(const Platform::FileURL& url) {
    std::string text = "file://";
    Platform::PercentCoding::appendEncoded(text, url.standardized().path(),
                                           Platform::PercentCoding::EscapeSet::pathWithDelimiters);
    return text;
}

// --- Showing a folder ---------------------------------------------------------

void FileManagerShow::showFolder(const Platform::FileURL& folder, CommandOrigin origin, QObject* context,
                                 std::function<void(bool)> done) {
    const std::string uri = folder.standardized().urlString();
    if (origin != CommandOrigin::dolphin) {
        showFolderInGnomeFiles(uri, context, std::move(done));
        return;
    }
    const std::string dolphinFolder = dolphinURI(folder);
    bus_.dolphinInstances(context, [this, uri, dolphinFolder, context,
                                    done = std::move(done)](std::vector<std::string> instances) mutable {
        // The question is passed in as a function so that pickDolphin() serves folders and items
        // alike.
        auto shows = [this, dolphinFolder, context](const std::string& instance, std::function<void(bool)> answer) {
            bus_.dolphinShowsFolder(instance, dolphinFolder, context, std::move(answer));
        };
        pickDolphin(
            std::move(instances), 0, std::move(shows), context,
            [this, uri, dolphinFolder, context, done = std::move(done)](std::optional<std::string> instance) mutable {
                if (!instance) {
                    // Dolphin has gone: the desktop's file manager shows it.
                    showFolderInGnomeFiles(uri, context, std::move(done));
                    return;
                }
                bus_.dolphinShowFolder(*instance, dolphinFolder, context,
                                       [this, uri, context, done = std::move(done)](bool taken) mutable {
                                           // A refusal goes straight to FileManager1 without
                                           // looking for a GNOME Files window, since a Dolphin was
                                           // running.
                                           if (taken) {
                                               done(true);
                                           } else {
                                               bus_.showFolders({uri}, context, std::move(done));
                                           }
                                       });
            });
    });
}

// Reuses the window found by navigating it. With no window, or when the window doesn't take the
// call, FileManager1 shows the folder instead.
void FileManagerShow::showFolderInGnomeFiles(const std::string& folder, QObject* context,
                                             std::function<void(bool)> done) {
    findWindow(context, [this, folder, context, done = std::move(done)](std::optional<Window> window) mutable {
        if (!window) {
            bus_.showFolders({folder}, context, std::move(done));
            return;
        }
        bus_.openLocation(window->busName, window->objectPath, folder, context,
                          [this, folder, context, done = std::move(done)](bool taken) mutable {
                              if (taken) {
                                  done(true);
                              } else {
                                  bus_.showFolders({folder}, context, std::move(done));
                              }
                          });
    });
}

// --- Showing items ----------------------------------------------------------------

void FileManagerShow::showItems(const std::vector<Platform::FileURL>& items, CommandOrigin origin, QObject* context,
                                std::function<void(bool)> done) {
    // The code below takes the first and last item, so an empty list has to end here.
    if (items.empty()) {
        if (context) done(false);
        return;
    }
    // The first item's parent stands for the whole list.
    const std::string folder = items.front().standardized().deletingLastPathComponent().urlString();
    std::vector<std::string> uris;
    for (const auto& item : items) uris.push_back(item.urlString());
    if (origin != CommandOrigin::dolphin) {
        showItemsInGnomeFiles(folder, uris, context, std::move(done));
        return;
    }
    std::vector<std::string> dolphinItems;
    for (const auto& item : items) dolphinItems.push_back(dolphinURI(item));
    bus_.dolphinInstances(context, [this, folder, uris, dolphinItems, context,
                                    done = std::move(done)](std::vector<std::string> instances) mutable {
        // Instances are asked about the first item alone; the one chosen is then given all of
        // them.
        auto shows = [this, item = dolphinItems.front(), context](const std::string& instance,
                                                                  std::function<void(bool)> answer) {
            bus_.dolphinShowsItem(instance, item, context, std::move(answer));
        };
        pickDolphin(std::move(instances), 0, std::move(shows), context,
                    [this, folder, uris, dolphinItems, context,
                     done = std::move(done)](std::optional<std::string> instance) mutable {
                        if (!instance) {
                            showItemsInGnomeFiles(folder, uris, context, std::move(done));
                            return;
                        }
                        // Where the instance does not take them,
                        // org.freedesktop.FileManager1 does.
                        bus_.dolphinShowItems(*instance, dolphinItems, context,
                                              [this, uris, context, done = std::move(done)](bool taken) mutable {
                                                  if (taken) {
                                                      done(true);
                                                  } else {
                                                      bus_.showItems({}, uris, context, std::move(done));
                                                  }
                                              });
                    });
    });
}

void FileManagerShow::showItemsInGnomeFiles(const std::string& folder, const std::vector<std::string>& allItems,
                                            QObject* context, std::function<void(bool)> done) {
    // GNOME Files is handed one item, the one it would select of several:
    // ShowItems with several makes it change the window's location once per
    // item, one after the other, and GNOME Files 43 then uses files it has
    // already freed (and may crash).
    const std::vector<std::string> items{allItems.back()};
    findWindow(context, [this, folder, items, context, done = std::move(done)](std::optional<Window> found) mutable {
        if (!found) {
            bus_.showItems({}, items, context, std::move(done));
            return;
        }
        const Window window = *found;
        // ShowItems goes to this GNOME Files, also when another file manager
        // owns the well-known name; it selects the items in the window that
        // shows their folder, and opens a new one only when none does.
        auto select = [this, busName = window.busName, items, context, done = std::move(done)]() mutable {
            bus_.showItems(busName, items, context, std::move(done));
        };
        bus_.windowLocations(
            window.busName, context,
            [this, window, folder, context,
             select = std::move(select)](std::optional<FileManagerBus::WindowLocations> locations) mutable {
                // The folder is already open in some window, so nothing needs to navigate. If the
                // locations couldn't be read, the window is navigated to be sure.
                if (locations && showsFolder(*locations, folder)) {
                    select();
                    return;
                }
                bus_.openLocation(window.busName, window.objectPath, folder, context,
                                  [this, window, folder, context, select = std::move(select)](bool taken) mutable {
                                      if (!taken) {
                                          // The window didn't take the location; ShowItems still
                                          // shows the item, if need be in a new window.
                                          select();
                                          return;
                                      }
                                      // The number of polls that fit into the wait: a wait ten
                                      // times as long as the poll interval gives 10.
                                      const int tries = int(locationWait / locationPoll);
                                      // The window may not have arrived yet when the call is
                                      // answered. Selecting at once could find no window with the
                                      // folder and open a second one.
                                      awaitLocation(window, folder, tries, context, std::move(select));
                                  });
            });
    });
}

// --- Finding the window -------------------------------------------------------------

void FileManagerShow::findWindow(QObject* context, std::function<void(std::optional<Window>)> done) {
    // A window list settles the question even when it holds no GNOME Files window; the extension
    // is asked only where there is no list at all.
    if (const auto windows = apps_.windowList()) {
        const auto front = frontGnomeFilesWindow(*windows);
        if (context) done(front ? std::optional(Window{*front->busName, *front->objectPath}) : std::nullopt);
        return;
    }
    // No window list (Wayland): GNOME Files' windows from our extension
    // inside it, the one the user worked in picked with its views.
    const std::string busName(gnomeFilesBusName);
    bus_.extensionWindows(busName, context, [this, busName, context, done = std::move(done)](auto byFocus) mutable {
        // No windows reported, or no extension to report them: the caller falls back to
        // FileManager1.
        if (!byFocus || byFocus->empty()) {
            done(std::nullopt);
            return;
        }
        bus_.windowLocations(
            busName, context,
            [this, busName, context, byFocus = std::move(*byFocus), done = std::move(done)](auto locations) mutable {
                if (!locations) {
                    done(std::nullopt);
                    return;
                }
                bus_.extensionViews(busName, context,
                                    [busName, byFocus = std::move(byFocus), locations = std::move(*locations),
                                     done = std::move(done)](auto views) {
                                        // Missing views are tolerated, unlike missing locations:
                                        // with an empty list, workedInWindow() goes by the focus
                                        // order.
                                        const auto window = workedInWindow(
                                            byFocus, locations, views.value_or(std::vector<FileManagerBus::View>{}));
                                        done(window ? std::optional(Window{busName, *window}) : std::nullopt);
                                    });
            });
    });
}

// Asks the instances one after the other and takes the first that says yes. With d1, d2, d3 and d2
// showing the place, d3 isn't asked; if none shows it, d1 is taken. Nothing is returned only when
// no instance runs. Start with index 0.
void FileManagerShow::pickDolphin(std::vector<std::string> instances, std::size_t index, DolphinQuestion shows,
                                  QObject* context, std::function<void(std::optional<std::string>)> done) {
    if (instances.empty()) {
        done(std::nullopt);
        return;
    }
    if (index == instances.size()) {
        done(instances.front());
        return;
    }
    const std::string instance = instances[index];
    // shows is copied into the completion, not moved, because it is the very function being called
    // here.
    shows(instance, [this, instances = std::move(instances), index, shows, instance, context,
                     done = std::move(done)](bool showing) mutable {
        if (showing) {
            done(instance);
        } else {
            pickDolphin(std::move(instances), index + 1, std::move(shows), context, std::move(done));
        }
    });
}

// Polls until the window has a tab at the folder. done gets no result, because the caller goes on
// to select in any case. With triesLeft 3 there are at most three queries with two pauses between
// them.
void FileManagerShow::awaitLocation(const Window& window, const std::string& folder, int triesLeft, QObject* context,
                                    std::function<void()> done) {
    bus_.windowLocations(
        window.busName, context,
        [this, window, folder, triesLeft, context,
         done = std::move(done)](std::optional<FileManagerBus::WindowLocations> locations) mutable {
            // Without locations this is an empty iterator, which is not touched because the next
            // test checks locations first.
            const auto found =
                locations ? locations->find(window.objectPath) : FileManagerBus::WindowLocations::iterator{};
            const bool there = locations && found != locations->end() &&
                               std::any_of(found->second.begin(), found->second.end(),
                                           [&](const std::string& uri) { return sameLocation(uri, folder); });
            // A failed query ends the wait as well; the file manager may be gone, and asking again
            // would just delay the fallback.
            if (there || triesLeft <= 1 || !locations) {
                done();
                return;
            }
            // Tied to the context, so the polling stops when that is destroyed.
            QTimer::singleShot(locationPoll, context,
                               [this, window, folder, triesLeft, context, done = std::move(done)]() mutable {
                                   awaitLocation(window, folder, triesLeft - 1, context, std::move(done));
                               });
        });
}

}  // namespace Marrowfen
