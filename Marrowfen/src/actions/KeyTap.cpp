#include "Marrowfen/actions/KeyTap.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/ClipboardWrite.h"
#include "Marrowfen/Desktop/DesktopFinderBridge.h"
#include "Marrowfen/Desktop/KeySource.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/KeyEvent.h"
#include "Marrowfen/model/PanelServices.h"
#include "MarrowfenKit/DesktopWords.h"
#include "Platform/FileSystem.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace Marrowfen {

using MarrowfenKit::TapContext;
using MarrowfenKit::TapDecision;
using MarrowfenKit::TapKey;

namespace {

// The copy wait: one look at the pasteboard every 50 ms, at most 20.
constexpr Duration copyLookInterval{50};
constexpr int copyLookLimit = 20;
// The pasteboard watch while a cut is pending.
constexpr Duration watchInterval{500};

}  // namespace

class KeyTap::Private {
public:
    Private(Layers& layers, AppModel& model, PanelServices& panels, std::unique_ptr<KeySource> ownKeys, KeySource& keys)
        : layers(layers),
          model(model),
          panels(panels),
          ownKeys(std::move(ownKeys)),
          keys(keys),
          context(std::make_unique<QObject>()) {}

    Layers& layers;
    AppModel& model;
    PanelServices& panels;
    std::unique_ptr<KeySource> ownKeys;  // this system's source, when none was given
    KeySource& keys;
    bool installed = false;
    ScheduledTask watch;               // the pasteboard watch, while a cut is pending
    ScheduledTask copyWait;            // the next look of the newest copy wait
    std::unique_ptr<QObject> context;  // posted tasks run only while the tap lives
    Subscription outsideChanges;       // the file managers' own cuts
    Subscription ownWrites;            // this program's writes
    Subscription trustWatch;           // starts the tap when trust turns on

    // The clipboard as far as the file managers' cuts go: the items of a
    // file manager's cut that Paste Here used up, while the clipboard may
    // still show them (also once the file manager's own cut ended: a
    // compositor may keep a copy of a clipboard whose owner emptied it),
    // and whether our extension reported since that GNOME Files' cut ended,
    // so that a report of those items again is GNOME Files cutting anew;
    // whether the newest content known here is this program's own write;
    // and whether the pending cut was reported while it was, so that the
    // cut replaced the write.
    struct UsedUp {
        std::vector<Platform::FileURL> items;
        bool endReported = false;
    };
    std::optional<UsedUp> usedUp;
    bool ownWriteNewest = false;
    bool reportedOverOwnWrite = false;

    // Another program changed the pasteboard: a cut the file manager marked
    // there becomes the pending cut, as a Copy the tap waited for does; any
    // other change ends a pending cut at once. A used-up cut shown again is
    // no change, and the news that our own write left the clipboard does not
    // end the reported cut that replaced it.
    void pasteboardChangedElsewhere(KeyTap& tap);

    // After the posted Copy: looks at the pasteboard every 50 ms until its
    // change count moves from `countBeforeCopy`, at most 20 times, then
    // hands the copied file URLs (none when it never moved) to the machine.
    void startCopyWait(KeyTap& tap, std::int64_t countBeforeCopy);
    void lookForCopy(KeyTap& tap, std::int64_t countBeforeCopy, int look);
};

std::string KeyTap::movedNotice() {
    return MarrowfenKit::DesktopWords::desktopText(
        "Moved with {fileManager}'s own Paste ({undoKey} in {fileManager} puts them back).");
}

KeyTap::KeyTap(Layers& layers, AppModel& model, PanelServices& panels) {
    auto own = std::make_unique<SystemKeySource>();
    KeySource& keys = *own;
    d_ = std::make_unique<Private>(layers, model, panels, std::move(own), keys);
    attach();
}

KeyTap::KeyTap(Layers& layers, AppModel& model, PanelServices& panels, KeySource& keys)
    : d_(std::make_unique<Private>(layers, model, panels, nullptr, keys)) {
    attach();
}

void KeyTap::attach() {
    d_->trustWatch = d_->model.trusted.observe([this](bool trusted) {
        if (trusted) d_->model.tapRunning.set(start());
    });
    d_->outsideChanges =
        d_->layers.pasteboard.outsideChanges.observe([this](const auto&) { d_->pasteboardChangedElsewhere(*this); });
    d_->ownWrites = d_->layers.pasteboard.ownWrites.observe([this](const auto&) {
        d_->ownWriteNewest = true;
        d_->usedUp.reset();
        d_->reportedOverOwnWrite = false;
    });
}

