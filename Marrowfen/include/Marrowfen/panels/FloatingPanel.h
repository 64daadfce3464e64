#pragma once
// A small panel that floats above other applications' windows without ever
// taking the keyboard or activating the application, so the file manager
// stays in front and keeps its keys: the cut display and the size panel.
//
// It is a frameless, rounded tool window (RoundedWindow) that stays on top,
// does not accept focus and is shown without activation; its buttons never
// take focus. present() sizes it to its content and puts it at the bottom
// centre of the screen under the pointer, in the form the screens can show
// (opaque and cut to its shape where they blend no windows).

#include "Marrowfen/widgets/RoundedWindow.h"

namespace Marrowfen {

class Screens;

class FloatingPanel : public RoundedWindow {
    Q_OBJECT

public:
    // Hosts `content` (the panel takes it over) and places itself on
    // `screens`, which must outlive the panel.
    FloatingPanel(QWidget* content, const Screens& screens);

    QWidget* content() const { return content_; }

    // Sizes the panel to its content's preferred size, places it 36 pixels
    // above the bottom of the visible area of the screen under the pointer
    // (the main screen when the pointer is on none), centred, then shows
    // and raises it; it never activates the window.
    void present();

    // The starting size before the first present().
    static constexpr int initialWidth = 300;
    static constexpr int initialHeight = 60;

private:
    void keepButtonsOutOfFocus();

    QWidget* content_;
    const Screens& screens_;
};

}  // namespace Marrowfen
