#pragma once
// What the file manager gives the extension, and how the extension hands a
// command on: the two seams between the extension and its host.

#include "Platform/FileURL.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace MarrowfenSync {

// The file manager's side of the extension: the folders it watches for the
// extension, the folder a menu was opened on, the selected items and the
// state of the Option key.
class FinderSyncController {
public:
    virtual ~FinderSyncController() = default;

    // The folders (and everything below them) for which the file manager
    // consults the extension.
    virtual void setDirectoryURLs(std::set<Platform::FileURL> urls) = 0;
    // The folder the menu was opened on, if the file manager named one.
    virtual std::optional<Platform::FileURL> targetedURL() const = 0;
    // The selected items, in the file manager's order; nullopt when it gave
    // no list (which counts as no selection).
    virtual std::optional<std::vector<Platform::FileURL>> selectedItemURLs() const = 0;
    // Whether the Option key is held right now.
    virtual bool optionKeyHeld() const = 0;
};

// Opens a command URL: hands it to the application, which is brought to the
// front when `activates` is set. Fire and forget: nothing comes back.
class Workspace {
public:
    virtual ~Workspace() = default;
    virtual void open(const std::string& url, bool activates) = 0;
};

// A controller whose answers are plain fields, set by whoever plays the file
// manager.
class StaticFinderSyncController : public FinderSyncController {
public:
    std::set<Platform::FileURL> directoryURLs;
    std::optional<Platform::FileURL> target;
    std::optional<std::vector<Platform::FileURL>> selection;
    bool optionKey = false;

    void setDirectoryURLs(std::set<Platform::FileURL> urls) override { directoryURLs = std::move(urls); }
    std::optional<Platform::FileURL> targetedURL() const override { return target; }
    std::optional<std::vector<Platform::FileURL>> selectedItemURLs() const override { return selection; }
    bool optionKeyHeld() const override { return optionKey; }
};

}  // namespace MarrowfenSync
