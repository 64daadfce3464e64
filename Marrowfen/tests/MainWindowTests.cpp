// The main window and its panes as widgets, over fake layers and a
// temporary settings folder: selection, appearance on every showing,
// badges, the notice bar, the Setup actions, the settings controls with the
// debounced save, the Send To favourites end to end, Open at Login, the
// undo history; and a screenshot of every pane.

#include "AppTestSupport.h"
#include "Screenshot.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeFolderPicker.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/menus/AppCommands.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/widgets/Symbols.h"
#include "Marrowfen/Desktop/FolderPicker.h"
#include "Marrowfen/windows/AboutPanel.h"
#include "Marrowfen/windows/HelpView.h"
#include "Marrowfen/windows/HistoryView.h"
#include "Marrowfen/windows/MainView.h"
#include "Marrowfen/windows/SceneWindow.h"
#include "Marrowfen/windows/SendToSettings.h"
#include "Marrowfen/windows/SettingsView.h"
#include "Marrowfen/windows/SetupView.h"
#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/SendTo.h"
#include "Platform/FileSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Marrowfen;
using namespace std::chrono_literals;
using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using MarrowfenKit::QuarantineRecord;
using Platform::FileURL;
using Automation = Permission::Automation;
namespace FS = Platform::FileSystem;

namespace {

// Runs the real main window widgets in front of fakes, and checks both what the widgets show and
// what reaches the model, the fakes and the settings file. Fixture owns one such set: the model
// sits on the fake layers, and the window is built over the model when first asked for. Tests
// click widgets or set model values, advance the fake scheduler to let time pass, and drain the
// fake executor to run the queued work. Changes to a fake are not seen until the window is shown
// or the permissions are refreshed.
struct Fixture {
    // Without an argument the fake login items are used; a test can pass the real ones instead.
    // The list is positional, so it must keep the order in which Layers expects its parts.
    explicit Fixture(std::shared_ptr<LoginItems> loginItems = nullptr)
        : layers{fake.scheduler,
                 fake.executor,
                 fake.pasteboard,
                 fake.workspace,
                 fake.alerts,
                 fake.activation,
                 fake.windowOpener,
                 loginItems != nullptr ? std::move(loginItems) : fake.loginItems,
                 fake.trash,
                 fake.fileManagers,
                 fake.runningApps,
                 fake.accessibility,
                 fake.extensionStatus,
                 fake.automationConsent,
                 fake.focus,
                 fake.keyPoster,
                 fake.commands,
                 fake.extensionRegistry,
                 fake.beep,
                 fake.finder} {}

    // The window's content, shown in a window of the main window's size.
    MainView& view() {
        // The window is built late so that a test can prepare fakes and model first. Later calls
        // return the same object, so hiding and showing it tests one window over time.
        if (!main) {
            main = std::make_unique<MainView>(*model, services());
            main->resize(780, 560);
        }
        return *main;
    }

    // The callbacks capture this and read the fixture's members when they are called. That is why
    // a test can change installed or tapStarts after the window was built and see the effect.
    MainViewServices services() {
        return MainViewServices{[this](const std::string& id) { opened.push_back(id); },
                                picker,
                                [this](MarrowfenKit::TerminalApp app) { return installed.count(app) > 0; },
                                home,
                                NetworkUse{},
                                [this] { return tapStarts; },
                                [this] { ++closes; },
                                [] { return nullptr; }};
    }

    template <class T>
    T* pane() {
        // The cast gives null when another kind of pane is shown, so comparing the result with
        // null tells which pane is up. The call also builds the window if there is none yet.
        return qobject_cast<T*>(view().paneView());
    }

    void settle() {
        // Handling events can post new ones, such as layout requests, so the queue is run three
        // times before geometry is read or rebuilt widgets are looked up.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    // The order of these members matters: they are constructed from top to bottom, and layers
    // needs fake, while model needs layers, settings and panels. Being last, main is destroyed
    // first, while the model it refers to still exists.
    TestSupport::TempDir dir;
    FakeLayers fake;
    FakePanelServices panels;
    Layers layers;
    FakeFolderPicker picker;
    std::set<MarrowfenKit::TerminalApp> installed{MarrowfenKit::TerminalApp::terminal};
    bool tapStarts = false;
    int closes = 0;
    std::vector<std::string> opened;
    FileURL home = dir / "home";
    // The file lies in the temporary home and doesn't exist at first, so a test can take its
    // appearance as proof of a save.
    FileURL settings = dir / "home/.config/Marrowfen/config.json";
    std::unique_ptr<AppModel> model = std::make_unique<AppModel>(layers, settings, panels.services());
    std::unique_ptr<MainView> main;
};

template <class T>
T* child(QWidget& in, const char* name) {
    // The search goes through all levels and matches type and name. A missing widget ends the
    // whole test program, so tests that expect one to be absent call findChild directly.
    T* found = in.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no child %s", name);
    return found;
}

QStringList texts(QWidget& in, const char* name) {
    QStringList result;
    // Both kinds of label are collected, clamped ones first, so the result follows the order on
    // screen only where a name is used for one kind. No match gives an empty list rather than a
    // failure.
    for (auto* label : in.findChildren<ClampedLabel*>(QString::fromLatin1(name))) result << label->text();
    for (auto* label : in.findChildren<QLabel*>(QString::fromLatin1(name))) result << label->text();
    return result;
}

// The pane of the fixture's view that is shown, as a screenshot.
void shoot(Fixture& f, const char* name) {
    f.view().show();
    f.settle();
    // QVERIFY in a helper returns from the helper alone: the failure is recorded, but the calling
    // test goes on.
    QVERIFY(!TestSupport::saveScreenshot(f.view(), QString::fromLatin1(name)).isEmpty());
}

void select(Fixture& f, Pane pane) {
    // The pane is chosen through the model, so this works before the window exists as well; the
    // window then opens on that pane.
    f.model->pane.set(pane);
    f.settle();
}

}  // namespace

class MainWindowTests : public QObject {
    Q_OBJECT

private slots:
    // --- The window ----------------------------------------------------

