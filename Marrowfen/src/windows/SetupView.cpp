/*
 * Shows the setup pane: which permissions matter on this desktop, which are on, and what to do
 * about the others. Data runs one way. SetupState::of() copies what is needed out of the model,
 * setupStep() and the functions after it turn that into texts and flags without touching a widget,
 * and SetupView builds the widgets from the result. A change of an observed value builds the whole
 * content again, so nothing is updated in place. The buttons open the system's settings or ask for
 * consent and start the polling; the outcome returns as a change in the model.
 */
#include "Marrowfen/windows/SetupView.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/model/DesktopText.h"
#include "Marrowfen/widgets/ReplaceContent.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Marrowfen {

namespace {

const QString name = QStringLiteral("Halvane");

// The text with this desktop's words and the application's name put in.
QString withName(const char* text) {
    // For example, "Switch {name} on" becomes "Switch Halvane on". Words of the desktop such as
    // {fileManager} are filled in before the name.
    return desktopText(text).replace(QStringLiteral("{name}"), name);
}

}  // namespace

// Takes a snapshot of plain values. The functions below work on it and not on the model, so they
// can be given any combination of values, and a pane drawn from one snapshot has a title, cards
// and Done button that agree with each other.
SetupState SetupState::of(const AppModel& model) {
    SetupState s;
    s.trusted = model.trusted.get();
    s.tapRunning = model.tapRunning.get();
    s.extensionEnabled = model.extensionEnabled.get();
    s.automation = model.automation.get();
    s.onboardingDone = model.config.get().onboardingDone;
    s.accessibilityAvailable = model.accessibilityAvailable.get();
    s.extensionAvailable = model.extensionAvailable.get();
    s.automationAvailable = model.automationAvailable.get();
    // This value and the next have no observer here; they are read again at each rebuild.
    s.extensionSettingsAvailable = model.layers().extensionStatus.hasManagementInterface();
    s.protectedFolders = Permission::protectsUserFolders;
    return s;
}

