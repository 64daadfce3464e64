/*
 * Shows the updaters' messages as alerts, and builds the texts for them. Each alert is preceded by
 * activating the application; a plain message has one button, and an offer turns the index of the
 * chosen button into accept or decline. The text functions keep no state and take the name and
 * versions from their caller.
 */
#include "Marrowfen/update/UpdatePrompts.h"

#include "Marrowfen/Desktop/AlertPresenter.h"
#include "Marrowfen/Desktop/AppActivation.h"
#include "Marrowfen/Desktop/Workspace.h"

namespace Marrowfen {

AlertUpdatePrompts::AlertUpdatePrompts(AlertPresenter& alerts, AppActivation& activation, Workspace& workspace)
    : alerts_(alerts), activation_(activation), workspace_(workspace) {}

void AlertUpdatePrompts::inform(const QString& title, const QString& message) {
    activation_.activate();
    alerts_.run(Alert{title.toStdString(), message.toStdString(), {"OK"}, Alert::Style::informational});
}

// Returns only after the alert has been answered, so callers must expect other events to be
// handled in the meantime.
UpdatePrompts::Answer AlertUpdatePrompts::offer(const QString& title, const QString& message,
                                                const QString& acceptButton, const QString& declineButton) {
    activation_.activate();
    // The alert's first button is its default and also what a dismissal
    // answers, so declining comes first: nothing opens unless chosen.
    const int chosen = alerts_.run(Alert{title.toStdString(),
                                         message.toStdString(),
                                         {declineButton.toStdString(), acceptButton.toStdString()},
                                         Alert::Style::informational});
    // Index 1 is the accept button; any other result declines.
    return chosen == 1 ? Answer::accept : Answer::decline;
}

void AlertUpdatePrompts::openPage(const std::string& url) {
    workspace_.open(url);
}

namespace UpdateTexts {

QString upToDateTitle() {
    return QStringLiteral("You’re up to date");
}

// Besides an ordinary up-to-date result, Updater shows this when the probe finds the feed gone.
QString upToDateMessage(const QString& appName, const QString& appVersion) {
    return appName + u' ' + appVersion + QStringLiteral(" is the newest version. ") + appName +
           QStringLiteral(" checks for updates on its own and will let you know when there’s a new one.");
}

QString failedTitle() {
    return QStringLiteral("Couldn’t check for updates");
}

// Serves both a failed probe in Updater and a failed read in BuiltInUpdateFramework.
QString failedMessage(const QString& appName) {
    return QStringLiteral("Check your internet connection and try again. ") + appName +
           QStringLiteral(" also checks on its own about once a day.");
}

QString noFeedMessage(const QString& appName) {
    return QStringLiteral("This build of ") + appName + QStringLiteral(" has no update feed.");
}

QString newVersionTitle(const QString& appName) {
    return QStringLiteral("A new version of ") + appName + QStringLiteral(" is available");
}

// The new version comes before the installed one: 2.1 and 2.0 give "2.1 is available; you have
// 2.0".
QString newVersionMessage(const QString& appName, const QString& newVersion, const QString& appVersion) {
    return appName + u' ' + newVersion + QStringLiteral(" is available; you have ") + appVersion +
           QStringLiteral(". Open its download page?");
}

QString openPageButton() {
    return QStringLiteral("Open Download Page");
}

QString laterButton() {
    return QStringLiteral("Later");
}

}  // namespace UpdateTexts

}  // namespace Marrowfen
