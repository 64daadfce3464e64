#pragma once
// The Setup pane of the main window: the permission checklist. One card per
// permission this desktop has (Accessibility with its key watcher, the
// file-manager extension, the optional control of the file manager), a card
// about the protected folders where the system protects them, and "Done",
// which ends onboarding.
//
// What each card shows is decided by the plain functions below from the
// model's values, so it is tested without widgets. A permission that this
// system lacks gets no card and counts for nothing: the badge and the ready
// state count only the cards shown, so the pane never asks for something
// that cannot be granted here.

#include "Marrowfen/model/Permission.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Marrowfen/base/Observable.h"
#endif

namespace Marrowfen {

class AppModel;

// The model's values the pane reads.
struct SetupState {
    bool trusted = false;
    bool tapRunning = false;
    bool extensionEnabled = false;
    Permission::Automation automation = Permission::Automation::unknown;
    bool onboardingDone = false;
    bool accessibilityAvailable = true;
    bool extensionAvailable = true;
    bool automationAvailable = true;
    // The extension's state can be changed on a settings page of the
    // system's (the step's button opens it).
    bool extensionSettingsAvailable = true;
    // The system asks once before the application touches the Desktop,
    // Documents, Downloads or an external drive.
    bool protectedFolders = false;

    static SetupState of(const AppModel& model);
};

// How one step's card looks.
enum class StepLook { done, notDone };

struct SetupStep {
    int number = 1;         // 1, 2 or 3
    bool available = true;  // the permission exists here: the card is shown
    QString title;
    QString symbol;
    StepLook look = StepLook::notDone;
    QString statusText;                // "On", "Not on yet"
    QString statusAccessibilityLabel;  // "<title>: on" / "…: not on yet"
    QString description;
    QStringList instructions;            // empty unless not done
    std::optional<QString> buttonTitle;  // only while not done, where the button can do something
    bool keyWatcherWarning = false;      // step 1 only: trusted without the key tap

    bool isDone() const { return look == StepLook::done; }
};

// The step (1, 2 or 3) for these values, shown or not.
SetupStep setupStep(int number, const SetupState& state);
// The steps whose cards are shown, in order: those this desktop has.
std::vector<SetupStep> setupSteps(const SetupState& state);
// Every shown card but the optional control of the file manager is done
// (Accessibility with the key tap, the extension).
bool setupIsAllSet(const SetupState& state);
// "Halvane is ready" or "Set up Halvane".
QString setupTitle(const SetupState& state);
// Whether the "Done" button shows.
bool setupShowsDone(const SetupState& state);
// The sidebar badge of Setup: the shown cards of Accessibility trust and
// the extension that are not on (0, 1 or 2).
int setupBadge(const SetupState& state);

// What the pane's actions reach outside the model.
struct SetupActions {
    // Starts the key tap; true when it runs.
    std::function<bool()> startKeyTap;
    // Closes the window the "Done" button was clicked in.
    std::function<void()> closeWindow;
};

class SetupView : public QWidget {
    Q_OBJECT

public:
    SetupView(AppModel& model, SetupActions actions, QWidget* parent = nullptr);
    ~SetupView() override;

    bool isAllSet() const;
    void openAccessibilitySettings();
    void openExtensionSettings();
    void allowFinderControl();
    void retryKeyTap();
    void finish();

    // Layout values.
    static constexpr int spacing = 18;
    static constexpr int iconSize = 64;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* header(const SetupState& state);
    QWidget* stepCard(const SetupStep& step, int position);
    QWidget* statusBadge(const SetupStep& step);
    QWidget* stepRow(int index, const QString& instruction);
    QWidget* keyWatcherWarning();
    void runStepAction(int number);

    AppModel& model_;
    SetupActions actions_;
    std::vector<Subscription> watches_;
    QWidget* content_ = nullptr;
};

}  // namespace Marrowfen
