#pragma once
// The keyboard event tap: turns Command-X, Command-V, Command-L, Command-C
// and Escape pressed in the file manager into keyboard cut and paste of files
// and the go-to-path shortcut, and serves the context menu's Cut. It owns
// the one CutPasteMachine; every change of it ends in sync(), which mirrors
// the pending cut into the model and the cut display and runs the
// pasteboard watch. UI thread only.

#include "MarrowfenKit/CutPasteMachine.h"
#include "Platform/FileURL.h"

#include <memory>
#include <vector>

namespace Marrowfen {

struct Layers;
struct PanelServices;
struct KeyEvent;  // one key event seen by the tap (KeyEvent.h)
class AppModel;

class KeyTap {
public:
    // A tap over these layers that mirrors into `model` and the panels. Its
    // model can then reach it (AppModel::keyTap()).
    KeyTap(Layers& layers, AppModel& model, PanelServices& panels);
    ~KeyTap();
    KeyTap(const KeyTap&) = delete;
    KeyTap& operator=(const KeyTap&) = delete;

    // The application's tap, over the real layers, AppModel::shared() and
    // the real panels; made on first use.
    static KeyTap& shared();

    // The decision machine: pending cut and awaiting-copy flag. Whoever
    // changes it from outside calls sync() afterwards.
    MarrowfenKit::CutPasteMachine machine;

    // Installs the tap; true when it runs (at once when it already does).
    bool start();
    // Removes the tap, drops the pending cut, sync().
    void stop();
    // The context menu's Cut: the URLs onto the pasteboard, then pending.
    void cut(const std::vector<Platform::FileURL>& urls);
    // Mirrors the machine into the model and the cut display; starts or
    // stops the pasteboard watch.
    void sync();
    // One key event; true swallows it.
    bool handle(const KeyEvent& event);

private:
    class Private;
    std::unique_ptr<Private> d_;
};

}  // namespace Marrowfen
