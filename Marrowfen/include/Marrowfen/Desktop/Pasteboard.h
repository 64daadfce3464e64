#pragma once
// The general pasteboard (the desktop's clipboard): plain text, file URLs,
// and a change count.
//
// File URLs travel as "text/uri-list", one "file://" URL per line made and
// read with FileURL's URL text, so names are carried as bytes (a name that is
// not UTF-8 survives). changeCount() rises by exactly one for every write
// made through this object and by at least one for every change made by
// anyone else; a pending cut compares it to see whether the pasteboard
// changed since. `outsideChanges` tells its observers of every change made
// by anyone else, so a cut the file manager marks on the clipboard is seen
// as it happens, and `ownWrites` of every write made through this object.
//
// A write returns before the desktop has answered it: on Wayland only the
// client with the keyboard focus may set the clipboard (mutter cancels the
// offer of any other), and a request whose input serial is not newer than
// the clipboard's is dropped without a word (mutter and weston). mayWrite()
// says whether this application may write now; confirmWrite() says whether
// the latest write really holds the clipboard.

#include "Marrowfen/base/Observable.h"
#include "Platform/FileURL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QClipboard;
class QObject;

namespace Marrowfen {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual std::int64_t changeCount() const = 0;
    // Replaces the contents with `text` (UTF-8 expected; other bytes are
    // stored as they are).
    virtual void writeText(const std::string& text) = 0;
    // The plain text on the pasteboard, if any.
    virtual std::optional<std::string> text() const = 0;
    // Replaces the contents with these file URLs, in order, marked as a cut
    // for the desktop's file managers ("x-special/gnome-copied-files"
    // "cut", "application/x-kde-cutselection" "1"), so that their own paste
    // moves the items: the one writer of file URLs is the context menu's Cut.
    virtual void writeFileURLs(const std::vector<Platform::FileURL>& urls) = 0;
    // The file URLs on the pasteboard, in order; empty when it holds none
    // (lines that are not file URLs are skipped).
    virtual std::vector<Platform::FileURL> fileURLs() const = 0;
    // The file URLs of a cut marked on the pasteboard the way the desktop's
    // file managers mark one (fileManagerCut below); empty when it holds no
    // such cut.
    virtual std::vector<Platform::FileURL> markedCut() const = 0;

    // Whether this application may set the clipboard now. Default: yes.
    virtual bool mayWrite() const { return true; }
    // Whether the clipboard holds what the latest write through this object
    // put there, once the desktop has answered that write: `done` gets the
    // answer on the UI thread, maybe before this returns, while `context`
    // lives. A refused write, a newer write, a change by another program or
    // no answer in time is no. Default: no (a pasteboard that cannot tell
    // never reports a write as taken).
    virtual void confirmWrite(QObject* context, std::function<void(bool)> done);

    // Counts the changes made by anyone else; each one notifies, on the UI
    // thread, once the change is known.
    Observable<std::uint64_t> outsideChanges{0};
    // Counts the writes made through this object; each one notifies once
    // the new contents are in place.
    Observable<std::uint64_t> ownWrites{0};
};

// "text/uri-list" bytes for these URLs (CRLF after each line), and back.
std::string uriListFromFileURLs(const std::vector<Platform::FileURL>& urls);
std::vector<Platform::FileURL> fileURLsFromUriList(const std::string& uriList);
// The items of a cut as the file managers mark it, from the clipboard's
// "x-special/gnome-copied-files" text (GNOME Files: "cut", then one URL per
// line), "application/x-kde-cutselection" ("1" marks Dolphin's cut) and
// "text/uri-list" (the items then); nothing when the clipboard holds no cut
// (a copy, no marker, or no file URL in it). GNOME's first line decides
// when it is there.
std::optional<std::vector<Platform::FileURL>> fileManagerCut(const std::optional<std::string>& gnomeCopiedFiles,
                                                             const std::optional<std::string>& kdeCutSelection,
                                                             const std::optional<std::string>& uriList);

// QClipboard's clipboard mode. Changes seen through QClipboard::dataChanged
// that this object did not write count as outside changes. Use on the UI
// thread.
//
// On Wayland it may write while one of the application's windows has the
// focus; a write is taken once the compositor has answered it with the new
// selection while this object still owns it (the protocol sends it to the
// focused client), refused when the compositor cancels it or another
// selection comes, and not taken when no answer comes within
// waylandAnswerLimitMs. Elsewhere (X11) it may always write, and a write is
// taken when the clipboard gives back what was written.
class SystemPasteboard final : public Pasteboard {
public:
    SystemPasteboard();
    ~SystemPasteboard() override;

    std::int64_t changeCount() const override;
    void writeText(const std::string& text) override;
    std::optional<std::string> text() const override;
    void writeFileURLs(const std::vector<Platform::FileURL>& urls) override;
    std::vector<Platform::FileURL> fileURLs() const override;
    std::vector<Platform::FileURL> markedCut() const override;
    bool mayWrite() const override;
    void confirmWrite(QObject* context, std::function<void(bool)> done) override;

    static constexpr int waylandAnswerLimitMs = 2000;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace Marrowfen
