#include "Marrowfen/doubles/FakeFileManagerBus.h"

namespace Marrowfen {

void FakeFileManagerBus::showFolders(const std::vector<std::string>& uris, QObject* context,
                                     std::function<void(bool)> done) {
    shown.push_back(uris);
    if (context) done(showSucceeds);
}

void FakeFileManagerBus::windowLocations(const std::string& busName, QObject* context,
                                         std::function<void(std::optional<WindowLocations>)> done) {
    asked.push_back("windowLocations " + busName);
    if (context) done(locations);
}

void FakeFileManagerBus::extensionViews(const std::string& busName, QObject* context,
                                        std::function<void(std::optional<std::vector<View>>)> done) {
    asked.push_back("extensionViews " + busName);
    if (context) done(views);
}

void FakeFileManagerBus::startRename(const std::string& busName, const std::string& itemURI, QObject* context,
                                     std::function<void(bool)> done) {
    asked.push_back("startRename " + busName + " " + itemURI);
    if (context) done(renameStarts);
}

}  // namespace Marrowfen
