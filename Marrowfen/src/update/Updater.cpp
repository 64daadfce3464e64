/*
 * Probes the feed's address before it passes a user's check to the framework, so that a missing or
 * unreachable feed is answered with an alert here. One probe runs at a time, from
 * checkForUpdates() to probeAnswered().
 */
#include "Marrowfen/update/Updater.h"

namespace Marrowfen {

Updater::Updater(std::unique_ptr<UpdateFramework> framework, FeedProbe probe, UpdatePrompts& prompts,
                 AppIdentity identity)
    : framework_(std::move(framework)), probe_(std::move(probe)), prompts_(prompts), identity_(std::move(identity)) {
    framework_->start();
}

void Updater::checkForUpdates() {
    // A check made while a probe is out is dropped; the running one will answer.
    if (checking_) return;
    const auto feed = framework_->feedURL();
    if (!feed) {
        // With no address to probe, the framework gives the answer itself.
        framework_->checkForUpdates();
        return;
    }
    checking_ = true;
    std::weak_ptr<bool> alive = alive_;
    probe_(*feed, [this, alive](ProbeOutcome outcome) {
        // The answer can come after this object is gone; alive_ goes with it, so this test must
        // precede any use of `this`.
        if (alive.expired()) return;
        probeAnswered(outcome);
    });
}

void Updater::probeAnswered(ProbeOutcome outcome) {
    checking_ = false;
    switch (outcome) {
    case ProbeOutcome::reachable:
        framework_->checkForUpdates();
        break;
    case ProbeOutcome::gone:
        showAlert(UpdateTexts::upToDateTitle(), UpdateTexts::upToDateMessage(appName(), appVersion()));
        break;
    case ProbeOutcome::failed:
        showAlert(UpdateTexts::failedTitle(), UpdateTexts::failedMessage(appName()));
        break;
    }
}

void Updater::showAlert(const QString& title, const QString& message) {
    prompts_.inform(title, message);
}

// The returned probe refers to the queue, which must outlive it.
Updater::FeedProbe Updater::queuedProbe(UpdateQueue& queue, QObject* context, KindredKit::HTTPTransport transport,
                                        std::chrono::milliseconds timeout) {
    return [&queue, context, transport = std::move(transport), timeout](const std::string& url,
                                                                        std::function<void(ProbeOutcome)> done) {
        queue.submit<ProbeOutcome>(
            context,
            [url, transport, timeout](const std::atomic<bool>& abandon) {
                return probeFeed(url, transport, timeout, &abandon);
            },
            std::move(done));
    };
}

}  // namespace Marrowfen
