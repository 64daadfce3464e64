/*
 * Puts text or cut files on the clipboard by one of two routes, chosen afresh at each call by
 * asking the pasteboard whether it may write. If not, the request goes over the file manager bus
 * instead. Either way `context` and `done` are passed along to the route taken.
 */
#include "Marrowfen/Desktop/ClipboardWrite.h"

#include "Marrowfen/Desktop/DesktopFinderBridge.h"
#include "Marrowfen/Desktop/FileManagerBus.h"
#include "Marrowfen/Desktop/Pasteboard.h"

namespace Marrowfen {

void writeClipboardText(Pasteboard& pasteboard, FileManagerBus& fileManagers, const std::string& text, QObject* context,
                        std::function<void(bool)> done) {
    if (!pasteboard.mayWrite()) {
        return fileManagers.setClipboardText(std::string(DesktopFinderBridge::gnomeFilesBusName), text, context,
                                             std::move(done));
    }
    // The write comes first because confirmWrite is what takes `done` and reports on it.
    pasteboard.writeText(text);
    pasteboard.confirmWrite(context, std::move(done));
}

void writeClipboardCut(Pasteboard& pasteboard, FileManagerBus& fileManagers,
                       const std::vector<Platform::FileURL>& items, QObject* context, std::function<void(bool)> done) {
    if (!pasteboard.mayWrite()) {
        return fileManagers.setClipboardCut(std::string(DesktopFinderBridge::gnomeFilesBusName), items, context,
                                            std::move(done));
    }
    pasteboard.writeFileURLs(items);
    pasteboard.confirmWrite(context, std::move(done));
}

}  // namespace Marrowfen
