#pragma once
// Handing items to a sharing service: a new mail message with the items
// attached, or a nearby-device transfer.
//
// Mail is "xdg-email --attach <path>" for every item, in one detached
// child started with an argument vector; it takes the items only when
// xdg-email is on $PATH and every item is a regular file (a folder cannot be
// attached). Whether a mail program is set up is known only once xdg-email
// has looked ("no method available" and its other failures end it with a
// status other than 0): that ending is the service's refusal. There is no
// nearby-device transfer on this system: it never takes anything. Never
// throws: a service that did not start is the answer false.

#include "Platform/FileURL.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace Marrowfen {

enum class SharingService {
    composeEmail,    // a new mail message with the items attached
    sendViaAirDrop,  // a transfer to a nearby device
};

class SharingServices {
public:
    virtual ~SharingServices() = default;

    // Whether the service exists here and can take these items.
    virtual bool canPerform(SharingService service, const std::vector<Platform::FileURL>& items) = 0;
    // Hands the items over; the service shows its own window. False when it
    // could not be started after all. When the started service finds later
    // that it has no way to take them (no mail program is set up),
    // `refused` runs on the UI thread while `context` exists; it never runs
    // when the service took them.
    virtual bool perform(SharingService service, const std::vector<Platform::FileURL>& items, QObject* context,
                         std::function<void()> refused) = 0;
};

// The argument vector of xdg-email that attaches every item.
std::vector<std::string> mailArguments(const std::vector<Platform::FileURL>& items);

class DesktopSharingServices final : public SharingServices {
public:
    bool canPerform(SharingService service, const std::vector<Platform::FileURL>& items) override;
    bool perform(SharingService service, const std::vector<Platform::FileURL>& items, QObject* context,
                 std::function<void()> refused) override;
};

}  // namespace Marrowfen
