#include "Plinthwork/GuardedPoster.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <mutex>

namespace Plinthwork {

namespace {

class Relay;

}  // namespace

// Shared by the posters of one receiver and its relay: the relay, while it
// lives. Posting and the relay's destruction take the lock, so a call is
// never queued to a relay that is going away.
struct GuardedPoster::Mailbox {
    std::mutex lock;
    Relay* relay = nullptr;
};

namespace {

// A child of the receiver on the UI thread; calls are queued to it.
class Relay final : public QObject {
public:
    Relay(QObject* receiver, std::shared_ptr<GuardedPoster::Mailbox> mailbox)
        : receiver_(receiver), mailbox_(std::move(mailbox)) {
        setObjectName(QStringLiteral("guardedPosterRelay"));
        setParent(receiver);
        mailbox_->relay = this;
    }

    ~Relay() override {
        std::lock_guard guard(mailbox_->lock);
        mailbox_->relay = nullptr;
    }

    const std::shared_ptr<GuardedPoster::Mailbox>& mailbox() const { return mailbox_; }

    // Called with the mailbox locked, on any thread.
    void queue(std::function<void()> call) {
        QMetaObject::invokeMethod(
            this,
            [this, call = std::move(call)] {
                // On the UI thread: the receiver's lifetime is decided here.
                if (receiver_) call();
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> receiver_;
    std::shared_ptr<GuardedPoster::Mailbox> mailbox_;
};

Relay* relayOf(QObject* receiver) {
    for (QObject* child : receiver->children()) {
        if (auto* relay = dynamic_cast<Relay*>(child)) return relay;
    }
    return nullptr;
}

}  // namespace

GuardedPoster::GuardedPoster(QObject* receiver) {
    if (receiver == nullptr) return;
    if (Relay* relay = relayOf(receiver)) {
        mailbox_ = relay->mailbox();
        return;
    }
    mailbox_ = std::make_shared<Mailbox>();
    new Relay(receiver, mailbox_);
}

void GuardedPoster::post(std::function<void()> call) const {
    if (!mailbox_ || !call) return;
    std::lock_guard guard(mailbox_->lock);
    if (mailbox_->relay != nullptr) mailbox_->relay->queue(std::move(call));
}

bool GuardedPoster::isOpen() const {
    if (!mailbox_) return false;
    std::lock_guard guard(mailbox_->lock);
    return mailbox_->relay != nullptr;
}

GuardedPoster GuardedPoster::forApplication() {
    return GuardedPoster(QCoreApplication::instance());
}

}  // namespace Plinthwork
