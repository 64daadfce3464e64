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

    bool available = true;
    bool renameStarts = true;
    bool showSucceeds = true;
    std::optional<WindowLocations> locations;
    std::optional<std::vector<View>> views;

    std::vector<std::vector<std::string>> shown;  // the URIs of each ShowFolders
    std::vector<std::string> asked;  // "windowLocations <bus>", "extensionViews <bus>", "startRename <bus> <uri>"
};

}  // namespace Marrowfen
