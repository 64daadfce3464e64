/*
 * Empties the clipboard only if it holds the same contents before and after an asynchronous read
 * of their text, and that text is a cut of the given items.
 */
#include "CutEnd.h"

#include "MarrowfenSync/CutWatch.h"
#include "Platform/FileURL.h"

namespace MarrowfenNautilus {

void endCut(const OwnClipboard& clipboard, const std::vector<std::string>& itemURIs, std::function<void(bool)> done) {
    std::vector<Platform::FileURL> items;
    for (const std::string& uri : itemURIs) {
        auto item = Platform::FileURL::fromURLString(uri);
        if (!item) {
            // One URI that does not parse refuses the whole call, before the clipboard is touched.
            done(false);
            return;
        }
        items.push_back(std::move(*item));
    }
    GObject* contents = clipboard.contents();
    if (!contents || items.empty()) {
        done(false);
        return;
    }
    // Held while its text is read, so the same pointer afterwards means the
    // same contents.
    g_object_ref(contents);
    // The answer may come after this function returned, so the callback owns its own copies of
    // everything it uses.
    clipboard.readMarked(contents, [clipboard, contents, items = std::move(items),
                                    done = std::move(done)](std::optional<std::string_view> text) {
        const bool ends = clipboard.contents() == contents && text && MarrowfenSync::isCutOf(*text, items);
        g_object_unref(contents);
        if (ends) clipboard.empty();
        done(ends);
    });
}

}  // namespace MarrowfenNautilus
