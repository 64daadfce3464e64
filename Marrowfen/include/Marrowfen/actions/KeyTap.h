#pragma once
// The keyboard event tap: turns Command-X, Command-V, Command-L, Command-C
// and Escape pressed in the file manager into keyboard cut and paste of files
// and the go-to-path shortcut, and serves the context menu's Cut. It owns
// the one CutPasteMachine; every change of it ends in sync(), which
// publishes the pending cut into the model's mirror (AppModel::cut, which the
// menus and the tray label observe) and the cut display and runs the
// pasteboard watch. UI thread only.
//
// The tap follows the model's Accessibility trust: whenever it turns on
// (the launch's first reading or the permission poll), the tap tries to
// start and stores the outcome in the model's `tapRunning`. The model never
// reaches the tap.
//
// The tap only gathers facts and carries out the machine's decisions:
//   - handle() rejects cheaply (event type, the application's own marker,
//     the key, the frontmost application, the two settings, no cut to end)
//     before it asks whether a name is being edited;
//   - Command-X posts the file manager's Copy, then looks at the pasteboard
//     every 50 ms, at most 20 times, and records the copied file URLs as the
//     pending cut once its change count moved. A wait whose cut was
//     cancelled meanwhile (Escape, Cancel Cut, stop(), a context-menu Cut)
//     or that a newer Command-X replaced records nothing;
//   - Command-V with the pasteboard unchanged since the cut posts Move Item
//     Here; a cut with a vanished item is dropped first;
//   - while a cut is pending, a 0.5 s watch drops it when the pasteboard
//     changes;
//   - Command-L opens the go-to panel from a posted UI-thread task.
// The tap keeps no keys and logs none.
//
// The file managers' own cut (Ctrl+X in GNOME Files or Dolphin) marks the
// items on the clipboard as a cut; from its construction on, the tap
// records such a cut made by another program as the pending cut, exactly as
// it records the items of its own posted Copy, and any other change of the
// clipboard by another program ends a pending cut at once. This is the key
// tap's whole work on a desktop without a session-wide key tap: Paste Cut
// Items Here then moves the file manager's cut. Where this program sees the
// clipboard only with the focus (Wayland), our extension inside GNOME Files
// reports GNOME Files' cut and its end instead (fileManagerCut). The
// context menu's Cut writes the same marks, and the tap's own writes are not
// seen as another program's, so that cut is recorded once.
//
// Such a cut ends once. When Paste Cut Items Here takes it (takeForPaste),
// the clipboard content it came from is used up: shown again (a Wayland
// client is handed the clipboard anew whenever it gets the focus) or
// reported again, it is no cut, until the clipboard is seen holding anything
// else, this program writes it, or our extension reports that GNOME Files
// cut anew after its cut ended; and our extension inside GNOME Files
// empties GNOME Files' clipboard while it still holds exactly that cut, as
// GNOME Files does after pasting its own cut. And a reported cut that
// arrives while this program's own write is the newest content it knows of
// replaced that write: the news that the write left the clipboard, which
// may come after the report, does not end that cut.

#include "MarrowfenKit/CutPasteMachine.h"
#include "Platform/FileURL.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace Marrowfen {

struct Layers;
struct PanelServices;
struct KeyEvent;  // one key event seen by the tap (KeyEvent.h)
class AppModel;
class KeySource;

class KeyTap {
public:
    // The notice shown after the file manager's own move was posted: "Moved
    // with the file manager's own Paste (Ctrl+Z in the file manager puts
    // them back)."
    static std::string movedNotice();

    // A tap over these layers that mirrors into `model` and the panels and
    // follows the model's trust. Keys come from `keys`; without it, from this
    // system's key source.
    KeyTap(Layers& layers, AppModel& model, PanelServices& panels);
    KeyTap(Layers& layers, AppModel& model, PanelServices& panels, KeySource& keys);
    ~KeyTap();
    KeyTap(const KeyTap&) = delete;
    KeyTap& operator=(const KeyTap&) = delete;

    // The decision machine: pending cut and awaiting-copy flag. Whoever
    // changes it from outside calls sync() afterwards.
    MarrowfenKit::CutPasteMachine machine;

    // Installs the tap; true when it runs (at once when it already does).
    // False without Accessibility trust (the key source is not asked) or
    // when the key source gives no tap.
    bool start();
    // Removes the tap, drops the pending cut, sync().
    void stop();
    // The context menu's Cut: the URLs onto the clipboard, through the
    // client that may write it (ClipboardWrite.h), and pending at once, so
    // that Paste Cut Items Here moves them whatever the clipboard did.
    // `written` says, on the UI thread while `context` lives, whether the
    // clipboard took them.
    void cut(const std::vector<Platform::FileURL>& urls, QObject* context = nullptr,
             std::function<void(bool)> written = {});
    // Cancel Cut (the menu's item, the cut display's button): the machine
    // emptied, then sync().
    void cancelCut();
    // Paste Cut Items Here: the pending cut taken out of the machine (as
    // CutPasteMachine::takeForMove), then sync(). The content of a cut that
    // another program put on the clipboard is used up, and GNOME Files is
    // asked to empty its cut (above).
    std::optional<MarrowfenKit::PendingCut> takeForPaste();
    // The file manager reported its own cut (our extension inside GNOME
    // Files, where the clipboard cannot be watched from here): its items
    // become the pending cut, as a cut seen on the clipboard does; an empty
    // list (the cut ended) ends a pending cut.
    void fileManagerCut(const std::vector<Platform::FileURL>& items);
    // Mirrors the machine into the model and the cut display; starts or
    // stops the pasteboard watch.
    void sync();
    // One key event; true swallows it.
    bool handle(const KeyEvent& event);

    // Whether the tap is installed, the pasteboard watch runs, and a copy
    // wait is still looking at the pasteboard.
    bool isInstalled() const;
    bool isWatching() const;
    bool isWaitingForCopy() const;

private:
    void attach();

    class Private;
    std::unique_ptr<Private> d_;
};

}  // namespace Marrowfen
