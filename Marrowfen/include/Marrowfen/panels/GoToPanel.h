#pragma once
// The go-to panel: a small floating address bar over the file manager. The
// user types or pastes a path, completes it, and is taken there.
//
// show() fills the state from the given folder (or asks the file manager
// for its front folder, the home folder without one), places the panel
// over the file manager's front window, activates the application and gives
// the panel the keyboard. go() takes the typed item to the file manager:
// a file is revealed, a folder shown; a missing item sets the error line
// and beeps. The item is looked at on the reading executor, so a hung mount
// never stops the panel: until the answer comes the panel stays as it is,
// and an answer that comes after the text changed or the panel closed is
// dropped. close() hides the panel and hands activation to the
// application behind it; it runs on Escape and when the panel loses the
// keyboard. One showing ends once: hiding the panel takes the keyboard away
// from it at once, and that loss, or a second Escape, closes nothing more,
// and a successful go() hands nothing back (the file manager takes the
// front).

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Marrowfen/panels/GoToState.h"
#include "Marrowfen/model/PanelServices.h"
#endif

#include "Marrowfen/widgets/RoundedWindow.h"

#include <QObject>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Marrowfen {

class Executor;
struct Layers;
class Screens;
class GoToView;

class GoToPanel final : public QObject, public GoToPanelService {
    Q_OBJECT

public:
    // The panel window: a frameless tool window on top of the others, with a
    // transparent background around the view's rounded shape where the
    // screens blend windows, else opaque and cut to that shape
    // (RoundedWindow). It takes the keyboard; losing it again after it had it
    // since being shown, or Escape reaching it, closes the panel.
    class KeyPanel : public RoundedWindow {
    public:
        explicit KeyPanel(GoToPanel& owner);

    protected:
        bool event(QEvent* event) override;
        void showEvent(QShowEvent* event) override;
        void keyPressEvent(QKeyEvent* event) override;

    private:
        GoToPanel& owner_;
        bool activeSinceShow_ = false;
    };

    // `home` is the user's home folder; `reading` lists folders for the
    // completion and looks at the item Go goes to (threads of its own, apart
    // from the file-work queue's, so a hung mount holds up no file work);
    // `layers`, `screens` and `reading` outlive the panel.
    GoToPanel(Layers& layers, const Screens& screens, std::string home, Executor& reading);
    ~GoToPanel() override;

    void show(std::optional<Platform::FileURL> base) override;
    void go();
    void close();

    GoToState& state() { return state_; }
    // The window, once the first show() built it.
    KeyPanel* panel() const { return panel_.get(); }
    GoToView* view() const { return view_; }

    // Texts.
    static std::string missingItemMessage(const Platform::FileURL& url, const std::string& home);

private:
    // What Go needs to know of the typed item; read off the UI thread.
    struct Found {
        bool exists = false;
        bool folder = false;
    };
    static Found look(const Platform::FileURL& url);
    void goTo(const Platform::FileURL& url, Found found);
    void build();
    void place();
    void handBackActivation();

    Layers& layers_;
    const Screens& screens_;
    std::string home_;
    Executor& reading_;
    GoToState state_;
    std::unique_ptr<KeyPanel> panel_;
    GoToView* view_ = nullptr;
    std::uint64_t showCount_ = 0;
    bool open_ = false;  // shown and not yet closed or gone
    Cancellable going_;  // the look at the item of the last Go
};

}  // namespace Marrowfen
