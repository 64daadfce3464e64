#pragma once
// The label of the application's tray item: which picture and which
// accessible text it shows, chosen again whenever the pending cut or the
// Accessibility state changes. The first matching row wins:
//
//   a pending cut            "scissors"                   the cut's summary
//   Accessibility trusted    "folder.badge.plus"          "Halvane"
//   otherwise                "exclamationmark.triangle"   "Halvane needs Accessibility permission"

#include "MarrowfenKit/CutPasteMachine.h"

#include <QIcon>
#include <QString>

#include <optional>

namespace Marrowfen {

struct TrayLabel {
    // The symbol's name, and the freedesktop theme icon that stands for it.
    QString symbol;
    QString themeIcon;
    // The tooltip and accessible name.
    QString text;

    friend bool operator==(const TrayLabel&, const TrayLabel&) = default;
};

// `trusted` is true also where this system has no such permission to grant:
// nothing is then missing.
TrayLabel trayLabel(const std::optional<MarrowfenKit::PendingCut>& cut, bool trusted);

// The label's icon: the application's icon for its own label, else the
// theme's icon of that name, else a built-in one.
QIcon trayIcon(const TrayLabel& label);

}  // namespace Marrowfen