    void selectionFollowsSidebarAndModel() {
        Fixture f;
        MainView& view = f.view();
        QCOMPARE(view.sidebar()->count(), 4);
        QCOMPARE(view.sidebar()->item(0)->text(), QStringLiteral("Setup"));
        QCOMPARE(view.sidebar()->item(3)->text(), QStringLiteral("How to Use"));
        QVERIFY(f.pane<SetupView>() != nullptr);

        // From the sidebar to the model and the pane. The checks follow without settle(), so the
        // switch has to happen within the call.
        view.sidebar()->setCurrentRow(1);
        QCOMPARE(f.model->pane.get(), Pane::settings);
        QVERIFY(f.pane<SettingsView>() != nullptr);

        // The other direction: setting the model moves the sidebar's row. The rows are Setup,
        // Settings, history and help, from 0 to 3.
        f.model->pane.set(Pane::history);
        QCOMPARE(view.sidebar()->currentRow(), 2);
        QVERIFY(f.pane<HistoryView>() != nullptr);

        // Clearing the selection keeps the pane and its row.
        view.sidebar()->setCurrentRow(-1);
        QCOMPARE(f.model->pane.get(), Pane::history);
        QCOMPARE(view.sidebar()->currentRow(), 2);
        QVERIFY(f.pane<HistoryView>() != nullptr);

        f.model->pane.set(Pane::help);
        QVERIFY(f.pane<HelpView>() != nullptr);
    }

    void everyShowingStoresOpenerSetsRegularAndRefreshes() {
        Fixture f;
        // Taken before the window is built, so the one further store expected below covers
        // building and first showing together.
        const int storesBefore = f.fake.windowOpener.stores;
        f.view().show();
        QCOMPARE(f.fake.windowOpener.stores, storesBefore + 1);
        QVERIFY(!f.model->trusted.get());
        QCOMPARE(f.view().badgeCount(Pane::overview), 2);

        f.view().hide();
        f.fake.accessibility.trusted = true;  // granted while the window was closed
        // Set to accessory so that the regular policy found afterwards must come from the second
        // showing and isn't left over from the first.
        f.fake.activation.setPolicy(ActivationPolicy::accessory);
        f.view().show();
        QCOMPARE(f.fake.windowOpener.stores, storesBefore + 2);
        QCOMPARE(f.fake.activation.policy(), ActivationPolicy::regular);
        QVERIFY(f.model->trusted.get());
        // Trust is now there and the extension is still missing, so the badge goes from 2 to 1.
        // The sidebar item carries the same number in its data.
        QCOMPARE(f.view().badgeCount(Pane::overview), 1);
        QCOMPARE(f.view().sidebar()->item(0)->data(Qt::UserRole + 1).toInt(), 1);

        // The stored opener is the one the window was given.
        f.fake.windowOpener.open("rename");
        QCOMPARE(f.opened, std::vector<std::string>{"rename"});
    }

    void historyBadgeCountsEntriesUpToFifty() {
        Fixture f;
        QCOMPARE(f.view().badgeCount(Pane::history), 0);
        // One more than the limit: after 51 records the badge, the sidebar item and the pane's
        // rows must agree on 50. The file needn't exist, because recording doesn't look at it
        // here.
        for (int i = 0; i < 51; ++i) f.model->record("New File", FileChange::created({f.dir / "x"}));
        QCOMPARE(f.view().badgeCount(Pane::history), 50);
        QCOMPARE(f.view().sidebar()->item(2)->data(Qt::UserRole + 1).toInt(), 50);
        select(f, Pane::history);
        QCOMPARE(f.pane<HistoryView>()->findChildren<QWidget*>(QStringLiteral("historyRow")).size(), 50);
        QCOMPARE(f.view().badgeCount(Pane::settings), 0);
        QCOMPARE(f.view().badgeCount(Pane::help), 0);
    }

    void noticeShowsAndGoesEightSecondsLater() {
        Fixture f;
        f.view().show();
        QVERIFY(f.view().noticeBar()->isHidden());
        f.model->notice("Couldn't save settings: <b>disk</b> full", NoticeKind::failure);
        QVERIFY(!f.view().noticeBar()->isHidden());
        QCOMPARE(child<ClampedLabel>(f.view(), "noticeText")->text(),
                 QStringLiteral("Couldn't save settings: <b>disk</b> full"));
        // The two steps meet the limit exactly: at 7999 ms the bar is still there, and 1 ms later,
        // at 8000, it is gone.
        f.fake.scheduler.advance(7999ms);
        QVERIFY(!f.view().noticeBar()->isHidden());
        f.fake.scheduler.advance(1ms);
        QVERIFY(f.view().noticeBar()->isHidden());
    }

    void aHeldNoticeShowsWithoutTheMarkUntilTheWindowWasSeen() {
        Fixture f;
        f.model->holdNotice("Halvane was stopped in the middle of renaming 2 items; the rename was undone.",
                            NoticeKind::information);
        // No window exists yet, and a minute is far longer than a notice lasts. The held notice
        // must survive it, since its 8 seconds begin when it is shown.
        f.fake.scheduler.advance(60s);
        f.view().show();
        QVERIFY(!f.view().noticeBar()->isHidden());
        QVERIFY(f.view().noticeMark()->isHidden());
        // Shown: it goes 8 s later, and the next notice has its mark.
        f.fake.scheduler.advance(8s);
        QVERIFY(f.view().noticeBar()->isHidden());
        f.model->notice("Copied.", NoticeKind::success);
        QVERIFY(!f.view().noticeMark()->isHidden());
    }

    // A failure or a refusal never carries the success's check.
    void noticeMarkFollowsTheKindOfTheNotice_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("symbol");  // empty: no mark
        QTest::newRow("success") << int(NoticeKind::success) << "checkmark.circle.fill";
        QTest::newRow("refusal") << int(NoticeKind::failure) << "exclamationmark.triangle.fill";
        QTest::newRow("information") << int(NoticeKind::information) << "";
    }
    void noticeMarkFollowsTheKindOfTheNotice() {
        QFETCH(int, kind);
        QFETCH(QString, symbol);
        Fixture f;
        f.view().show();
        // Without this earlier notice the information row would prove little: the mark might be
        // hidden simply because it had not been shown so far.
        f.model->notice("Copied.", NoticeKind::success);  // the mark shown before
        f.model->notice("Select something in the file manager first.", NoticeKind(kind));
        QCOMPARE(f.view().noticeMark()->isHidden(), symbol.isEmpty());
        if (!symbol.isEmpty()) QCOMPARE(f.view().noticeMark()->symbol(), symbol);
    }

