#pragma once
// What the updater shows the user: an informational alert with one "OK"
// button, and the offer of a newer version's page. The real prompts are the
// application's alerts, shown after it is brought forward; the recording
// fake answers as told.

#include <QString>

#include <string>

namespace Marrowfen {

class AlertPresenter;
class AppActivation;
class Workspace;

class UpdatePrompts {
public:
    enum class Answer { accept, decline };

    virtual ~UpdatePrompts() = default;
    // Brings the application forward, then shows a modal alert with the
    // title, the message and one button "OK".
    virtual void inform(const QString& title, const QString& message) = 0;
    // Brings the application forward and asks whether to open the page of a
    // newer version.
    virtual Answer offer(const QString& title, const QString& message, const QString& acceptButton,
                         const QString& declineButton) = 0;
    // Opens a web page with the desktop's browser; a browser that does not
    // start is not reported.
    virtual void openPage(const std::string& url) = 0;
};

// The application's alerts and the desktop's URL handler; the application
// is brought forward before each alert.
class AlertUpdatePrompts final : public UpdatePrompts {
public:
    AlertUpdatePrompts(AlertPresenter& alerts, AppActivation& activation, Workspace& workspace);

    void inform(const QString& title, const QString& message) override;
    Answer offer(const QString& title, const QString& message, const QString& acceptButton,
                 const QString& declineButton) override;
    void openPage(const std::string& url) override;

private:
    AlertPresenter& alerts_;
    AppActivation& activation_;
    Workspace& workspace_;
};

// The texts of the update alerts.
namespace UpdateTexts {
QString upToDateTitle();  // "You’re up to date"
// "<name> <version> is the newest version. <name> checks for updates on its
// own and will let you know when there’s a new one."
QString upToDateMessage(const QString& appName, const QString& appVersion);
QString failedTitle();  // "Couldn’t check for updates"
// "Check your internet connection and try again. <name> also checks on its
// own about once a day."
QString failedMessage(const QString& appName);
// "This build of <name> has no update feed."
QString noFeedMessage(const QString& appName);
QString newVersionTitle(const QString& appName);
QString newVersionMessage(const QString& appName, const QString& newVersion, const QString& appVersion);
QString openPageButton();
QString laterButton();
}  // namespace UpdateTexts

}  // namespace Marrowfen
