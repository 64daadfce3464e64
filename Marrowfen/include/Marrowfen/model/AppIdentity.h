#pragma once
// What the application says about itself: its names and version, and the
// texts built from them. The application is "an application bundle whose one
// localization is English"; these are the values an information list would
// hold.

#include <QString>

#include <optional>

namespace Marrowfen {

struct AppIdentity {
    std::optional<QString> displayName;
    std::optional<QString> name;
    std::optional<QString> shortVersion;

    // The running application: "Halvane", its build version.
    static AppIdentity current();

    // The display name, else the name, else "This app".
    QString appName() const;
    // The short version, else the empty text.
    QString appVersion() const;
};

}  // namespace Marrowfen