    // A notice longer than its two lines is read whole: in its tooltip, and
    // opened in the bar, where it stays until closed, also once it has gone.
    void longNoticeIsCutToTwoLinesAndCanBeReadWhole() {
        Fixture f;
        select(f, Pane::help);
        f.view().show();
        std::string text =
            "Halvane was stopped in the middle of renaming 9 items; the rename was not completely "
            "undone; still hidden:";
        // Each name contains markup, and the number tells the names apart, so the check for name 9
        // proves that the tooltip reaches the end of the text.
        for (int i = 1; i <= 9; ++i) {
            text += " “<b>" + std::to_string(i) + "</b>.txt” is still hidden as “.marrowfen-0A1B2C3D-" +
                    std::to_string(i) + "” in “/home/me/Documents/Reports”.";
        }
        f.model->notice(text, NoticeKind::failure);
        f.settle();
        shoot(f, "main-window-long-notice");
        QCOMPARE(child<ClampedLabel>(f.view(), "noticeText")->lines().size(), 2);
        QVERIFY(!f.view().noticeShowAll()->isHidden());
        // The tooltip holds the end too, every name shown as typed.
        const QString tip = f.view().noticeBar()->toolTip();
        // Qt tooltips can interpret markup, so the name's brackets must be escaped there, while
        // the plain text view further down holds the text unescaped.
        QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;9&lt;/b&gt;.txt")));
        QVERIFY(!tip.contains(QStringLiteral("<b>")));

        QTest::mouseClick(f.view().noticeShowAll(), Qt::LeftButton);
        f.settle();
        shoot(f, "main-window-long-notice-open");
        QCOMPARE(f.view().noticeWhole()->toPlainText(), QString::fromStdString(text));
        QVERIFY(f.view().noticeWhole()->isVisible());
        QCOMPARE(f.view().noticeShowAll()->text(), QStringLiteral("Show Less"));
        // The model drops its notice on time as usual, but the opened bar keeps its own text on
        // display, so the two are checked separately.
        f.fake.scheduler.advance(AppModel::noticeDuration);
        QVERIFY(!f.model->lastNotice.get());
        QVERIFY(f.view().noticeWhole()->isVisible());  // still being read

        // This click closes the opened text. Its notice has already expired, so the bar goes away
        // entirely instead of shrinking back to two lines.
        QTest::mouseClick(f.view().noticeShowAll(), Qt::LeftButton);
        QVERIFY(f.view().noticeBar()->isHidden());

        // A notice that fits its lines offers nothing more.
        f.model->notice("Copied.", NoticeKind::success);
        f.settle();
        QVERIFY(f.view().noticeShowAll()->isHidden());
        QVERIFY(f.view().noticeWhole()->isHidden());
    }

    void paneKeepsNineHundredInAWideColumn() {
        Fixture f;
        select(f, Pane::settings);
        f.view().resize(780, 560);
        shoot(f, "main-window-780x560");
        QVERIFY(child<QWidget>(f.view(), "paddedPane")->width() <= MainView::paneMaximumWidth);
        QCOMPARE(f.view().sidebar()->width() >= MainView::sidebarMinimumWidth, true);

        // Far wider than the column needs: the pane must stop at its maximum and stay at the left
        // edge, with the spare room to its right.
        f.view().resize(1400, 700);
        shoot(f, "main-window-wide");
        QWidget* padded = child<QWidget>(f.view(), "paddedPane");
        QCOMPARE(padded->width(), MainView::paneMaximumWidth);
        QCOMPARE(padded->x(), 0);
        // The padding counts towards the maximum, once on each side, so the pane inside is
        // narrower by two paddings.
        QCOMPARE(f.view().paneView()->width(), MainView::paneMaximumWidth - 2 * MainView::panePadding);
    }

    // --- Setup ---------------------------------------------------------

    void setupAsThisSystemShowsIt() {
        Fixture f;
        // These are set before shoot() builds and shows the window, whose first showing reads
        // them.
        f.fake.accessibility.available = false;
        f.fake.automationConsent.available = false;
        f.fake.extensionStatus.managementInterface = false;
        shoot(f, "setup-linux-extension-missing");
        SetupView* setup = f.pane<SetupView>();
        // Only the extension's card: no card for a permission this system
        // lacks, and none about protected folders.
        QVERIFY(setup->findChild<Card*>(QStringLiteral("stepCard1")) == nullptr);
        QVERIFY(setup->findChild<Card*>(QStringLiteral("stepCard3")) == nullptr);
        QVERIFY(setup->findChild<Card*>(QStringLiteral("foldersCard")) == nullptr);
        Card* card = child<Card>(*setup, "stepCard2");
        // The object name keeps the step's own number, 2, while the spoken name counts the cards
        // on screen, so the sole card is "Step 1".
        QCOMPARE(card->accessibleName(), QStringLiteral("Step 1"));
        QCOMPARE(texts(*card, "statusText"), QStringList{"Not on yet"});
        // There is no settings page for extensions to open, so the card offers no button at all.
        QVERIFY(card->findChildren<QPushButton*>().isEmpty());
        QCOMPARE(f.view().badgeCount(Pane::overview), 1);
        QCOMPARE(child<QLabel>(*setup, "setupTitle")->text(), QStringLiteral("Set up Halvane"));

        f.fake.extensionStatus.enabled = true;
        // Changing the fake tells nobody; the model has to read the permissions again before the
        // window can follow.
        f.model->refreshPermissions();
        f.settle();
        shoot(f, "setup-linux");
        // Looked up again after the refresh, so the checks hold even if the pane was rebuilt.
        setup = f.pane<SetupView>();
        QVERIFY(setup->isAllSet());
        QCOMPARE(child<QLabel>(*setup, "setupTitle")->text(), QStringLiteral("Halvane is ready"));
        QCOMPARE(f.view().badgeCount(Pane::overview), 0);
        QCOMPARE(texts(*child<Card>(*setup, "stepCard2"), "statusText"), QStringList{"On"});
    }

