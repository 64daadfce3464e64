/*
 * Posts closures to the GUI thread through a Gate held by shared_ptr in three places: the closures
 * standard() returns, the Receiver parented to the application object, and the static in
 * current(). Both ~Receiver and the post routine close it, which is harmless twice over, as
 * close() just sets the same two fields again. standard() makes a new gate when an application
 * object exists and the present gate is missing or closed.
 */
#include "KindredKit/GatedPoster.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

namespace KindredKit::GatedPoster {

namespace {

struct Gate {
    std::mutex lock;
    bool open = true;
    QObject* receiver = nullptr;

    void close() {
        std::lock_guard guard(lock);
        open = false;
        receiver = nullptr;
    }
};

// Runs the posted tasks on the GUI thread; closes its gate before it goes.
class Receiver final : public QObject {
public:
    explicit Receiver(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    ~Receiver() override { gate_->close(); }

private:
    std::shared_ptr<Gate> gate_;
};

// GUI thread only.
std::shared_ptr<Gate>& current() {
    static std::shared_ptr<Gate> gate;
    return gate;
}

// Runs first thing in the application object's destructor.
void closeCurrent() {
    if (auto& gate = current()) gate->close();
}

}  // namespace

MainThreadPoster standard() {
    auto& gate = current();
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && (!gate || !isOpen())) {
        gate = std::make_shared<Gate>();
        auto* receiver = new Receiver(gate);
        receiver->setParent(app);
        gate->receiver = receiver;
        qAddPostRoutine(closeCurrent);
    }
    if (!gate || app == nullptr) return [](std::function<void()>) {};
    return [gate](std::function<void()> task) {
        // The lock is held across the post, so the receiver cannot be destroyed between the check
        // and invokeMethod. The queued connection merely enqueues, so the task does not run under
        // the lock.
        std::lock_guard guard(gate->lock);
        if (!gate->open || gate->receiver == nullptr) return;
        QMetaObject::invokeMethod(gate->receiver, std::move(task), Qt::QueuedConnection);
    };
}

bool isOpen() {
    auto& gate = current();
    if (!gate) return false;
    std::lock_guard guard(gate->lock);
    return gate->open;
}

}  // namespace KindredKit::GatedPoster
