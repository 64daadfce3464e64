#include "Marrowfen/AppIcon.h"

namespace Marrowfen {

QIcon applicationIcon() {
    // The pictures packaging/icons holds, built in as Qt resources.
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/marrowfen-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/marrowfen-256.png"), QSize(256, 256));
    return icon;
}

}  // namespace Marrowfen