    void setupWithNothingGranted() {
        Fixture f;
        f.fake.automationConsent.available = true;
        shoot(f, "setup-nothing-granted");
        SetupView& setup = *f.pane<SetupView>();
        QCOMPARE(child<QLabel>(setup, "setupTitle")->text(), QStringLiteral("Set up Halvane"));
        // Each unfinished card must have at least two instruction rows and a visible button.
        for (const char* card : {"stepCard1", "stepCard2", "stepCard3"}) {
            QWidget* c = child<Card>(setup, card);
            QCOMPARE(c->findChildren<QWidget*>(QStringLiteral("stepRow")).size() >= 2, true);
            QCOMPARE(child<QPushButton>(*c, "settingsButton")->isVisible(), true);
        }
        // With all three cards shown, the spoken number and the step's own number are the same.
        QCOMPARE(child<Card>(setup, "stepCard2")->accessibleName(), QStringLiteral("Step 2"));
        QCOMPARE(child<QWidget>(*child<Card>(setup, "stepCard2"), "statusBadge")->accessibleName(),
                 QStringLiteral("File manager extension: the right-click menu: not on yet"));
        QVERIFY(child<QPushButton>(setup, "doneButton")->isVisible());

        // The three buttons' actions.
        child<QPushButton>(*child<Card>(setup, "stepCard1"), "settingsButton")->click();
        // One click does two things: it makes the system ask for trust and opens the accessibility
        // page.
        QCOMPARE(f.fake.accessibility.prompts, 1);
        QCOMPARE(f.fake.accessibility.shownSettings,
                 std::vector<AccessibilityTrust::SettingsPage>{AccessibilityTrust::SettingsPage::accessibility});
        child<QPushButton>(*child<Card>(setup, "stepCard2"), "settingsButton")->click();
        QCOMPARE(f.fake.extensionStatus.managementShown, 1);
        // Counted just before the click, so that calls made while the window was being shown don't
        // matter.
        const auto callsBefore = f.fake.finder.calls.size();
        child<QPushButton>(*child<Card>(setup, "stepCard3"), "settingsButton")->click();
        QCOMPARE(f.fake.finder.calls.size(), callsBefore + 1);
        // There is no separate request for control: the button makes an ordinary call to the file
        // manager, here for its front folder, and that call is what leads the system to ask.
        QCOMPARE(f.fake.finder.calls.back(), std::string("frontFinderFolder"));
    }

    void trustedWithoutKeyTapWarnsAndRetries() {
        Fixture f;
        f.fake.accessibility.trusted = true;
        shoot(f, "setup-trusted-no-key-tap");
        SetupView* setup = f.pane<SetupView>();
        QWidget* warning = child<QWidget>(*setup, "keyWatcherWarning");
        QVERIFY(warning->isVisible());
        // The tap isn't running either, but the badge leaves it out.
        QCOMPARE(f.view().badgeCount(Pane::overview), 1);  // the extension only

        child<QPushButton>(*warning, "inputMonitoringButton")->click();
        QCOMPARE(f.fake.accessibility.shownSettings,
                 std::vector<AccessibilityTrust::SettingsPage>{AccessibilityTrust::SettingsPage::inputMonitoring});
        // The first try comes while tapStarts is false, so the service reports failure and the
        // model must not claim a running tap.
        child<QPushButton>(*warning, "tryAgainButton")->click();
        QVERIFY(!f.model->tapRunning.get());
        // From here the same service reports success, and the next click must turn the card to
        // "On".
        f.tapStarts = true;
        child<QPushButton>(*setup, "tryAgainButton")->click();
        QVERIFY(f.model->tapRunning.get());
        f.settle();
        // The warning may be removed or merely hidden; both count as gone.
        QVERIFY(setup->findChild<QWidget*>(QStringLiteral("keyWatcherWarning")) == nullptr ||
                !setup->findChild<QWidget*>(QStringLiteral("keyWatcherWarning"))->isVisible());
        QCOMPARE(texts(*child<Card>(*setup, "stepCard1"), "statusText"), QStringList{"On"});
    }

    void deniedControlOpensAutomationSettings() {
        Fixture f;
        // Shown before the state is set by hand: the window is then already visible when shoot()
        // calls show() again, so no new showing follows that could refresh the state.
        f.view().show();
        f.model->automation.set(Automation::denied);
        f.fake.automationConsent.available = true;
        shoot(f, "setup-finder-control-denied");
        QWidget* card = child<Card>(*f.pane<SetupView>(), "stepCard3");
        QCOMPARE(child<QPushButton>(*card, "settingsButton")->text(), QStringLiteral("Open Automation Settings"));
        // A denied card has a single instruction, where the card for asking has two.
        QCOMPARE(card->findChildren<QWidget*>(QStringLiteral("stepRow")).size(), 1);
        child<QPushButton>(*card, "settingsButton")->click();
        QCOMPARE(f.fake.automationConsent.settingsShown, 1);
    }

    void doneEndsOnboardingAndCloses() {
        Fixture f;
        f.fake.accessibility.trusted = true;
        f.fake.extensionStatus.enabled = true;
        f.tapStarts = true;
        f.view().show();
        // Set by hand, because Done doesn't start the tap; with it the window has everything it
        // needs to be all set.
        f.model->tapRunning.set(true);
        child<QPushButton>(*f.pane<SetupView>(), "doneButton")->click();
        QVERIFY(f.model->config.get().onboardingDone);
        QCOMPARE(f.closes, 1);
        f.settle();
        shoot(f, "setup-all-set");
        QVERIFY(f.pane<SetupView>()->findChild<QPushButton*>(QStringLiteral("doneButton")) == nullptr);
        // Saving takes two steps: the scheduler first has to pass the 400 ms delay, then the
        // executor has to run the write. Loading the file proves that the flag reached the disk.
        f.fake.scheduler.advance(400ms);
        f.fake.executor.drain();
        QVERIFY(MarrowfenKit::ConfigFile::load(f.settings).onboardingDone);
    }

    // --- Settings ------------------------------------------------------

    void reminderSwitchFollowsCutPasteAndKeepsItsValue() {
        Fixture f;
        f.model->refreshPermissions();  // keys can be watched here
        select(f, Pane::settings);
        SettingsView& settings = *f.pane<SettingsView>();
        auto* cutPaste = child<QCheckBox>(settings, "cutPaste");
        auto* reminder = child<QCheckBox>(settings, "showCutHUD");
        // Off and on again, so that the value checked at the end was written by the switch itself.
        reminder->click();  // off
        QVERIFY(!f.model->config.get().showCutHUD);
        reminder->click();  // on again
        cutPaste->click();
        QVERIFY(!f.model->config.get().cutPaste);
        // Turning Cut and Paste off disables the reminder but leaves its tick alone, so the user's
        // choice is back unchanged when the feature is turned on again.
        QVERIFY(!reminder->isEnabled());
        QVERIFY(reminder->isChecked());
        shoot(f, "settings-cut-paste-off");
        cutPaste->click();
        QVERIFY(reminder->isEnabled());
        QVERIFY(reminder->isChecked());
        QVERIFY(f.model->config.get().showCutHUD);
    }

