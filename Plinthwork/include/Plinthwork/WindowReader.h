#pragma once
// Helpers for widgets that need the top-level window they are shown in.

#include <QPointer>
#include <QUndoStack>
#include <QWidget>

#include <functional>

namespace Plinthwork {

class CloseGuard;

// Reports the window that hosts a widget tree: its probe, an invisible
// zero-size child widget, tells `found` the window it is in whenever it is
// put into a widget tree (a new parent) and whenever it is shown. A probe
// without a parent is in no window and reports nothing.
class WindowReader {
public:
    using Found = std::function<void(QWidget* window)>;

    class Probe : public QWidget {
    public:
        explicit Probe(QWidget* parent = nullptr);
        Found found;

        // The window the probe is in, or nullptr.
        QWidget* hostWindow() const;

    protected:
        bool event(QEvent* event) override;
    };

    explicit WindowReader(Found found);

    // A new probe that reports to this reader's `found`; put it in a widget.
    Probe* makeProbe() const;
    // Gives the probe this reader's `found`, then reports the probe's window
    // when it is in one.
    void update(Probe& probe) const;

private:
    Found found_;
};

// Makes the window that `view` is shown in the guarded main window of
// `guard`, through a WindowReader probe added to `view`. The guard must
// outlive the view.
void guardsWindowClose(QWidget* view, CloseGuard& guard);

// The undo manager that a widget's surroundings give it: the one set with
// setUndoManager on the nearest of the widget and its ancestors, or nullptr.
// The widget holds it weakly: once freed it reads as nullptr.
QUndoStack* undoManager(const QWidget* widget);
void setUndoManager(QWidget* widget, QUndoStack* manager);

// Reports the undo manager of `view` once when the view first appears (null
// included) and then once per change of it made with setUndoManager on the
// view or an ancestor; a manager equal to the last one reported is not
// reported again.
void windowUndoManager(QWidget* view, std::function<void(QUndoStack*)> found);

}  // namespace Plinthwork
