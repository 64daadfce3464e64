#pragma once
// The standard icons of the windows (the dialogs' buttons, the file
// dialog's tool buttons, the alerts' and the tray item's pictures) come from
// the desktop's icon theme, never from Qt's own small built-in bitmaps.
//
// Qt names the desktop's icon theme only where it knows the desktop
// (XDG_CURRENT_DESKTOP names GNOME, KDE and a few others); elsewhere it
// names none. There, and where the desktop's theme lacks an icon, the
// fallback theme answers: Adwaita, which the package depends on (Debian's
// adwaita-icon-theme). A dialog's buttons show icons only where the theme
// has them (Adwaita has none for OK and Cancel: the buttons show their text
// alone, as GNOME's own dialogs do).

#include <QIcon>
#include <QProxyStyle>
#include <QStringList>

class QApplication;

namespace Marrowfen {

inline constexpr const char* fallbackIconTheme = "Adwaita";

// The icon theme's names for a standard pixmap, the first one the theme has
// wins; empty for the pixmaps this application never shows.
QStringList themeIconNames(QStyle::StandardPixmap pixmap);

// The application's style: the platform's, with the standard icons taken
// from the icon theme.
class DesktopIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// The desktop's icon theme where Qt knows it, else the fallback theme, with
// the fallback theme behind either; and DesktopIconStyle as the
// application's style. Process-wide; before the first window.
void useDesktopIcons();

}  // namespace Marrowfen