    // Without a key source (as here) the key options are not offered; the
    // reminder stays, as a cut made in the file manager shows it too.
    void keyOptionsOnlyWithAKeySource() {
        Fixture f;
        f.fake.accessibility.available = false;
        f.model->refreshPermissions();
        select(f, Pane::settings);
        SettingsView& settings = *f.pane<SettingsView>();
        auto* keys = child<Card>(settings, "keysCard");
        QCOMPARE(keys->title(), QStringLiteral("Cut and Paste"));
        QVERIFY(child<QCheckBox>(settings, "cutPaste")->isHidden());
        QVERIFY(child<QCheckBox>(settings, "goToShortcut")->isHidden());
        QVERIFY(child<QLabel>(settings, "keysCaption")->isHidden());
        auto* reminder = child<QCheckBox>(settings, "showCutHUD");
        QVERIFY(!reminder->isHidden());
        // The config is changed as a whole: copied, edited and set back. Here Cut and Paste is off
        // and the reminder must still be usable, because no key source is available.
        auto config = f.model->config.get();
        config.cutPaste = false;
        f.model->config.set(config);
        QVERIFY(reminder->isEnabled());
        QCOMPARE(child<ClampedLabel>(settings, "livesIn")->text(),
                 QStringLiteral("Halvane lives in the system tray; quitting it turns Cut and Paste off. The Halvane "
                                "menu in the file manager reopens it when needed."));
        shoot(f, "settings-linux");

        // Where keys can be watched, they are offered.
        f.fake.accessibility.available = true;
        f.model->refreshPermissions();
        // The same card object is read again, so the refresh must change it in place.
        QCOMPARE(keys->title(), QStringLiteral("Keys in the file manager"));
        QVERIFY(!child<QCheckBox>(settings, "cutPaste")->isHidden());
        QCOMPARE(child<QCheckBox>(settings, "cutPaste")->text(),
                 QStringLiteral("Ctrl+X cuts, Ctrl+V moves (true Cut and Paste)"));
        // The stored config still has Cut and Paste off. Now that keys can be watched, that switch
        // governs the reminder again and disables it.
        QVERIFY(!reminder->isEnabled());
    }

