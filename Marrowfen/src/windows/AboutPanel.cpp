/*
 * Builds the About window and its text. aboutCredits turns two facts about the build, whether it
 * has an update feed and whether it has a feed for the list of other apps, into one statement on
 * network use. showAboutPanel makes the panel when its caller has none yet and shows the same one
 * again after that.
 */
#include "Marrowfen/windows/AboutPanel.h"

#include "Marrowfen/update/BuiltInUpdateFramework.h"
#include "Marrowfen/model/DesktopText.h"
#include "KindredKit/KindredSettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace Marrowfen {

NetworkUse NetworkUse::thisBuild() {
    // Either feed may be absent on its own, which gives the four cases that aboutCredits and
    // helpPrivacyText each spell out.
    return NetworkUse{BuiltInUpdateFramework::builtInFeedURL().has_value(),
                      KindredKit::KindredSettings::hasPublicFeed()};
}

QString aboutCredits(const NetworkUse& network) {
    const QString features = QStringLiteral(
        "Adds to your file manager: Cut and Paste, New File, Copy as Path, Terminal Here, Unblock, folder sizes, "
        "Go to Path and batch rename.");
    QString requests;
    // Exactly one of the four texts is used. Each ends in a semicolon and a space, because the
    // closing clause about files and folder names goes on from it.
    if (network.updateFeed && network.kindredFeed) {
        requests = QStringLiteral(
            "It connects only to check for updates, and to download the list of the maker’s other apps when you "
            "open it, at most once a day, the same file for everyone; ");
    } else if (network.updateFeed) {
        requests = QStringLiteral(
            "It connects only to check for updates; the list of the maker’s other apps is the copy that comes with "
            "it; ");
    } else if (network.kindredFeed) {
        requests = QStringLiteral(
            "This build has no update feed, so it never checks for updates; it connects only to download the list "
            "of the maker’s other apps when you open it, at most once a day, the same file for everyone; ");
    } else {
        requests = QStringLiteral(
            "It connects to nothing: this build has no update feed, so it never checks for updates, and the list of "
            "the maker’s other apps is the copy that comes with it; ");
    }
    // Only the opening sentence holds a placeholder, so it alone goes through desktopText.
    const QString privacy = desktopText("Halvane acts only on the files you point it at, on {computer}. ") + requests +
                            QStringLiteral("your files and folder names are never sent.");
    return features + u'\n' + privacy + u'\n';
}

AboutPanel::AboutPanel(const AppIdentity& identity, const NetworkUse& network, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About ") + identity.appName());
    setObjectName(QStringLiteral("aboutPanel"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(28, 24, 28, 18);

    QIcon appIcon = QApplication::windowIcon();
    // Without an application icon the theme's "folder-new" is tried, then the style's folder icon.
    if (appIcon.isNull())
        appIcon = QIcon::fromTheme(QStringLiteral("folder-new"), style()->standardIcon(QStyle::SP_DirIcon));
    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon.pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto* name = new QLabel(identity.appName(), this);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont nameFont = name->font();
    nameFont.setBold(true);
    // Relative to the label's own font: 10 points become 13, and the credits below would get 8.5.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    auto* version = new QLabel(QStringLiteral("Version ") + identity.appVersion(), this);
    version->setTextFormat(Qt::PlainText);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);

    // trimmed drops the line break aboutCredits ends with, which would otherwise add an empty last
    // line.
    auto* credits = new QLabel(aboutCredits(network).trimmed(), this);
    credits->setTextFormat(Qt::PlainText);
    credits->setObjectName(QStringLiteral("aboutCredits"));
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignCenter);
    credits->setFixedWidth(340);
    QFont small = credits->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    credits->setFont(small);
    QPalette secondary = credits->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    credits->setPalette(secondary);
    layout->addWidget(credits);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Ties the dialog to the size its contents ask for, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void showAboutPanel(std::unique_ptr<AboutPanel>& panel, const std::function<void()>& activate) {
    if (!panel) {
        panel = std::make_unique<AboutPanel>(AppIdentity::current(), NetworkUse::thisBuild());
        // The caller's unique_ptr owns the panel, so closing may only hide it. Deletion on close
        // would leave that pointer dangling for the next call.
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    panel->show();
    // An open panel may lie behind other windows, where show alone changes nothing.
    panel->raise();
    panel->activateWindow();
    // An empty std::function throws when called, hence the test.
    if (activate) activate();
}

}  // namespace Marrowfen