void KeyTap::Private::pasteboardChangedElsewhere(KeyTap& tap) {
    const std::int64_t count = layers.pasteboard.changeCount();
    std::vector<Platform::FileURL> items = layers.pasteboard.markedCut();
    const bool replacedOwnWrite = std::exchange(reportedOverOwnWrite, false);
    ownWriteNewest = false;
    if (items.empty() && replacedOwnWrite && tap.machine.pending()) {
        // Our write left the clipboard for the reported cut: it stays, under
        // the count it now has.
        tap.machine.copied(tap.machine.pending()->items(), count);
        tap.sync();
        return;
    }
    if (!items.empty() && usedUp && items == usedUp->items) return;
    usedUp.reset();
    if (!items.empty()) {
        tap.machine.copied(std::move(items), count);
    } else if (!tap.machine.pasteboardChanged(count)) {
        return;
    }
    tap.sync();
}

KeyTap::~KeyTap() {
    if (d_->installed) d_->keys.remove();
}

bool KeyTap::start() {
    if (d_->installed) return true;
    if (!d_->layers.accessibility.isTrusted()) return false;
    if (!d_->keys.install([this](const KeyEvent& event) { return handle(event); })) return false;
    d_->installed = true;
    return true;
}

void KeyTap::stop() {
    if (d_->installed) d_->keys.remove();
    d_->installed = false;
    machine = MarrowfenKit::CutPasteMachine();
    sync();
}

void KeyTap::cut(const std::vector<Platform::FileURL>& urls, QObject* context, std::function<void(bool)> written) {
    Pasteboard& pasteboard = d_->layers.pasteboard;
    if (!written) written = [](bool) {};
    writeClipboardCut(pasteboard, d_->layers.fileManagers, urls, context, std::move(written));
    machine.cutFromMenu(urls, pasteboard.changeCount());
    sync();
}

void KeyTap::fileManagerCut(const std::vector<Platform::FileURL>& items) {
    if (!items.empty()) {
        // Reported again (the extension sends its cut ahead of a paste
        // chosen in its menu) after Paste Here used it up: no cut.
        if (d_->usedUp && !d_->usedUp->endReported && items == d_->usedUp->items) return;
        d_->usedUp.reset();
        d_->reportedOverOwnWrite = d_->ownWriteNewest;
        machine.copied(items, d_->layers.pasteboard.changeCount());
    } else {
        if (d_->usedUp) d_->usedUp->endReported = true;
        // Our own write came after the file manager's cut it ended: a cut
        // made by that write stays.
        const bool endsPending = !d_->ownWriteNewest || d_->reportedOverOwnWrite;
        d_->reportedOverOwnWrite = false;
        if (!machine.pending() || !endsPending) return;
        machine.cancel();
    }
    sync();
}

std::optional<MarrowfenKit::PendingCut> KeyTap::takeForPaste() {
    // The clipboard holds another program's content, not our own write.
    const bool othersContent = !d_->ownWriteNewest || d_->reportedOverOwnWrite;
    d_->reportedOverOwnWrite = false;
    std::optional<MarrowfenKit::PendingCut> taken = machine.takeForMove();
    sync();
    if (taken && othersContent) {
        d_->usedUp = Private::UsedUp{taken->items()};
        std::vector<std::string> uris;
        uris.reserve(taken->items().size());
        for (const auto& item : taken->items()) uris.push_back(item.urlString());
        // Where GNOME Files does not hold that cut, nothing changes.
        d_->layers.fileManagers.endCut(std::string(DesktopFinderBridge::gnomeFilesBusName), uris, d_->context.get(),
                                       [](bool) {});
    }
    return taken;
}

void KeyTap::cancelCut() {
    machine = MarrowfenKit::CutPasteMachine();
    sync();
}

void KeyTap::sync() {
    const auto& pending = machine.pending();
    d_->model.cut.set(pending);
    d_->panels.cutHUD.update(pending, d_->model.config.get().showCutHUD);
    // No copy awaited any more (recorded, or cancelled by Escape, Cancel
    // Cut, stop() or a context-menu Cut): a wait still looking ends
    // without recording anything.
    if (!machine.awaitingCopy()) d_->copyWait.cancel();
    if (pending && !d_->watch.isPending()) {
        d_->watch = d_->layers.scheduler.every(watchInterval, [this] {
            // A reported cut that replaced our write waits for the news of
            // that write's end, which decides.
            if (d_->reportedOverOwnWrite) return;
            if (machine.pasteboardChanged(d_->layers.pasteboard.changeCount())) sync();
        });
    } else if (!pending && d_->watch.isPending()) {
        d_->watch = ScheduledTask();
    }
}

