#include "Marrowfen/menus/MenuBarLabel.h"

#include "Marrowfen/widgets/AppIcon.h"

#include <QApplication>
#include <QStyle>

namespace Marrowfen {

TrayLabel trayLabel(const std::optional<MarrowfenKit::PendingCut>& cut, bool trusted) {
    if (cut) {
        return {QStringLiteral("scissors"), QStringLiteral("edit-cut"), QString::fromStdString(cut->summary())};
    }
    if (trusted) {
        return {QStringLiteral("folder.badge.plus"), QString::fromLatin1(desktopEntryId), QStringLiteral("Halvane")};
    }
    return {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning"),
            QStringLiteral("Halvane needs Accessibility permission")};
}

QIcon trayIcon(const TrayLabel& label) {
    // The application's own label shows the application's icon, a folder
    // with a plus badge: the one the program set for its windows (made once
    // at start), else made here.
    if (label.symbol == u"folder.badge.plus") {
        const QIcon set = QApplication::windowIcon();
        return set.isNull() ? applicationIcon() : set;
    }
    QStyle::StandardPixmap fallback = QStyle::SP_DirIcon;
    if (label.symbol == u"exclamationmark.triangle") fallback = QStyle::SP_MessageBoxWarning;
    if (label.symbol == u"scissors") fallback = QStyle::SP_FileLinkIcon;
    const QIcon builtIn = QApplication::style() ? QApplication::style()->standardIcon(fallback) : QIcon();
    return QIcon::fromTheme(label.themeIcon, builtIn);
}

}  // namespace Marrowfen
