#pragma once
// Lets one main window ask a question before it closes, both when its close
// button is clicked and when Close Window runs through
// CloseWindowAction::guardedBy. The application makes its one guard and
// hands it to whatever installs or asks it.
//
// The guard filters the close events of the windows it is installed on. A
// close the guard makes itself skips the window's own closeEvent, so the
// window cannot refuse it; any other close of a guarded window (its close
// button, QWidget::close(), the window manager) first asks shouldClose.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Plinthwork {

class CloseGuard : public QObject {
    Q_OBJECT

public:
    CloseGuard();

    // Asked before a guarded window closes; always true until set.
    std::function<bool()> shouldClose = [] { return true; };
    // The guarded main window; null once that window is destroyed.
    QPointer<QWidget> main;

    // Makes `window` (or the window of the widget given) the guarded main
    // window and routes its closing through this guard. A window without a
    // close button becomes `main` but is not routed. Installing twice on one
    // window changes nothing; a window routed to another guard moves to this
    // one.
    void install(QWidget* window);

    // What the close button does: the window of `sender` when it is a widget,
    // otherwise `main` (nothing when that is gone too) closes when
    // shouldClose answers true.
    Q_INVOKABLE void closeClicked(QObject* sender);

    // Asks shouldClose; closes `window` when the answer is true. Returns the
    // answer.
    bool request(QWidget* window);

    // Closes the active window: the guarded main window only when
    // shouldClose agrees; any other window is asked to close as if its close
    // button were clicked. Nothing without an application or active window.
    void closeKeyWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeDirectly(QWidget* window);

    QPointer<QWidget> closingDirectly_;
};

}  // namespace Plinthwork
