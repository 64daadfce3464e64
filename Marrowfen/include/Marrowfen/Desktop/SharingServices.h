#pragma once
// Handing items to a sharing service: a new mail message with the items
// attached, or a nearby-device transfer.
//
// Mail is "xdg-email --attach <path>" for every item, in one detached
// child started with an argument vector; it takes the items only when
// xdg-email is on $PATH and every item is a regular file (a folder cannot be
// attached). That is looked at off the UI thread, by the check a caller
// runs on the reading executor (a stat of every item and a scan of $PATH
// may wait on a hung mount). Whether a mail program is set up is known only
// once xdg-email has looked ("no method available" and its other failures
// end it with a status other than 0): that ending is the service's refusal.
// There is no nearby-device transfer on this system: it never takes
// anything. Never throws: a service that did not start is the answer false.

#include "Platform/FileURL.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Marrowfen {

enum class SharingService {
    composeEmail,    // a new mail message with the items attached
    sendViaAirDrop,  // a transfer to a nearby device
};

// A service that can take the items, as its check found it: the program
// that starts it.
struct SharingOffer {
    SharingService service;
    std::string program;
    friend bool operator==(const SharingOffer&, const SharingOffer&) = default;
};

class SharingServices {
public:
    // Whether the service exists here and can take the items: nothing when
    // it cannot. Work to run once, off the UI thread (it looks at the items
    // and the system); it holds nothing of the services it came from.
    using Check = std::function<std::optional<SharingOffer>()>;

    virtual ~SharingServices() = default;

    // The check of `service` for these items. UI thread; looks at nothing
    // until it runs.
    virtual Check check(SharingService service, std::vector<Platform::FileURL> items) = 0;
    // Hands the items over to the service their check offered; the service
    // shows its own window. Looks at no file. False when it could not be
    // started after all. When the started service finds later that it has
    // no way to take them (no mail program is set up), `refused` runs on the
    // UI thread while `context` exists; it never runs when the service took
    // them.
    virtual bool perform(const SharingOffer& offer, const std::vector<Platform::FileURL>& items, QObject* context,
                         std::function<void()> refused) = 0;
};

// The argument vector of xdg-email that attaches every item.
std::vector<std::string> mailArguments(const std::vector<Platform::FileURL>& items);

class DesktopSharingServices final : public SharingServices {
public:
    Check check(SharingService service, std::vector<Platform::FileURL> items) override;
    bool perform(const SharingOffer& offer, const std::vector<Platform::FileURL>& items, QObject* context,
                 std::function<void()> refused) override;
};

}  // namespace Marrowfen
