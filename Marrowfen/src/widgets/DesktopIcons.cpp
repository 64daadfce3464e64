#include "Marrowfen/widgets/DesktopIcons.h"

#include <QApplication>
#include <QString>

namespace Marrowfen {

QStringList themeIconNames(QStyle::StandardPixmap pixmap) {
    // The freedesktop names first; after them the names of the symbolic
    // icons that Adwaita has in their place.
    switch (pixmap) {
    case QStyle::SP_DialogOkButton:
        return {QStringLiteral("dialog-ok")};
    case QStyle::SP_DialogCancelButton:
        return {QStringLiteral("dialog-cancel"), QStringLiteral("process-stop")};
    case QStyle::SP_DialogOpenButton:
        return {QStringLiteral("document-open"), QStringLiteral("folder-open")};
    case QStyle::SP_DialogCloseButton:
        return {QStringLiteral("window-close")};
    case QStyle::SP_DialogYesButton:
        return {QStringLiteral("dialog-ok")};
    case QStyle::SP_DialogNoButton:
        return {QStringLiteral("dialog-cancel"), QStringLiteral("process-stop")};
    case QStyle::SP_ArrowBack:
        return {QStringLiteral("go-previous")};
    case QStyle::SP_ArrowForward:
        return {QStringLiteral("go-next")};
    case QStyle::SP_FileDialogToParent:
        return {QStringLiteral("go-up")};
    case QStyle::SP_FileDialogNewFolder:
        return {QStringLiteral("folder-new")};
    case QStyle::SP_FileDialogListView:
        return {QStringLiteral("view-list-icons"), QStringLiteral("view-grid-symbolic")};
    case QStyle::SP_FileDialogDetailedView:
        return {QStringLiteral("view-list-details"), QStringLiteral("view-list-symbolic")};
    case QStyle::SP_DirIcon:
    case QStyle::SP_DirClosedIcon:
        return {QStringLiteral("folder")};
    case QStyle::SP_DirOpenIcon:
        return {QStringLiteral("folder-open")};
    case QStyle::SP_FileIcon:
        return {QStringLiteral("text-x-generic")};
    case QStyle::SP_DirHomeIcon:
        return {QStringLiteral("user-home")};
    case QStyle::SP_ComputerIcon:
        return {QStringLiteral("computer")};
    case QStyle::SP_DriveHDIcon:
        return {QStringLiteral("drive-harddisk")};
    case QStyle::SP_TrashIcon:
        return {QStringLiteral("user-trash")};
    case QStyle::SP_MessageBoxInformation:
        return {QStringLiteral("dialog-information")};
    case QStyle::SP_MessageBoxWarning:
        return {QStringLiteral("dialog-warning")};
    case QStyle::SP_MessageBoxCritical:
        return {QStringLiteral("dialog-error")};
    case QStyle::SP_MessageBoxQuestion:
        return {QStringLiteral("dialog-question")};
    default:
        return {};
    }
}

QIcon DesktopIconStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const {
    const QStringList names = themeIconNames(pixmap);
    for (const QString& name : names) {
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    }
    // A dialog button whose icon the theme lacks keeps its text alone
    // rather than one of Qt's own bitmaps; a picture that has no text beside
    // it is drawn by the platform's style where the theme has none.
    if (pixmap >= SP_DialogOkButton && pixmap <= SP_DialogNoButton) return QIcon();
    return QProxyStyle::standardIcon(pixmap, option, widget);
}

int DesktopIconStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
    // A dialog's buttons all show icons or none: icons only where the theme
    // has one for OK.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons && !QIcon::hasThemeIcon(QStringLiteral("dialog-ok"))) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void useDesktopIcons() {
    const QString fallback = QString::fromLatin1(fallbackIconTheme);
    QIcon::setFallbackThemeName(fallback);
    // "hicolor" is the base every theme inherits, not a theme of its own:
    // it holds applications' icons, none of the standard ones.
    const QString desktop = QIcon::themeName();
    if (desktop.isEmpty() || desktop == u"hicolor") QIcon::setThemeName(fallback);
    // Once: a second call keeps the style it made.
    if (dynamic_cast<DesktopIconStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new DesktopIconStyle);
}

}  // namespace Marrowfen
