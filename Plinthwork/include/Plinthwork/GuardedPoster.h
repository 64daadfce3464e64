#pragma once
// The one way from a worker thread back to the UI thread.
//
//     GuardedPoster poster(panel);            // on the UI thread
//     worker: poster.post([panel] { panel->show(result); });
//
// A poster belongs to a receiver, a QObject living on the UI thread. post()
// may be called from any thread, also after the receiver is gone; the call
// is queued to the UI thread's event loop and runs there only when the
// receiver still exists at that moment. The receiver's lifetime is checked
// on the UI thread, where the receiver is destroyed, never on the worker:
// a call that was queued while the receiver lived and finds it gone is
// dropped unrun.
//
// Under the hood the receiver gets a small relay child (one per receiver,
// shared by its posters) that the calls are queued to; when the receiver is
// destroyed the relay goes with it, its queued calls are discarded, and
// later posts are dropped on the posting thread. A receiver that is the
// application object keeps its relay until the application object is
// destroyed, so nothing posted runs after that.
//
// A default-made poster drops every call. Posters are cheap to copy; copies
// share the relay.

#include <QObject>

#include <functional>
#include <memory>

namespace Plinthwork {

class GuardedPoster {
public:
    GuardedPoster() = default;
    // Call on the receiver's thread (the UI thread). Null: drops everything.
    explicit GuardedPoster(QObject* receiver);

    // Any thread. Queues `call` to run on the receiver's thread while the
    // receiver lives; drops it otherwise.
    void post(std::function<void()> call) const;

    // Any thread. Whether a call posted now could still run (the receiver
    // has not been destroyed).
    bool isOpen() const;

    // A poster for the application object: what it posts runs while the
    // application object exists. Call on the UI thread; without an
    // application object the poster drops everything.
    static GuardedPoster forApplication();

    struct Mailbox;

private:
    std::shared_ptr<Mailbox> mailbox_;
};

}  // namespace Plinthwork
