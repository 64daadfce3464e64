/*
 * Uses invisible zero-size child widgets as probes to learn which window a view is in and which
 * undo stack applies to it. A Probe hands its window to a callback when it is shown or gets a new
 * parent. Undo stacks are kept as a property on widgets: undoManager searches upward for the
 * nearest one, and setUndoManager sends an event to the probes below so that they search again.
 * Each probe is a child of its view and is deleted with it.
 */
#include "Plinthwork/WindowReader.h"

#include "MainThread.h"
#include "Plinthwork/CloseGuard.h"

#include <QEvent>

namespace Plinthwork {

using Detail::requireMainThread;

namespace {

constexpr const char* undoManagerProperty = "_plinthwork_undoManager";

// Sent to the undo-manager probes below a widget whose undo manager changed.
const QEvent::Type undoManagerChanged = static_cast<QEvent::Type>(QEvent::registerEventType());

// Watches the undo manager of the widget it is a child of.
class UndoManagerProbe final : public QWidget {
public:
    explicit UndoManagerProbe(std::function<void(QUndoStack*)> found) : found_(std::move(found)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(0, 0);
    }

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            // Only the first show reports; later changes come in through undoManagerChanged, which
            // is ignored until then.
            if (!appeared_) {
                appeared_ = true;
                report(undoManager(this));
            }
            break;
        default:
            // The type is registered at run time, so it can't be a case label.
            if (event->type() == undoManagerChanged && appeared_) reportIfChanged();
            break;
        }
        return QWidget::event(event);
    }

private:
    void reportIfChanged() {
        QUndoStack* now = undoManager(this);
        // When the last stack was deleted, last_ reads null and equals a null result. hadManager_
        // tells this from never having had a stack, so the loss is reported once.
        if (now != last_.data() || (now == nullptr && hadManager_)) report(now);
    }
    void report(QUndoStack* manager) {
        requireMainThread("windowUndoManager");
        // The state is stored before the callback, so a change made inside the callback is
        // compared with the new stack.
        last_ = manager;
        hadManager_ = manager != nullptr;
        if (found_) found_(manager);
    }

    std::function<void(QUndoStack*)> found_;
    bool appeared_ = false;
    QPointer<QUndoStack> last_;
    bool hadManager_ = false;
};

}  // namespace

WindowReader::Probe::Probe(QWidget* parent) : QWidget(parent) {
    requireMainThread("WindowReader::Probe");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
}

QWidget* WindowReader::Probe::hostWindow() const {
    // Without a parent, window() would return the probe itself.
    return parentWidget() != nullptr ? window() : nullptr;
}

bool WindowReader::Probe::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        requireMainThread("WindowReader::Probe");
        if (QWidget* window = hostWindow(); window != nullptr && found) found(window);
    }
    return handled;
}

WindowReader::WindowReader(Found found) : found_(std::move(found)) {}

WindowReader::Probe* WindowReader::makeProbe() const {
    auto* probe = new Probe;
    probe->found = found_;
    return probe;
}

void WindowReader::update(Probe& probe) const {
    requireMainThread("WindowReader::update");
    // A probe that already has a parent gets no new event here, so the new callback is called
    // directly.
    probe.found = found_;
    if (QWidget* window = probe.hostWindow(); window != nullptr && found_) found_(window);
}

void guardsWindowClose(QWidget* view, CloseGuard& guard) {
    requireMainThread("guardsWindowClose");
    if (view == nullptr) return;
    WindowReader reader([&guard](QWidget* window) { guard.install(window); });
    auto* probe = reader.makeProbe();
    // This sends ParentChange, so the guard gets the view's current window at once; makeProbe has
    // set the callback before.
    probe->setParent(view);
    if (view->isVisible()) probe->show();
}

QUndoStack* undoManager(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // Held weakly: a manager freed while set reads as none.
        const QVariant value = w->property(undoManagerProperty);
        // A property holding a null stack is still valid and ends the search, so it hides the
        // stacks of the parents.
        if (value.isValid()) return value.value<QPointer<QUndoStack>>().data();
    }
    return nullptr;
}

void setUndoManager(QWidget* widget, QUndoStack* manager) {
    requireMainThread("setUndoManager");
    if (widget == nullptr) return;
    widget->setProperty(undoManagerProperty, QVariant::fromValue(QPointer<QUndoStack>(manager)));
    // The search covers all levels below the widget. A probe under a nearer property finds the
    // same stack as before and stays quiet.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (dynamic_cast<UndoManagerProbe*>(child) != nullptr) {
            QEvent changed(undoManagerChanged);
            QCoreApplication::sendEvent(child, &changed);
        }
    }
}

void windowUndoManager(QWidget* view, std::function<void(QUndoStack*)> found) {
    requireMainThread("windowUndoManager");
    if (view == nullptr) return;
    auto* probe = new UndoManagerProbe(std::move(found));
    // A child added to a visible view stays hidden until shown, and the first report needs that
    // show.
    probe->setParent(view);
    if (view->isVisible()) probe->show();
}

}  // namespace Plinthwork