// Makes step 1, 2 or 3; any other number gives step 3. Each case fills in the texts as if the step
// were still open, and the block at the end clears the instructions and the button when it is
// done. A new step needs its own case here and in runStepAction(), and a higher limit in
// setupSteps().
SetupStep setupStep(int number, const SetupState& state) {
    SetupStep step;
    step.number = number;
    bool done = false;
    const bool denied = state.automation == Permission::Automation::denied;
    switch (number) {
    case 1:
        step.title = withName("Accessibility: Cut and Paste and {goToKey}");
        step.symbol = QStringLiteral("keyboard");
        step.available = state.accessibilityAvailable;
        // The permission alone isn't enough: the key watcher has to run too. With the permission
        // on and the watcher stopped, the step stays open and gets the warning set at the end.
        done = state.trusted && state.tapRunning;
        step.description = withName(
            "Lets {name} notice {cutKey}, {pasteKey} and {goToKey} while {fileManager} is in front and send "
            "{fileManager} its own Copy and Paste. It looks at those three keys (and Esc) only in {fileManager}, "
            "records nothing, and leaves text fields alone.");
        step.instructions = {QStringLiteral("Click Open Accessibility Settings."),
                             withName("Switch {name} on ({system} may ask for your password)."),
                             QStringLiteral("Come back: Halvane notices within 2 seconds.")};
        step.buttonTitle = QStringLiteral("Open Accessibility Settings");
        break;
    case 2:
        step.title = withName("{FileManager} extension: the right-click menu");
        step.symbol = QStringLiteral("contextualmenu.and.cursorarrow");
        step.available = state.extensionAvailable;
        done = state.extensionEnabled;
        step.description = withName(
            "Adds New File, Send To, Cut, Paste Cut Items Here, Copy as Path, Open Terminal Here, Unblock Download, "
            "Folder Size and Batch Rename to {fileManager}'s right-click menu.");
        // Without a settings page for extensions, buttonTitle stays empty and stepCard() draws no
        // button.
        if (state.extensionSettingsAvailable) {
            step.instructions = {QStringLiteral("Click Open Extension Settings."),
                                 withName("Under {fileManager}'s extensions, switch {name} on.")};
            step.buttonTitle = QStringLiteral("Open Extension Settings");
        } else {
            // The file managers here have no page to switch extensions on:
            // the extension is in place once installed.
            step.instructions = {
                withName("Install {name}: GNOME Files loads its extension from its extensions "
                         "folder, and Dolphin gets its menus when {name} starts.")};
        }
        // Comes last in both cases, so it is numbered 3 where there is a settings page and 2 where
        // there is none.
        step.instructions.append(
            QStringLiteral("Not in the menu yet? Quit GNOME Files with nautilus -q, then open a new window."));
        break;
    default:
        step.number = 3;
        step.title = withName("{FileManager} control (optional): the current folder and selection");
        step.symbol = QStringLiteral("folder.badge.gearshape");
        step.available = state.automationAvailable;
        done = state.automation == Permission::Automation::allowed;
        step.description = withName(
            "Lets Go to Path start from the folder you're in and lets {trayMenu}'s Batch Rename and Folder Size use "
            "what's selected in {fileManager}. Without it Go to Path starts at your home folder; everything in the "
            "right-click menu works anyway.");
        // After a refusal the user is sent to the settings; in the other open states the consent
        // can be asked for directly. allowFinderControl() makes the same distinction, so the
        // button's text and its effect have to change together.
        if (denied) {
            step.instructions = {withName(
                "It was turned off. Click Open Automation Settings and switch {fileManager} on under {name}.")};
            step.buttonTitle = QStringLiteral("Open Automation Settings");
        } else {
            step.instructions = {withName("Click Allow {FileManagerTitle} Control."),
                                 withName("The system asks whether {name} may control {fileManager}: click Allow.")};
            step.buttonTitle = withName("Allow {FileManagerTitle} Control");
        }
        break;
    }
    if (done) {
        step.look = StepLook::done;
        step.statusText = QStringLiteral("On");
        step.statusAccessibilityLabel = step.title + QStringLiteral(": on");
        step.instructions.clear();
        step.buttonTitle.reset();
    } else {
        step.look = StepLook::notDone;
        step.statusText = QStringLiteral("Not on yet");
        step.statusAccessibilityLabel = step.title + QStringLiteral(": not on yet");
        // Set only for step 1 with trusted true and tapRunning false. While the permission itself
        // is missing, the instructions come first and the warning would only distract.
        step.keyWatcherWarning = step.number == 1 && state.trusted && !state.tapRunning;
    }
    return step;
}

// A step that isn't available is left out, but the others keep their numbers: with step 1
// unavailable the result holds numbers 2 and 3. The number therefore says which step it is, not
// where it stands on the pane.
std::vector<SetupStep> setupSteps(const SetupState& state) {
    std::vector<SetupStep> shown;
    for (int n = 1; n <= 3; ++n) {
        SetupStep step = setupStep(n, state);
        if (step.available) shown.push_back(std::move(step));
    }
    return shown;
}

// Step 3 is optional and doesn't hold this back. Unavailable steps aren't in the list, and
// all_of() is true for an empty one, so a desktop that offers no steps counts as ready.
bool setupIsAllSet(const SetupState& state) {
    const auto steps = setupSteps(state);
    return std::all_of(steps.begin(), steps.end(),
                       [](const SetupStep& step) { return step.number == 3 || step.isDone(); });
}

QString setupTitle(const SetupState& state) {
    return setupIsAllSet(state) ? name + QStringLiteral(" is ready") : QStringLiteral("Set up ") + name;
}

// Depends on onboardingDone alone, so the button is there even while steps are still open, and
// stays until finish() has stored the flag.
bool setupShowsDone(const SetupState& state) {
    return !state.onboardingDone;
}

// Counts missing permissions among the available steps, from 0 to 2, and leaves out the optional
// step 3. Step 1 counts by trusted alone: with the permission on and the key watcher stopped it
// adds nothing here, although setupIsAllSet() is still false.
int setupBadge(const SetupState& state) {
    int missing = 0;
    for (const SetupStep& step : setupSteps(state)) {
        if (step.number == 1 && !state.trusted) ++missing;
        if (step.number == 2 && !state.extensionEnabled) ++missing;
    }
    return missing;
}

