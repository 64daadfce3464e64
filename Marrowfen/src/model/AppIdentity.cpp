/*
 * Holds the application's names and version as optional fields and supplies fallbacks for unset
 * ones: appName tries displayName, then name, then a fixed phrase.
 */
#include "Marrowfen/model/AppIdentity.h"

#ifndef HALVANE_VERSION
#define HALVANE_VERSION ""
#endif

namespace Marrowfen {

AppIdentity AppIdentity::current() {
    AppIdentity identity;
    identity.displayName = QStringLiteral("Halvane");
    identity.name = QStringLiteral("marrowfen");
    const QString version = QStringLiteral(HALVANE_VERSION);
    // An empty version counts as none, so shortVersion stays unset.
    if (!version.isEmpty()) identity.shortVersion = version;
    return identity;
}

QString AppIdentity::appName() const {
    if (displayName) return *displayName;
    if (name) return *name;
    return QStringLiteral("This app");
}

QString AppIdentity::appVersion() const {
    return shortVersion.value_or(QString());
}

}  // namespace Marrowfen
