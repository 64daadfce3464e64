#pragma once
// The application's one connection to its update framework. The framework
// does the update work (its feed, its daily checks, its answers); the check
// the user asks for first probes the framework's feed with a HEAD request:
// a feed that is gone gets the application's own "You’re up to date", a
// failed probe its own "Couldn’t check for updates", and only a reachable
// feed hands over to the framework. UI thread only. Nothing here throws: a
// check that fails reaches the user as that alert, never the caller.

#include "Marrowfen/model/AppIdentity.h"
#include "Marrowfen/update/FeedProbe.h"
#include "Marrowfen/update/UpdateFramework.h"
#include "Marrowfen/update/UpdatePrompts.h"
#include "Marrowfen/update/UpdateQueue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace Marrowfen {

class Updater {
public:
    // Probes the feed off the UI thread; calls `done` on the UI thread.
    using FeedProbe = std::function<void(const std::string& url, std::function<void(ProbeOutcome)> done)>;

    // Starts the framework at once.
    Updater(std::unique_ptr<UpdateFramework> framework, FeedProbe probe, UpdatePrompts& prompts, AppIdentity identity);
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // The check the user asks for. Dropped while a probe runs; without a feed
    // address the framework's check runs without a probe.
    void checkForUpdates();
    // True while a probe started by checkForUpdates() is under way.
    bool checking() const { return checking_; }

    QString appName() const { return identity_.appName(); }
    QString appVersion() const { return identity_.appVersion(); }
    // Brings the application forward and shows an alert with one "OK".
    void showAlert(const QString& title, const QString& message);

    UpdateFramework& framework() { return *framework_; }

    // The probe over a transport, run on `queue`; results go to the UI
    // thread through `context`.
    static FeedProbe queuedProbe(UpdateQueue& queue, QObject* context, KindredKit::HTTPTransport transport,
                                 std::chrono::milliseconds timeout = probeTimeout);

private:
    void probeAnswered(ProbeOutcome outcome);

    std::unique_ptr<UpdateFramework> framework_;
    FeedProbe probe_;
    UpdatePrompts& prompts_;
    AppIdentity identity_;
    bool checking_ = false;
    // Probe answers reach this updater only while it lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Marrowfen
