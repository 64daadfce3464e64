/*
 * Finds an icon for a path in two steps: lookUp turns the path into theme icon names, and
 * themeIcon tries them in order, returning a null icon if the theme has none.
 */
#include "Marrowfen/Desktop/ItemIcon.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace Marrowfen::ItemIcon {

Names lookUp(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    Names names;
    // The root is a directory too, so it must be tested before isDir().
    if (info.isRoot()) {
        names.themeNames = {QStringLiteral("drive-harddisk")};
        names.folder = true;
    } else if (info.isDir()) {
        names.themeNames = {QStringLiteral("folder")};
        names.folder = true;
    } else {
        // The database may be used from any thread.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        names.themeNames = {type.iconName(), type.genericIconName()};
    }
    return names;
}

QIcon themeIcon(const Names& names) {
    for (const QString& name : names.themeNames) {
        QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull()) return themed;
    }
    return {};
}

}  // namespace Marrowfen::ItemIcon
