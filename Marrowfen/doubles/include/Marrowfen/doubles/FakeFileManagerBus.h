#pragma once
// The file managers' bus for tests: scripted answers.

#include "Marrowfen/Desktop/FileManagerBus.h"

namespace Marrowfen {

// Scripted answers at once (nothing when the field is nothing); logs calls.
class FakeFileManagerBus final : public FileManagerBus {
public:
    bool isAvailable() const override { return available; }
    void showFolders(const std::vector<std::string>& uris, QObject* context, std::function<void(bool)> done) override;
    void windowLocations(const std::string& busName, QObject* context,
                         std::function<void(std::optional<WindowLocations>)> done) override;
    void extensionViews(const std::string& busName, QObject* context,
                        std::function<void(std::optional<std::vector<View>>)> done) override;
    void startRename(const std::string& busName, const std::string& itemURI, QObject* context,
                     std::function<void(bool)> done) override;
    void endCut(const std::string& busName, const std::vector<std::string>& itemURIs, QObject* context,
                std::function<void(bool)> done) override;
    void showItems(const std::string& busName, const std::vector<std::string>& uris, QObject* context,
                   std::function<void(bool)> done) override;
    // A window `locations` lists goes there at once (unless showSucceeds is
    // false): `locations` lists it there afterwards.
    void openLocation(const std::string& busName, const std::string& windowPath, const std::string& uri,
                      QObject* context, std::function<void(bool)> done) override;
    void dolphinInstances(QObject* context, std::function<void(std::vector<std::string>)> done) override;
    void dolphinShowsItem(const std::string& busName, const std::string& uri, QObject* context,
                          std::function<void(bool)> done) override;
    void dolphinShowItems(const std::string& busName, const std::vector<std::string>& uris, QObject* context,
                          std::function<void(bool)> done) override;
    // Answer clipboardWritten.
    void setClipboardText(const std::string& busName, const std::string& text, QObject* context,
                          std::function<void(bool)> done) override;
    void setClipboardCut(const std::string& busName, const std::vector<Platform::FileURL>& items, QObject* context,
                         std::function<void(bool)> done) override;

    bool available = true;
    bool renameStarts = true;
    bool cutEnds = true;
    bool showSucceeds = true;
    bool clipboardWritten = true;
    std::optional<WindowLocations> locations;
    std::optional<std::vector<View>> views;

    std::vector<std::string> dolphins;         // the running Dolphin instances' bus names
    std::vector<std::string> dolphinsShowing;  // those whose views show the asked item's folder

    std::vector<std::vector<std::string>> shown;  // the URIs of each ShowFolders
    std::vector<std::string> asked;  // "windowLocations <bus>", "extensionViews <bus>", "startRename <bus> <uri>"
    // The other calls, each as its words: "showItems <bus or -> <uri>…",
    // "openLocation <bus> <window> <uri>", "dolphinShowItems <bus> <uri>…",
    // "setClipboardText <bus> <text>", "setClipboardCut <bus> <path>…",
    // "endCut <bus> <uri>…".
    std::vector<std::string> calls;
};

}  // namespace Marrowfen
