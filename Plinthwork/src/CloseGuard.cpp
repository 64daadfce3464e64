#include "Plinthwork/CloseGuard.h"

#include "MainThread.h"

#include <QApplication>
#include <QCloseEvent>

namespace Plinthwork {

using Detail::requireMainThread;

namespace {

// The window property that names the guard a window's closing is routed to.
constexpr const char* routedProperty = "_plinthwork_closeGuard";

bool hasCloseButton(const QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::FramelessWindowHint)) return false;
    if (flags.testFlag(Qt::CustomizeWindowHint)) return flags.testFlag(Qt::WindowCloseButtonHint);
    return true;
}

// Held weakly, so a freed guard reads as none and a later guard made at its
// address is not mistaken for it.
QObject* routedGuard(const QObject* window) {
    return window->property(routedProperty).value<QPointer<QObject>>().data();
}

}  // namespace

CloseGuard::CloseGuard() {
    requireMainThread("CloseGuard::CloseGuard");
}

void CloseGuard::install(QWidget* window) {
    requireMainThread("CloseGuard::install");
    if (window == nullptr) return;
    window = window->window();
    main = window;
    if (!hasCloseButton(window)) return;
    QObject* current = routedGuard(window);
    if (current == this) return;
    if (current != nullptr) window->removeEventFilter(current);
    window->setProperty(routedProperty, QVariant::fromValue(QPointer<QObject>(this)));
    window->installEventFilter(this);
}

void CloseGuard::closeClicked(QObject* sender) {
    requireMainThread("CloseGuard::closeClicked");
    auto* view = qobject_cast<QWidget*>(sender);
    QWidget* window = view != nullptr ? view->window() : main.data();
    if (window == nullptr) return;
    if (shouldClose()) closeDirectly(window);
}

bool CloseGuard::request(QWidget* window) {
    requireMainThread("CloseGuard::request");
    const bool answer = shouldClose();
    if (answer && window != nullptr) closeDirectly(window);
    return answer;
}

void CloseGuard::closeKeyWindow() {
    requireMainThread("CloseGuard::closeKeyWindow");
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr) return;
    if (window == main.data()) {
        if (shouldClose()) closeDirectly(window);
        return;
    }
    window->close();
}

void CloseGuard::closeDirectly(QWidget* window) {
    // The filter lets this one close through without asking anybody; a
    // window that is not routed here gets the filter for the duration.
    const bool routed = routedGuard(window) == this;
    if (!routed) window->installEventFilter(this);
    QPointer<QWidget> guardedWindow = window;
    QPointer<QWidget> previous = closingDirectly_;
    closingDirectly_ = window;
    window->close();
    closingDirectly_ = previous;
    if (!routed && guardedWindow) guardedWindow->removeEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    if (watched == closingDirectly_.data()) {
        event->accept();
        return true;
    }
    if (routedGuard(watched) != this) return QObject::eventFilter(watched, event);
    requireMainThread("CloseGuard close button");
    if (shouldClose()) {
        event->accept();
    } else {
        event->ignore();
    }
    return true;
}

}  // namespace Plinthwork
