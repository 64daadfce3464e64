/*
 * Builds a FinderSync whose surroundings a test controls. The constructor wires it to callbacks
 * that read the fixture's own members and temporary home when called, so a test can change volumes
 * or settings after construction. Calls to open a URL land in a list that the test compares
 * afterwards.
 */
#pragma once
// A FinderSync over a temporary home folder, fixed templates and volumes,
// with a workspace that records what was opened.

#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "MarrowfenSync/FinderSync.h"
#include "TempDir.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SyncTest {

struct Opened {
    std::string url;
    bool activates = false;
    friend bool operator==(const Opened&, const Opened&) = default;
};

class RecordingWorkspace : public MarrowfenSync::Workspace {
public:
    void open(const std::string& url, bool activates) override { opened.push_back({url, activates}); }
    std::vector<Opened> opened;
};

// A folder holding the three office blanks.
inline Platform::FileURL officeFolder(const TestSupport::TempDir& dir) {
    // Every blank holds the single byte "x", so it stands for a document by name and is not a
    // readable one.
    for (const char* name : {"Blank.docx", "Blank.xlsx", "Blank.pptx"}) dir.file(std::string("office/") + name, "x");
    return dir / "office";
}

// An external drive as the volume list reports it.
inline MarrowfenKit::VolumeInfo drive(const std::string& mountPoint, const std::string& name) {
    // The values are matched by position, so swapping two flags would still compile.
    return {Platform::FileURL(mountPoint), name, false, true, true, true, false, true};
}

struct Sync {
    TestSupport::TempDir home;
    MarrowfenSync::StaticFinderSyncController controller;
    RecordingWorkspace workspace;
    std::vector<MarrowfenKit::VolumeInfo> volumes;
    int templateReads = 0;
    // Declared last so that it is destroyed first, while the controller, workspace and home still
    // exist.
    std::unique_ptr<MarrowfenSync::FinderSync> finderSync;

    explicit Sync(bool withOffice = true) {
        std::optional<Platform::FileURL> office;
        if (withOffice) office = officeFolder(home);
        MarrowfenSync::FinderSyncEnvironment environment;
        // Captures `office` by value because the local ends with the constructor; `this` ties the
        // callbacks to this object's address, so a Sync must not be moved.
        environment.builtInTemplates = [this, office] {
            ++templateReads;
            return MarrowfenKit::TemplateCatalog::builtIn(office);
        };
        environment.home = [this] { return home.url(); };
        environment.settings = [this] {
            return MarrowfenKit::ConfigFile::load(MarrowfenKit::ConfigFile::standardURL(home.url()));
        };
        environment.volumes = [this] { return volumes; };
        finderSync = std::make_unique<MarrowfenSync::FinderSync>(controller, workspace, std::move(environment));
    }

    void saveSettings(const MarrowfenKit::MarrowfenConfig& config) const {
        MarrowfenKit::ConfigFile::save(config, MarrowfenKit::ConfigFile::standardURL(home.url()));
    }

    // Writes the text as given, bypassing ConfigFile::save, so it can be malformed; the settings
    // callback loads the same path.
    void writeSettingsText(const std::string& text) const {
        auto url = MarrowfenKit::ConfigFile::standardURL(home.url());
        Platform::FileSystem::createDirectories(url.deletingLastPathComponent());
        Platform::FileSystem::createFile(url, text);
    }

    // Replaces the whole selection: "/a" and "/b" followed by "/c" leaves just "/c".
    void select(std::vector<std::string> paths) {
        std::vector<Platform::FileURL> urls;
        for (auto& p : paths) urls.emplace_back(std::move(p));
        controller.selection = std::move(urls);
    }
};

}  // namespace SyncTest