bool KeyTap::handle(const KeyEvent& event) {
    if (event.type == KeyEventType::tapDisabledByTimeout || event.type == KeyEventType::tapDisabledByUserInput) {
        if (d_->installed) d_->keys.reenable();
        return false;
    }
    if (event.type != KeyEventType::keyDown) return false;
    // The application's own keystrokes.
    if (event.sourceUserData == syntheticEventMarker) return false;

    const TapKey key =
        TapKey::from(event.keyCode, (event.flags & KeyFlags::command) != 0, (event.flags & KeyFlags::shift) != 0,
                     (event.flags & KeyFlags::option) != 0, (event.flags & KeyFlags::control) != 0);
    if (key == TapKey::other) return false;

    const std::optional<RunningApp> front = d_->layers.runningApps.frontmost();
    if (!front || !isFileManagerIdentifier(front->bundleIdentifier)) return false;

    const MarrowfenKit::MarrowfenConfig& config = d_->model.config.get();
    const bool cutPaste = config.cutPaste;
    const bool goToShortcut = config.goToShortcut;

    // Nothing to end and nothing to move: neither the file manager nor the
    // machine needs asking. While a copy is awaited, Escape must reach the
    // machine to cancel it.
    if (!machine.pending() && !machine.awaitingCopy() &&
        (key == TapKey::copy || key == TapKey::paste || key == TapKey::escape)) {
        return false;
    }
    if ((key == TapKey::cut && !cutPaste) || (key == TapKey::goTo && !goToShortcut)) return false;

    const pid_t finderPID = front->pid;
    const bool editing = d_->layers.finder.isFinderEditingText(finderPID);
    const std::int64_t count = d_->layers.pasteboard.changeCount();

    // A held Command-X or Command-L makes one Copy or one panel; a held key
    // inside a name being edited goes to the file manager.
    if (event.autoRepeat) return (key == TapKey::cut || key == TapKey::goTo) && !editing;

    if (key == TapKey::paste) {
        machine.dropIfMissing([](const Platform::FileURL& url) { return Platform::FileSystem::exists(url); });
    }

    const TapDecision decision = machine.decide(key, TapContext{.finderFrontmost = true,
                                                                .editingText = editing,
                                                                .changeCount = count,
                                                                .cutEnabled = cutPaste,
                                                                .goToEnabled = goToShortcut});
    sync();

    switch (decision) {
    case TapDecision::pass:
        return false;
    case TapDecision::copyAsCut: {
        const std::int64_t before = d_->layers.pasteboard.changeCount();
        d_->layers.finder.postKey(finderCopyKeystroke, finderPID);
        d_->startCopyWait(*this, before);
        return true;
    }
    case TapDecision::moveHere:
        if (d_->layers.finder.postKey(finderMoveItemHereKeystroke, finderPID))
            d_->model.notice(movedNotice(), NoticeKind::success);
        return true;
    case TapDecision::openGoTo:
        // From a task, so the tap returns at once.
        QMetaObject::invokeMethod(
            d_->context.get(), [this] { d_->panels.goTo.show(std::nullopt); }, Qt::QueuedConnection);
        return true;
    }
    return false;
}

void KeyTap::Private::startCopyWait(KeyTap& tap, std::int64_t countBeforeCopy) {
    // Replacing the handle ends an older wait: only the newest one records.
    copyWait = layers.scheduler.after(copyLookInterval,
                                      [this, &tap, countBeforeCopy] { lookForCopy(tap, countBeforeCopy, 1); });
}

void KeyTap::Private::lookForCopy(KeyTap& tap, std::int64_t countBeforeCopy, int look) {
    // The cut was cancelled meanwhile: nothing to record.
    if (!tap.machine.awaitingCopy()) return;
    const std::int64_t count = layers.pasteboard.changeCount();
    if (count == countBeforeCopy && look < copyLookLimit) {
        copyWait = layers.scheduler.after(
            copyLookInterval, [this, &tap, countBeforeCopy, look] { lookForCopy(tap, countBeforeCopy, look + 1); });
        return;
    }
    std::vector<Platform::FileURL> items;
    if (count != countBeforeCopy) items = layers.pasteboard.fileURLs();
    tap.machine.copied(std::move(items), count);
    tap.sync();
}

bool KeyTap::isInstalled() const {
    return d_->installed;
}

bool KeyTap::isWatching() const {
    return d_->watch.isPending();
}

bool KeyTap::isWaitingForCopy() const {
    return d_->copyWait.isPending();
}

}  // namespace Marrowfen