    // The wheel over a picker leaves the choice alone and goes on to the
    // pane (the desktop's wheel events pass an ignored event to the parent,
    // here the scrolling pane).
    void wheelOverAPickerLeavesTheChoice() {
        Fixture f;
        select(f, Pane::settings);
        f.view().show();
        f.settle();
        for (const char* name : {"pathStylePicker", "terminalPicker"}) {
            auto* picker = child<QComboBox>(*f.pane<SettingsView>(), name);
            const auto before = f.model->config.get();
            const int index = picker->currentIndex();
            const QPointF at(5, 5);
            // An angle of -120 is one notch downwards, which would normally move a combo box to
            // its next entry.
            QWheelEvent wheel(at, picker->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(picker, &wheel);
            // A new event counts as accepted until someone ignores it, so this shows that the
            // picker ignored it explicitly.
            QVERIFY2(!wheel.isAccepted(), name);
            QCOMPARE(picker->currentIndex(), index);
            QVERIFY(f.model->config.get() == before);
        }
    }

    // Two changes 0.3 s apart write the file once, 0.4 s after the second.
    void quickSwitchChangesSaveOnce() {
        Fixture f;
        select(f, Pane::settings);
        auto* goTo = child<QCheckBox>(*f.pane<SettingsView>(), "goToShortcut");
        goTo->click();
        f.fake.scheduler.advance(300ms);
        child<QCheckBox>(*f.pane<SettingsView>(), "renameNewFiles")->click();
        // Now 300 + 399 = 699 ms after the first change. Its own 400 ms have long passed without a
        // write, so the second change must have restarted the delay; the file is due at 700 ms.
        f.fake.scheduler.advance(399ms);
        QVERIFY(!FS::exists(f.settings));
        f.fake.scheduler.advance(1ms);
        f.fake.executor.drain();
        QVERIFY(FS::exists(f.settings));
        QCOMPARE(f.fake.extensionRegistry->registerCalls, 1);
        const auto saved = MarrowfenKit::ConfigFile::load(f.settings);
        QVERIFY(!saved.goToShortcut);
        QVERIFY(!saved.renameNewFiles);
        // More time passes to catch a second save from a timer that was left running.
        f.fake.scheduler.advance(5s);
        QCOMPARE(f.fake.extensionRegistry->registerCalls, 1);
    }

    // "Start renaming a new file right away" only where the rename key can
    // reach the file manager.
    void renameSettingFollowsTheBridge() {
        Fixture f;
        select(f, Pane::settings);
        auto* rename = child<QCheckBox>(*f.pane<SettingsView>(), "renameNewFiles");
        QVERIFY(!rename->isHidden());
        // The option must disappear as soon as the model value changes, without a new showing.
        f.model->bridge.modify([](BridgeAvailability& a) { a.startRename = false; });
        QVERIFY(rename->isHidden());
    }

    void pickersWriteOnlyChanges() {
        Fixture f;
        f.installed = {MarrowfenKit::TerminalApp::terminal, MarrowfenKit::TerminalApp::warp};
        select(f, Pane::settings);
        auto* terminal = child<QComboBox>(*f.pane<SettingsView>(), "terminalPicker");
        QStringList items;
        for (int i = 0; i < terminal->count(); ++i) items << terminal->itemText(i);
        // Only what can start here: the system's terminal, then the others installed.
        QCOMPARE(items, QStringList({"Terminal", "Warp"}));
        QVERIFY(terminal->maximumWidth() <= SettingsView::pickerMaximumWidth);

        int notified = 0;
        Subscription s = f.model->config.observe([&](const auto&) { ++notified; });
        // Qt emits activated when a user picks an entry, even the current one, so emitting it
        // stands in for the pick. Choosing the same terminal must neither notify nor save.
        emit terminal->activated(0);  // the item already chosen
        QCOMPARE(notified, 0);
        f.fake.scheduler.advance(1s);
        QVERIFY(!FS::exists(f.settings));
        emit terminal->activated(1);
        QCOMPARE(f.model->config.get().terminal, MarrowfenKit::TerminalApp::warp);
        auto* style = child<QComboBox>(*f.pane<SettingsView>(), "pathStylePicker");
        emit style->activated(1);
        QCOMPARE(f.model->config.get().pathStyle, MarrowfenKit::PathStyle::tilde);
        // One notification for the terminal and one for the path style; the first pick added none.
        QCOMPARE(notified, 2);

        // A terminal installed later is offered at the next drawing; the
        // choice stays on the stored one.
        f.installed.insert(MarrowfenKit::TerminalApp::ghostty);
        f.view().hide();
        f.view().show();
        QCOMPARE(terminal->itemText(1), QStringLiteral("Ghostty"));
        QCOMPARE(terminal->currentText(), QStringLiteral("Warp"));

        // A stored terminal that cannot start here (iTerm, or one removed
        // since) shows as the system's, and the stored value stays.
        auto config = f.model->config.get();
        // The picker shows a substitute, but merely showing it must not write it back: the stored
        // terminal stays iTerm.
        config.terminal = MarrowfenKit::TerminalApp::iTerm;
        f.model->config.set(config);
        QCOMPARE(terminal->currentText(), QStringLiteral("Terminal"));
        QCOMPARE(f.model->config.get().terminal, MarrowfenKit::TerminalApp::iTerm);
        for (int i = 0; i < terminal->count(); ++i) QVERIFY(!terminal->itemText(i).contains(QStringLiteral("iTerm")));
    }

    void openAtLoginWritesAndRemovesTheAutostartEntry() {
        TestSupport::TempDir config;
        // Set before the fixture is built, because its real login items look for their entry
        // beneath this folder.
        TestSupport::ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
        Fixture f(std::make_shared<XdgLoginItems>("/usr/bin/marrowfen"));
        select(f, Pane::settings);
        auto* login = child<QCheckBox>(*f.pane<SettingsView>(), "openAtLogin");
        QVERIFY(!login->isChecked());
        login->click();
        // The click only queues the change; the entry is written or removed when the executor
        // runs.
        f.fake.executor.drain();
        QVERIFY(FS::exists(config / "autostart/marrowfen.desktop"));
        QVERIFY(login->isChecked());
        login->click();
        f.fake.executor.drain();
        QVERIFY(!FS::exists(config / "autostart/marrowfen.desktop"));
        QVERIFY(!login->isChecked());
    }

    void refusedOpenAtLoginShowsTheNoticeAndTheRealState() {
        Fixture f;
        f.fake.loginItems->failure = "the autostart folder is a file";
        select(f, Pane::settings);
        auto* login = child<QCheckBox>(*f.pane<SettingsView>(), "openAtLogin");
        login->click();
        f.fake.executor.drain();
        QCOMPARE(f.model->lastNotice.get().value_or(""),
                 std::string("Couldn't change Open at Login: the autostart folder is a file"));
        // The click itself ticked the box, so it has to be set back to the real state after the
        // refusal, or it would claim a login item that doesn't exist.
        QVERIFY(!login->isChecked());
    }

    // --- Send To ----------------------------------------------------------

    // Added in the card, saved after the debounce, and among the rows the
    // extension builds from that file.
    void favoriteReachesTheExtensionsMenu() {
        Fixture f;
        const FileURL projects = f.dir / "home/Projects";
        FS::createDirectories(projects);
        select(f, Pane::settings);
        auto& card = *child<SendToSettings>(*f.pane<SettingsView>(), "sendToSettings");
        // The picked path ends in "/./" on purpose; the saved favourite must be the plain path.
        f.picker.answer = std::vector<FileURL>{FileURL(projects.path() + "/./")};
        child<QPushButton>(card, "addFolderButton")->click();
        QCOMPARE(f.picker.lastPrompt, std::string("Add to Send To"));
        QCOMPARE(f.picker.lastMessage, std::string("Choose folders to show in the file manager's Send To menu."));
        QVERIFY(!FS::exists(f.settings));
        f.fake.scheduler.advance(400ms);
        f.fake.executor.drain();
        const auto saved = MarrowfenKit::ConfigFile::load(f.settings);
        QCOMPARE(saved.sendToFavorites, std::vector<std::string>{projects.path()});
        // The rows are built from the file just loaded rather than from the model, which covers
        // the whole way from the button to the menu.
        const auto rows =
            MarrowfenKit::SendTo::entries(f.home, MarrowfenKit::SendTo::favoriteFolders(saved.sendToFavorites), {});
        int found = 0;
        for (const auto& row : rows) {
            if (row.group == MarrowfenKit::SendEntry::Group::favorites && row.title == "Projects") ++found;
        }
        QCOMPARE(found, 1);

        // Cancelling the panel changes nothing.
        f.picker.answer.reset();
        int notified = 0;
        Subscription s = f.model->config.observe([&](const auto&) { ++notified; });
        card.addFolders();
        QCOMPARE(notified, 0);

        // The radio button writes the other default.
        child<QRadioButton>(card, "movesRadio")->click();
        QVERIFY(f.model->config.get().sendToMoves);
    }

    void favoritesRowsButtonsAndScreenshots() {
        Fixture f;
        select(f, Pane::settings);
        shoot(f, "send-to-empty");
        auto* card = child<SendToSettings>(*f.pane<SettingsView>(), "sendToSettings");
        QVERIFY(card->findChild<QLabel*>(QStringLiteral("noFavorites")) != nullptr);

        // Two of the three favourites get a real folder. The one in the middle doesn't exist, so
        // its row must keep its name but say that it wasn't found.
        FS::createDirectories(f.dir / "home/Documents/Work");
        FS::createDirectories(f.dir / "elsewhere/<b>x");
        auto config = f.model->config.get();
        config.sendToFavorites = {(f.dir / "home/Documents/Work").path(), "/media/me/Gone Drive/Backups",
                                  (f.dir / "elsewhere/<b>x").path()};
        f.model->config.set(config);
        f.fake.executor.drain();  // the looks at the disk come back
        f.settle();
        f.view().scrollArea()->ensureWidgetVisible(card);
        shoot(f, "send-to-three-favorites");
        QCOMPARE(texts(*card, "favoriteName"), QStringList({"Work", "Backups", "<b>x"}));
        QStringList details = texts(*card, "favoriteDetail");
        // Shortened because it lies in the fixture's home; the third favourite lies beside that
        // home and is shown in full.
        QCOMPARE(details[0], QStringLiteral("~/Documents/Work"));
        QCOMPARE(details[1], QStringLiteral("Not found (its drive may be disconnected)"));
        QCOMPARE(details[2], QString::fromStdString((f.dir / "elsewhere/<b>x").path()));

        auto ups = card->findChildren<QToolButton*>(QStringLiteral("moveUp"));
        auto downs = card->findChildren<QToolButton*>(QStringLiteral("moveDown"));
        QCOMPARE(ups.size(), 3);
        // The ends of the list have no way further: the first row can't go up and the last can't
        // go down.
        QVERIFY(!ups[0]->isEnabled() && ups[1]->isEnabled());
        QVERIFY(downs[1]->isEnabled() && !downs[2]->isEnabled());
        QCOMPARE(ups[1]->accessibleName(), QStringLiteral("Move Backups up"));
        QCOMPARE(card->findChildren<QToolButton*>(QStringLiteral("remove"))[2]->accessibleName(),
                 QStringLiteral("Remove <b>x"));
        // Work changes places with Backups, which gives Backups, Work, <b>x. The removal after it
        // takes the first row, Backups, and leaves two.
        downs[0]->click();
        QCOMPARE(f.model->config.get().sendToFavorites[1], (f.dir / "home/Documents/Work").path());
        // The buttons are looked up again, because those found earlier belong to the rows before
        // the move.
        card->findChildren<QToolButton*>(QStringLiteral("remove"))[0]->click();
        QCOMPARE(f.model->config.get().sendToFavorites.size(), std::size_t{2});
        card->remove(7);  // a stale row
        // Two favourites are left, so row 2 lies just past the end although its target, 1, would
        // be valid. Like the removal of row 7, it must change nothing.
        card->move(2, -1);
        QCOMPARE(f.model->config.get().sendToFavorites.size(), std::size_t{2});
    }

    // --- Undo History -------------------------------------------------------

    void historyRowsButtonAndUndo() {
        Fixture f;
        select(f, Pane::history);
        shoot(f, "history-empty");
        QVERIFY(f.pane<HistoryView>()->findChild<Card*>(QStringLiteral("nothingYet")) != nullptr);
        QVERIFY(f.pane<HistoryView>()->undoButton() == nullptr);

        // These files really exist, because undoing a creation moves the file to the trash.
        const FileURL a = f.dir.file("work/a.txt", "a");
        const FileURL b = f.dir.file("work/b.txt", "b");
        const FileURL c = f.dir.file("work/c.txt", "c");
        f.model->record("New File a", FileChange::created({a}));
        f.model->record("New File b", FileChange::created({b}));
        f.model->record("New File c", FileChange::created({c}));
        HistoryView& history = *f.pane<HistoryView>();
        auto rows = history.findChildren<QWidget*>(QStringLiteral("historyRow"));
        QCOMPARE(rows.size(), 3);
        QStringList titles;
        for (QWidget* row : rows) titles << child<QLabel>(*row, "historyTitle")->text();
        QCOMPARE(titles, QStringList({"New File c", "New File b", "New File a"}));
        // The newest entry, the one that Undo would take next, stands out by its weight; the
        // others are lighter.
        QCOMPARE(child<QLabel>(*rows[0], "historyTitle")->font().weight(), QFont::DemiBold);
        QCOMPARE(child<QLabel>(*rows[1], "historyTitle")->font().weight() < QFont::DemiBold, true);
        // The shading alternates from the top, so rows 0 and 2 have it and row 1 does not.
        QCOMPARE(rows[0]->property("shaded").toBool(), true);
        QCOMPARE(rows[1]->property("shaded").toBool(), false);
        QCOMPARE(rows[2]->property("shaded").toBool(), true);
        QCOMPARE(history.undoButton()->text(), QStringLiteral("Undo New File c"));

        // Undo runs on the executor, so it has to be drained before the trash, the notice and the
        // rows can be checked.
        history.undoButton()->click();
        f.fake.executor.drain();
        f.settle();
        QCOMPARE(f.fake.trash.trashed, std::vector<FileURL>{c});
        // The button is fetched again after each undo, since it must now name the next entry.
        QCOMPARE(f.pane<HistoryView>()->undoButton()->text(), QStringLiteral("Undo New File b"));
        QCOMPARE(f.model->lastNotice.get().value_or(""), std::string("Undid New File c."));
        f.pane<HistoryView>()->undoButton()->click();
        f.fake.executor.drain();
        f.settle();
        QCOMPARE(f.pane<HistoryView>()->undoButton()->text(), QStringLiteral("Undo New File a"));
        QCOMPARE(f.pane<HistoryView>()->findChildren<QWidget*>(QStringLiteral("historyRow")).size(), 1);
    }

    // One Ctrl+Alt+Z in the window undoes exactly one entry: the shortcut
    // is the menu bar's, and the pane's button adds none.
    void oneShortcutPressUndoesOneEntry() {
        Fixture f;
        for (const char* name : {"x1", "x2", "x3"}) {
            // Three entries, so that a second undo from the same key press would show in the
            // counts.
            f.model->record(name, FileChange::created({f.dir.file(name, "x")}));
        }
        f.model->pane.set(Pane::history);
        AppCommands commands(*f.model, f.fake.activation, f.fake.windowOpener, {});
        auto* content = new MainView(*f.model, f.services());
        SceneWindow window(SceneLayout::main(), content);
        window.setMenus(commands.menuBar());
        window.present();
        // Window shortcuts work in the active window, so the key press has to wait until this one
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        f.fake.executor.drain();
        f.settle();
        // One of three entries is gone and one file is in the trash. Two owners of the same
        // shortcut would either undo more or, as Qt treats it as ambiguous, nothing.
        QCOMPARE(f.model->undo.get().entries.size(), std::size_t{2});
        QCOMPARE(f.fake.trash.trashed.size(), std::size_t{1});
    }

    void historyWithOneEntryOfEachKind() {
        Fixture f;
        const FileURL home = f.home;
        // None of these files exist; titles and summaries have to come from the recorded change
        // alone.
        f.model->record("New Files", FileChange::created({home.appending("Desktop/untitled.txt"),
                                                          home.appending("Desktop/untitled 2.txt")}));
        f.model->record("Paste", FileChange::moved({Move(home.appending("a.txt"), home.appending("Documents/a.txt"))}));
        f.model->record("Batch Rename",
                        FileChange::renamed({Move(home.appending("IMG_1.jpg"), home.appending("Trip 1.jpg"))}));
        f.model->record("Unblock <b>x</b>", FileChange::unquarantined({QuarantineRecord(
                                                home.appending("Downloads/x.dmg").path(), {{"xdg.origin.url", "q"}})}));
        select(f, Pane::history);
        shoot(f, "history-each-kind");
        QStringList summaries = texts(*f.pane<HistoryView>(), "historySummary");
        // The newest comes first, so this is the reverse of the order of recording, with the
        // fixture's home shortened to "~".
        QCOMPARE(summaries, QStringList({"x.dmg", "IMG_1.jpg → Trip 1.jpg", "a.txt → ~/Documents",
                                         "~/Desktop/untitled.txt, ~/Desktop/untitled 2.txt"}));
        QCOMPARE(texts(*f.pane<HistoryView>(), "historyTitle").first(), QStringLiteral("Unblock <b>x</b>"));
        const QString time = texts(*f.pane<HistoryView>(), "historyTime").first();
        // The model appends new entries at the end while the pane lists the newest first, so the
        // first row belongs to the last entry.
        QCOMPARE(time, historyTime(f.model->undo.get().entries.back().date));
        QVERIFY(!time.contains(QStringLiteral("2026")) && !time.isEmpty());
    }

    // --- How to Use -------------------------------------------------------

    void helpCardsInOrderWithAlignedExplanations() {
        Fixture f;
        select(f, Pane::help);
        shoot(f, "help");
        QStringList titles;
        for (Card* card : f.pane<HelpView>()->findChildren<Card*>()) titles << card->title();
        QCOMPARE(titles, QStringList({"Cut and Paste", "File manager menu", "Go to Path", "Batch Rename", "Privacy"}));
        const auto rows = f.pane<HelpView>()->findChildren<QWidget*>(QStringLiteral("helpRow"));
        // Kept as a sum of groups, 18 rows in total, so a changed group is easy to adjust.
        QCOMPARE(rows.size(), 4 + 7 + 3 + 4);
        const int x = rows[0]->findChild<ClampedLabel*>()->x();
        // The explanation starts after a key column of fixed width plus the spacing, so it doesn't
        // depend on the length of the key text; a later row must start at the same place.
        QCOMPARE(x, HelpView::keyColumnWidth + HelpView::rowSpacing);
        QCOMPARE(rows[5]->findChild<ClampedLabel*>()->x(), x);
        f.view().scrollArea()->ensureWidgetVisible(f.pane<HelpView>()->findChild<Card*>(QStringLiteral("privacyCard")));
        shoot(f, "help-privacy");
    }

    // How to Use and About say the same of the network, and what this build
    // does: no update feed, and the list of the maker's other apps is the
    // copy that comes with it.
    void privacyTextsAgreeWithEachOtherAndThisBuild() {
        for (const bool updates : {false, true}) {
            for (const bool list : {false, true}) {
                const NetworkUse use{updates, list};
                for (const QString& text : {helpPrivacyText(use), aboutCredits(use)}) {
                    // Both texts are tried with all four combinations of the two flags. The
                    // bundled copy and the daily fetch exclude each other, so exactly one of these
                    // phrases may appear.
                    QCOMPARE(text.contains(QStringLiteral("copy that comes with it")), !list);
                    QCOMPARE(text.contains(QStringLiteral("once a day")), list);
                    QCOMPARE(text.contains(QStringLiteral("never checks for updates")), !updates);
                }
            }
        }
        const NetworkUse build = NetworkUse::thisBuild();
        // The checks above pass made-up flags; these use the build's own, so enabling the feed
        // there must be matched by a change here.
        QVERIFY(!build.kindredFeed);
        QVERIFY(!helpPrivacyText(build).contains(QStringLiteral("download")));
        QVERIFY(!aboutCredits(build).contains(QStringLiteral("download")));
    }

    // The pane scrolls only where it holds more than the window shows.
    void scrollBarOnlyWhereThePaneScrolls() {
        Fixture f;
        f.view().resize(920, 620);
        // Counts the panes that fit. Without the final check the test could pass with all four
        // panes scrolling, and the hidden scroll bar would go untested.
        int still = 0;
        for (const Pane pane : {Pane::overview, Pane::history, Pane::settings, Pane::help}) {
            select(f, pane);
            shoot(f, "scrolling");
            QWidget* content = f.view().scrollArea()->widget();
            // The content is taller than the visible part exactly when there is something to
            // scroll to, and the bar must agree with that.
            const bool scrolls = content->height() > f.view().scrollArea()->viewport()->height();
            QCOMPARE(f.view().scrollArea()->verticalScrollBar()->isVisible(), scrolls);
            if (!scrolls) ++still;
            if (pane == Pane::help) QVERIFY(scrolls);
        }
        QVERIFY(still > 0);
    }

    // Each photograph shows the pane it is named after, and the pane fills
    // the view's width without running past it.
    void settingsAndSetupScreenshots() {
        Fixture f;
        select(f, Pane::settings);
        shoot(f, "settings");
        auto* settings = f.pane<SettingsView>();
        QVERIFY(settings != nullptr && settings->isVisible());
        QVERIFY(settings->width() <= f.view().width());
        select(f, Pane::overview);
        shoot(f, "setup");
        auto* setup = f.pane<SetupView>();
        QVERIFY(setup != nullptr && setup->isVisible());
        QVERIFY(setup->width() <= f.view().width());
        // Selecting Setup replaced the shown pane, so asking for the settings pane now gives null
        // and the earlier settings pointer should no longer be used.
        QVERIFY(f.pane<SettingsView>() == nullptr);
    }
};

HALVANE_TEST_CLASS(MainWindowTests)
#include "MainWindowTests.moc"