// --- The pane ---------------------------------------------------------------

SetupView::SetupView(AppModel& model, SetupActions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("setupView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto redraw = [this](const auto&) { rebuild(); };
    // One observer for each model value that SetupState::of() reads with get(). A value added
    // there needs one here as well, or the pane goes on showing the old state until something else
    // changes.
    watches_.push_back(model_.trusted.observe(redraw));
    watches_.push_back(model_.tapRunning.observe(redraw));
    watches_.push_back(model_.extensionEnabled.observe(redraw));
    watches_.push_back(model_.automation.observe(redraw));
    watches_.push_back(model_.config.observe(redraw));
    watches_.push_back(model_.accessibilityAvailable.observe(redraw));
    watches_.push_back(model_.extensionAvailable.observe(redraw));
    watches_.push_back(model_.automationAvailable.observe(redraw));
    // The observers are for later changes; the first content is built here, after the layout that
    // receives it.
    rebuild();
}

SetupView::~SetupView() = default;

bool SetupView::isAllSet() const {
    return setupIsAllSet(SetupState::of(model_));
}

// Builds a complete new content from one snapshot and puts it in place at the end. The widgets are
// made anew each time, so whatever has to outlast a change belongs in the model and not in a
// widget.
void SetupView::rebuild() {
    const SetupState state = SetupState::of(model_);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("setupContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(header(state));
    // Counts the cards shown: if step 1 isn't available, step 2 gets position 1.
    int position = 0;
    for (const SetupStep& step : setupSteps(state)) column->addWidget(stepCard(step, ++position));

    // This card isn't a step. It has no status and no button, and it doesn't count in the
    // positions.
    if (state.protectedFolders) {
        auto* folders = new Card(QStringLiteral("Files on the Desktop, in Documents or Downloads"),
                                 QStringLiteral("folder"), Style::colour(Style::Colour::secondary), content);
        folders->setObjectName(QStringLiteral("foldersCard"));
        folders->addContent(new ClampedLabel(
            withName("The first time {name} creates, renames, moves or unblocks something in one of those folders "
                     "(or on an external drive), {system} asks once whether it may. Click Allow."),
            3));
        column->addWidget(folders);
    }

    if (setupShowsDone(state)) {
        auto* done = new QPushButton(QStringLiteral("Done"), content);
        done->setObjectName(QStringLiteral("doneButton"));
        done->setDefault(true);
        done->setMinimumHeight(32);
        done->setFont(Style::font(Style::TextStyle::title3));
        connect(done, &QPushButton::clicked, this, [this] { finish(); });
        column->addWidget(done, 0, Qt::AlignLeft);
    }

    // The cast relies on the constructor having set a QVBoxLayout; another kind of layout there
    // would make it undefined.
    replaceContent(*static_cast<QVBoxLayout*>(layout()), content_, content);
}

QWidget* SetupView::header(const SetupState& state) {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("setupHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* icon = new QLabel(header);
    icon->setPixmap(QApplication::windowIcon().pixmap(iconSize, iconSize));
    icon->setFixedSize(iconSize, iconSize);
    // An icon may hand back a smaller pixmap than the size asked for; scaling makes it fill the
    // label's fixed square.
    icon->setScaledContents(true);
    icon->setAccessibleName(QString());
    // Without an application icon (none installed) no empty square is left.
    icon->setVisible(!QApplication::windowIcon().isNull());
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(4);
    auto* title = Style::label(setupTitle(state), Style::TextStyle::largeTitle);
    title->setObjectName(QStringLiteral("setupTitle"));
    titles->addWidget(title);
    auto* subtitle = new ClampedLabel(withName("Cut and Paste, New File, Copy as Path, Terminal Here, Unblock, "
                                               "folder sizes, Go to Path and batch rename for {fileManager}."),
                                      2);
    subtitle->setColour(Style::colour(Style::Colour::secondary));
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    return header;
}

QWidget* SetupView::statusBadge(const SetupStep& step) {
    auto* badge = new QWidget();
    badge->setObjectName(QStringLiteral("statusBadge"));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const bool done = step.look == StepLook::done;
    row->addWidget(new SymbolImage(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"),
                                   Style::colour(done ? Style::Colour::green : Style::Colour::secondary), 16));
    auto* text = Style::label(step.statusText, Style::TextStyle::callout, Style::Colour::primary);
    text->setFont(Style::withWeight(text->font(), QFont::DemiBold));
    text->setObjectName(QStringLiteral("statusText"));
    row->addWidget(text);
    row->addStretch(1);
    // The visible text is just "On" or "Not on yet"; the accessible name adds the step's title, so
    // that it makes sense when read out alone.
    badge->setAccessibleName(step.statusAccessibilityLabel);
    return badge;
}

// index counts from 0 and is shown from 1, so the first row has the number 1 and is read out as
// "Step 1: " and the instruction.
QWidget* SetupView::stepRow(int index, const QString& instruction) {
    auto* rowWidget = new QWidget();
    rowWidget->setObjectName(QStringLiteral("stepRow"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* number = new QLabel(QString::number(index + 1));
    number->setTextFormat(Qt::PlainText);
    number->setAlignment(Qt::AlignCenter);
    number->setFixedSize(20, 20);
    number->setFont(Style::withWeight(Style::font(Style::TextStyle::callout), QFont::Bold));
    const QColor fill = Style::colour(Style::Colour::accent, 0.18);
    // The stylesheet takes the colour as red, green and blue from 0 to 255 and the alpha as a
    // fraction. The radius of 10px is half of the label's fixed 20 by 20 and makes it a circle, so
    // the two sizes have to change together.
    number->setStyleSheet(QStringLiteral("background-color: rgba(%1,%2,%3,%4); border-radius: 10px;")
                              .arg(fill.red())
                              .arg(fill.green())
                              .arg(fill.blue())
                              .arg(fill.alphaF()));
    number->setAccessibleName(QString());
    row->addWidget(number, 0, Qt::AlignTop);
    auto* text = new ClampedLabel(instruction, 2);
    row->addWidget(text, 1);
    // The instruction is appended after arg() has run, so a percent sign with a digit in it isn't
    // taken for a placeholder.
    rowWidget->setAccessibleName(QStringLiteral("Step %1: ").arg(index + 1) + instruction);
    return rowWidget;
}

// Appears inside the card of step 1, when keyWatcherWarning is set. Input Monitoring opens that
// settings page, and Try Again starts the key watcher once more; if that works, the change of
// tapRunning rebuilds the pane without the warning.
QWidget* SetupView::keyWatcherWarning() {
    auto* warning = new QWidget();
    warning->setObjectName(QStringLiteral("keyWatcherWarning"));
    auto* row = new QHBoxLayout(warning);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(
        new SymbolImage(QStringLiteral("exclamationmark.triangle.fill"), Style::colour(Style::Colour::orange), 16), 0,
        Qt::AlignVCenter);
    auto* text = new ClampedLabel(withName("Accessibility is on but the key watcher didn't start. Switch {name} on "
                                           "under Input Monitoring too, then click Try Again."),
                                  3);
    text->setFont(Style::font(Style::TextStyle::callout));
    row->addWidget(text, 1);
    auto* input = new QPushButton(QStringLiteral("Input Monitoring"));
    input->setObjectName(QStringLiteral("inputMonitoringButton"));
    input->setFont(Style::font(Style::TextStyle::callout));
    connect(input, &QPushButton::clicked, this,
            [this] { model_.layers().accessibility.showSettings(AccessibilityTrust::SettingsPage::inputMonitoring); });
    row->addWidget(input);
    auto* retry = new QPushButton(QStringLiteral("Try Again"));
    retry->setObjectName(QStringLiteral("tryAgainButton"));
    retry->setFont(Style::font(Style::TextStyle::callout));
    connect(retry, &QPushButton::clicked, this, [this] { retryKeyTap(); });
    row->addWidget(retry);
    return warning;
}

// Two numbers are in use. step.number says which step it is and goes into the object name and to
// runStepAction(); position is its place among the cards shown and is what a screen reader gets.
// With step 1 unavailable, the card of step 2 is "stepCard2" and is read out as "Step 1".
QWidget* SetupView::stepCard(const SetupStep& step, int position) {
    const QColor tint = Style::colour(step.isDone() ? Style::Colour::green : Style::Colour::orange);
    auto* card = new Card(step.title, step.symbol, tint);
    card->setObjectName(QStringLiteral("stepCard%1").arg(step.number));
    // Counted among the cards shown.
    card->setAccessibleName(QStringLiteral("Step %1").arg(position));
    card->addContent(statusBadge(step));
    auto* description = new ClampedLabel(step.description, 5);
    description->setObjectName(QStringLiteral("description"));
    description->setColour(Style::colour(Style::Colour::secondary));
    card->addContent(description);
    // A finished step's card ends with the description; instructions, button and warning are for
    // open steps only.
    if (step.look == StepLook::notDone) {
        auto* rows = new QWidget();
        rows->setObjectName(QStringLiteral("instructions"));
        auto* stack = new QVBoxLayout(rows);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        for (int i = 0; i < step.instructions.size(); ++i) stack->addWidget(stepRow(i, step.instructions[i]));
        card->addContent(rows);
        if (step.buttonTitle) {
            auto* button =
                new QPushButton(Symbols::icon("gearshape", Style::colour(Style::Colour::primary)), *step.buttonTitle);
            button->setObjectName(QStringLiteral("settingsButton"));
            button->setDefault(true);
            // The number is copied into the handler, because step refers to an element of a list
            // that is gone once rebuild() has returned.
            connect(button, &QPushButton::clicked, this, [this, n = step.number] { runStepAction(n); });
            card->contentLayout()->addWidget(button, 0, Qt::AlignLeft);
        }
        if (step.keyWatcherWarning) card->addContent(keyWatcherWarning());
    }
    return card;
}

// Follows the numbering of setupStep(), with step 3 as the default in both.
void SetupView::runStepAction(int number) {
    switch (number) {
    case 1:
        openAccessibilitySettings();
        break;
    case 2:
        openExtensionSettings();
        break;
    default:
        allowFinderControl();
        break;
    }
}

// --- Actions ----------------------------------------------------------------

void SetupView::openAccessibilitySettings() {
    model_.layers().accessibility.prompt();
    model_.layers().accessibility.showSettings(AccessibilityTrust::SettingsPage::accessibility);
    // The switch is made in the system's settings and not in this window, so the click itself
    // brings no result. The polling looks for it, and the observer of trusted then redraws the
    // pane.
    model_.startPermissionPolling();
}

void SetupView::openExtensionSettings() {
    model_.layers().extensionStatus.showManagementInterface();
    model_.startPermissionPolling();
}

// Reads the state again at the click: a refusal leads to the settings, any other state to the
// request for consent. Polling starts in both cases, as the answer comes later.
void SetupView::allowFinderControl() {
    if (model_.automation.get() == Permission::Automation::denied) {
        model_.layers().automationConsent.showSettings();
    } else {
        // The bridge answers later, on this thread; nothing waits for it.
        Permission::requestAutomation(model_.layers());
    }
    model_.startPermissionPolling();
}

void SetupView::retryKeyTap() {
    // The result of the start goes straight into the model, whose observer redraws the pane.
    // Without a start function the watcher counts as not running, and calling the empty function,
    // which would throw, is avoided.
    model_.tapRunning.set(actions_.startKeyTap ? actions_.startKeyTap() : false);
}

// Stores the flag before closing the window, so that the Done button is gone at the next opening.
// closeWindow may be empty; then the pane stays open, only without the button.
void SetupView::finish() {
    auto config = model_.config.get();
    config.onboardingDone = true;
    model_.config.set(std::move(config));
    if (actions_.closeWindow) actions_.closeWindow();
}

// Polling also starts when the pane is shown, so that a permission changed in the system's
// settings without using the buttons here is noticed too.
void SetupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.startPermissionPolling();
}

}  // namespace Marrowfen
