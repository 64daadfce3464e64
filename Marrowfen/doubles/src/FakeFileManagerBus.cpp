/*
 * Answers file-manager requests from preset fields, inside the call itself, and logs them as lines
 * of text a test can compare. Window and view queries and rename requests go to `asked`, folders
 * to show go to `shown`, and the other logged requests go to `calls`; the two Dolphin queries
 * leave no entry. A null context drops the answer, but the logging happens all the same.
 * openLocation() also changes state: it rewrites the preset window locations that
 * windowLocations() answers with.
 */
#include "Marrowfen/doubles/FakeFileManagerBus.h"

#include <algorithm>

namespace Marrowfen {

void FakeFileManagerBus::showFolders(const std::vector<std::string>& uris, QObject* context,
                                     std::function<void(bool)> done) {
    shown.push_back(uris);
    if (context) done(showSucceeds);
}

void FakeFileManagerBus::windowLocations(const std::string& busName, QObject* context,
                                         std::function<void(std::optional<WindowLocations>)> done) {
    asked.push_back("windowLocations " + busName);
    // The answer comes before this call returns, so a caller must have its own state ready before
    // it asks.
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

namespace {

// Joins with single spaces: "endCut x" and {"a", "b"} give "endCut x a b", and an empty list gives
// `first` alone. Nothing is quoted, so a space inside a word looks like a separator in the log.
std::string words(std::string first, const std::vector<std::string>& rest) {
    for (const auto& word : rest) first += " " + word;
    return first;
}

}  // namespace

void FakeFileManagerBus::showItems(const std::string& busName, const std::vector<std::string>& uris, QObject* context,
                                   std::function<void(bool)> done) {
    // An empty bus name is logged as "-", so the first word after the method is never mistaken for
    // a URI.
    calls.push_back(words("showItems " + (busName.empty() ? std::string("-") : busName), uris));
    if (context) done(showSucceeds);
}

void FakeFileManagerBus::endCut(const std::string& busName, const std::vector<std::string>& itemURIs, QObject* context,
                                std::function<void(bool)> done) {
    calls.push_back(words("endCut " + busName, itemURIs));
    if (context) done(cutEnds);
}

void FakeFileManagerBus::openLocation(const std::string& busName, const std::string& windowPath, const std::string& uri,
                                      QObject* context, std::function<void(bool)> done) {
    calls.push_back(words("openLocation", {busName, windowPath, uri}));
    // A window that is not listed is refused here; without the count() test the assignment below
    // would add it.
    const bool taken = showSucceeds && locations && locations->count(windowPath);
    // The new location replaces whatever the window had: two tabs {a, b} become {uri}. This
    // happens even when a null context drops the answer.
    if (taken) (*locations)[windowPath] = {uri};
    if (context) done(taken);
}

void FakeFileManagerBus::dolphinInstances(QObject* context, std::function<void(std::vector<std::string>)> done) {
    if (context) done(dolphins);
}

void FakeFileManagerBus::dolphinShowsItem(const std::string& busName, const std::string&, QObject* context,
                                          std::function<void(bool)> done) {
    // The item asked about is ignored: a bus name in `dolphinsShowing` answers yes for any item.
    const bool showing = std::find(dolphinsShowing.begin(), dolphinsShowing.end(), busName) != dolphinsShowing.end();
    if (context) done(showing);
}

void FakeFileManagerBus::dolphinShowItems(const std::string& busName, const std::vector<std::string>& uris,
                                          QObject* context, std::function<void(bool)> done) {
    calls.push_back(words("dolphinShowItems " + busName, uris));
    if (context) done(showSucceeds);
}

void FakeFileManagerBus::setClipboardText(const std::string& busName, const std::string& text, QObject* context,
                                          std::function<void(bool)> done) {
    calls.push_back(words("setClipboardText " + busName, {text}));
    // The same preset answers for both clipboard writes, text and cut.
    if (context) done(clipboardWritten);
}

void FakeFileManagerBus::setClipboardCut(const std::string& busName, const std::vector<Platform::FileURL>& items,
                                         QObject* context, std::function<void(bool)> done) {
    std::vector<std::string> paths;
    // The log gets path() of the items, while showItems and endCut log the URI strings they were
    // given.
    for (const auto& item : items) paths.push_back(item.path());
    calls.push_back(words("setClipboardCut " + busName, paths));
    if (context) done(clipboardWritten);
}

}  // namespace Marrowfen
