/*
 * Drives a menu through model changes and checks it at two levels: the item list that MenuContent
 * computes from AppModel, and the QMenu that bindMenu keeps in step with the same model. Both are
 * flattened to text lines by the describe overloads and compared with one expected list, built
 * from the fixed tail in below() plus whatever the state puts on top. Most tests build a Fixture,
 * bind a menu first and change the model afterwards, so a passing check also shows that the change
 * reached the menu. Commands, panels, window opening, activation, file manager answers and notice
 * time go through recorders or fakes, so outcomes and their order can be read back.
 */
#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/menus/MenuContent.h"
#include "Marrowfen/model/PanelServices.h"
#include "Screenshot.h"
#include "ShellFixture.h"

#include <QMenuBar>
#include <QSystemTrayIcon>

#include <QMenu>
#include <QPointer>
#include <QtTest>

using namespace Marrowfen;
using Plinthwork::MenuItem;
using Call = FakeAppActivation::Call;

namespace {

// What the menu's commands were asked.
struct Recorder {
    // Plain commands share one list, so their relative order can be compared. Copies carry
    // arguments and are kept apart.
    std::vector<std::string> calls;
    std::vector<std::pair<std::vector<Platform::FileURL>, MarrowfenKit::PathStyle>> copies;

    // The initialisers are positional and nearly all take no arguments, so two swapped entries
    // would still compile and only show up as a wrong name in calls. Each lambda holds this
    // recorder's address: the recorder must stay in place for as long as the commands can run.
    MenuCommands commands() {
        return MenuCommands{
            [this] { calls.push_back("rename"); },
            [this] { calls.push_back("size"); },
            [this](const std::vector<Platform::FileURL>& urls, MarrowfenKit::PathStyle style) {
                copies.emplace_back(urls, style);
            },
            [this] { calls.push_back("updates"); },
            [this] { calls.push_back("more apps"); },
            [this] { calls.push_back("quit"); },
            {},  // no key tap: Cancel Cut clears the model's mirror
        };
    }
};

// Member order matters here: the model is built from the fakes and panels, and content from the
// model and the recorder, so each must be declared after what it uses. Tests declare their QMenu
// after the fixture, which destroys the menu before the model it is bound to.
struct Fixture {
    FakeLayers fakes;
    FakePanelServices panels;
    AppModel model{fakes.layers(), std::nullopt, panels.services()};
    Recorder recorder;
    MenuContent content{model, recorder.commands()};

    Fixture() {
        // With the permission available but not granted, the setup lines would head the menu and
        // displace the cut and notice lines that most tests look for.
        model.accessibilityAvailable.set(true);
        model.trusted.set(true);
    }
};

// "title|shortcut|on/off" per item, "-" for a separator.
QStringList describe(const QList<MenuItem>& items) {
    QStringList lines;
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::separator) {
            lines << QStringLiteral("-");
        } else {
            // PortableText keeps shortcuts as "Ctrl+Q" whatever the platform or language. An item
            // without a shortcut yields an empty middle part, as in "Undo||off".
            lines << item.title + u'|' + item.shortcut.toString(QKeySequence::PortableText) + u'|' +
                         (item.enabled ? QStringLiteral("on") : QStringLiteral("off"));
        }
    }
    return lines;
}

// Same line format for the rendered actions, so one expected list serves both. The text is taken
// raw, including any doubled "&".
QStringList describe(const QMenu& menu) {
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("-");
        } else {
            lines << action->text() + u'|' + action->shortcut().toString(QKeySequence::PortableText) + u'|' +
                         (action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        }
    }
    return lines;
}

// Matches the whole title, so "Undo" does not find "Undo New File". Returns null when nothing
// matches, and most callers use the result directly, so a renamed entry has to be renamed in the
// tests as well.
QAction* actionTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) return action;
    }
    return nullptr;
}

// The fifteen lines present in every state while the selection can be read. Just the undo line
// varies, so callers pass it whole, title and on/off included, and prepend any state lines.
QStringList below(const QString& undo) {
    return {"Go to Path…||on",
            "Batch Rename File Manager Selection…||on",
            "Size of File Manager Selection||on",
            "Copy Path of File Manager Selection||on",
            "-",
            undo,
            "-",
            "Settings…|Ctrl+,|on",
            "Halvane Setup…||on",
            "How to Use||on",
            "-",
            "Check for Updates…||on",
            "More Mac Apps…||on",
            "-",
            "Quit Halvane|Ctrl+Q|on"};
}

// The cut line shows the file's name without its folder: "/tmp/a.txt" appears as “a.txt”.
MarrowfenKit::PendingCut cutOf(const char* path) {
    return MarrowfenKit::PendingCut({Platform::FileURL(path)}, 1);
}

// Something for the model to record so that Undo becomes enabled. No test here triggers Undo, so
// the path is just a placeholder.
MarrowfenKit::FileChange someChange() {
    return MarrowfenKit::FileChange::created({Platform::FileURL("/tmp/none-such-file-for-menu-undo")});
}

}  // namespace

class MenuContentTests : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row. The rows fix the precedence of the top lines: setup, then cut, then notice, with
    // one shown at a time.
    void entriesFollowTheState_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QStringList>("expected");
        const QStringList setup{"Set Up Halvane…||on", "-"};
        const QStringList cutLines{"Cut: “a.txt” (Ctrl+V in the file manager moves them)||off", "Cancel Cut||on", "-"};
        QTest::newRow("setup wins over a cut")
            << true << false << true << "Done." << false << setup + below("Undo||off");
        QTest::newRow("cut wins over a notice")
            << true << true << true << "Done." << false << cutLines + below("Undo||off");
        // Markup in a notice must come through as literal text, and the expected line holds the
        // doubled "&" of the rendered menu.
        QTest::newRow("notice") << true << true << false << "Copied <b>1</b> path & more." << false
                                << QStringList{"Copied <b>1</b> path && more.||off", "-"} + below("Undo||off");
        QTest::newRow("nothing, undo entry") << true << true << false << "" << true << below("Undo New File||on");
        // A system without the permission has nothing to set up.
        QTest::newRow("no such permission here")
            << false << false << true << "" << false << cutLines + below("Undo||off");
    }
    void entriesFollowTheState() {
        QFETCH(bool, available);
        QFETCH(bool, trusted);
        QFETCH(bool, cut);
        QFETCH(QString, notice);
        QFETCH(bool, undo);
        QFETCH(QStringList, expected);
        Fixture f;
        QMenu menu;
        // Bound before the state is set, so the rows test updating as well as the first rendering.
        bindMenu(menu, f.model, f.recorder.commands());
        f.model.accessibilityAvailable.set(available);
        f.model.trusted.set(trusted);
        if (cut) f.model.cut.set(cutOf("/tmp/a.txt"));
        if (!notice.isEmpty()) f.model.notice(notice.toStdString(), NoticeKind::success);
        if (undo) f.model.record("New File", someChange());

        QStringList modelLines = describe(f.content.items());
        // The model keeps "&" as typed; the rendered menu doubles it so it is no mnemonic.
        for (QString& line : modelLines) line.replace(u'&', QStringLiteral("&&"));
        QCOMPARE(modelLines, expected);
        QCOMPARE(describe(menu), expected);

        // The row name becomes the image name: "nothing, undo entry" turns into
        // "menu-nothing,-undo-entry" here, and the next line drops the comma.
        QString name = QStringLiteral("menu-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        QVERIFY(!TestSupport::saveScreenshot(menu, name.remove(u',')).isEmpty());
    }

    void menuIsRebuiltAsTheModelChanges() {
        Fixture f;
        QMenu menu;
        bindMenu(menu, f.model, f.recorder.commands());
        QCOMPARE(describe(menu).front(), QStringLiteral("Go to Path…||on"));
        f.model.notice("Moved 2 items.", NoticeKind::success);
        QCOMPARE(describe(menu).front(), QStringLiteral("Moved 2 items.||off"));
        // Moves the fake clock by the notice's full lifetime, so the expiry runs without real
        // waiting.
        f.fakes.scheduler.advance(AppModel::noticeDuration);
        QCOMPARE(describe(menu).front(), QStringLiteral("Go to Path…||on"));

        f.model.record("Rename 3 Items", someChange());
        QVERIFY(actionTitled(menu, "Undo Rename 3 Items")->isEnabled());

        // The items reach their commands and panels.
        actionTitled(menu, "Go to Path…")->trigger();
        QCOMPARE(f.panels.goTo.shown.size(), std::size_t(1));
        // Opened from the menu, the panel gets no starting value.
        QVERIFY(!f.panels.goTo.shown.front().has_value());
        for (const char* title : {"Batch Rename File Manager Selection…", "Size of File Manager Selection",
                                  "Check for Updates…", "More Mac Apps…", "Quit Halvane"}) {
            actionTitled(menu, title)->trigger();
        }
        // The exact list also shows that Go to Path… went to its panel without touching a command,
        // and that Quit was recorded instead of ending the test run.
        QCOMPARE(f.recorder.calls, (std::vector<std::string>{"rename", "size", "updates", "more apps", "quit"}));
    }

    // A notice expiring while the user reads the open menu changes it in
    // place: the menu stays open, the keyboard stays on the same entry and
    // the next key moves within the menu.
    void anOpenMenuSurvivesItsNoticeExpiring() {
        Fixture f;
        QMenu menu;
        bindMenu(menu, f.model, f.recorder.commands());
        f.model.notice("Moved 2 items.", NoticeKind::success);
        // popup() returns at once, where exec() would block the test in the menu's own loop.
        menu.popup(QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // QPointer becomes null if its action is deleted, so a menu that was cleared and refilled
        // with equal titles would be caught.
        QPointer<QAction> size = actionTitled(menu, "Size of File Manager Selection");
        QPointer<QAction> undo = actionTitled(menu, "Undo");
        menu.setActiveAction(size);
        // Holds seventeen actions: the notice, its separator and the fifteen fixed entries. Later
        // checks compare these pointers, so they test that the same objects survive, not just the
        // same texts.
        const QList<QAction*> before = menu.actions();

        f.fakes.scheduler.advance(AppModel::noticeDuration);
        QCOMPARE(describe(menu), below("Undo||off"));
        QVERIFY(menu.isVisible());
        QVERIFY(size);
        QCOMPARE(menu.activeAction(), size.data());
        // Only the notice line and its separator went.
        QCOMPARE(menu.actions(), before.mid(2));

        // A change of a title keeps the entry too.
        f.model.record("New File", someChange());
        // The pointer taken while the entry read "Undo" must now be the one titled "Undo New
        // File": the action was retitled, not replaced.
        QCOMPARE(undo.data(), actionTitled(menu, "Undo New File"));
        QVERIFY(undo->isEnabled());
        QCOMPARE(menu.activeAction(), size.data());

        // Down from the Size entry lands on the one below it, which shows that keyboard navigation
        // still works from the kept position.
        QTest::keyClick(&menu, Qt::Key_Down);
        QCOMPARE(menu.activeAction(), actionTitled(menu, "Copy Path of File Manager Selection"));
        QVERIFY(menu.isVisible());

        // A notice arriving while it is open comes in at the top.
        f.model.notice("Copied 1 path.", NoticeKind::success);
        QCOMPARE(describe(menu).mid(0, 2), (QStringList{"Copied 1 path.||off", "-"}));
        QCOMPARE(menu.actions().mid(2), before.mid(2));
        QCOMPARE(menu.activeAction(), actionTitled(menu, "Copy Path of File Manager Selection"));
        QVERIFY(menu.isVisible());
    }

    // Where the bridge cannot tell the file manager's selection, only Go to
    // Path… stays; the menu follows the availability as it changes.
    void selectionItemsOnlyWhereTheSelectionCanBeHad() {
        Fixture f;
        QMenu menu;
        bindMenu(menu, f.model, f.recorder.commands());
        f.model.bridge.modify([](BridgeAvailability& a) { a.selection = false; });
        QStringList expected = below("Undo||off");
        // Each removal shifts the rest up, so index 1 is Batch Rename, then Size, then Copy Path.
        // Go to Path… stays at index 0.
        expected.removeAt(1);
        expected.removeAt(1);
        expected.removeAt(1);
        QCOMPARE(describe(f.content.items()), expected);
        QCOMPARE(describe(menu), expected);
        QCOMPARE(describe(f.content.finderSelectionItems()), QStringList{"Go to Path…||on"});
        f.model.bridge.modify([](BridgeAvailability& a) { a.selection = true; });
        QCOMPARE(describe(menu), below("Undo||off"));
    }

    // The expected sequence is regular policy, open window, activate. The opener's callback logs
    // how many activation calls came before it; one means that the policy was set before opening
    // and activation followed.
    void openMainSelectsOpensAndActivatesInOrder() {
        Fixture f;
        std::vector<std::string> log;
        f.fakes.windowOpener.store([&](const std::string& id) {
            log.push_back("policy calls before open: " + std::to_string(f.fakes.activation.calls.size()));
            log.push_back("open " + id);
        });
        int paneChanges = 0;
        Subscription watch = f.model.pane.observe([&](const Pane&) { ++paneChanges; });

        f.content.openMain(Pane::settings);
        QCOMPARE(f.model.pane.get(), Pane::settings);
        QCOMPARE(paneChanges, 1);
        QCOMPARE(log, (std::vector<std::string>{"policy calls before open: 1", "open main"}));
        QCOMPARE(f.fakes.activation.calls, (std::vector<Call>{Call::regular, Call::activate}));

        // The same pane again: not written, the window still brought forward.
        f.content.openMain(Pane::settings);
        QCOMPARE(paneChanges, 1);
        QCOMPARE(f.fakes.windowOpener.opened, (std::vector<std::string>{"main", "main"}));

        // No opener stored: the pane and the activation, no window.
        f.fakes.windowOpener.stored = false;
        f.content.openMain(Pane::help);
        QCOMPARE(f.model.pane.get(), Pane::help);
        QCOMPARE(f.fakes.windowOpener.opened.size(), std::size_t(2));
        // Three openMain calls with two activation calls each make six, although a window was
        // opened just twice.
        QCOMPARE(f.fakes.activation.calls.size(), std::size_t(6));
    }

    void cancelCutClearsTheCutEverywhere() {
        Fixture f;
        // The tap must outlive the menu, because the cancel command below refers to it. Being
        // declared before the menu, it is destroyed after it.
        KeyTap tap(f.fakes.layers(), f.model, f.panels.services());
        QMenu menu;
        MenuCommands commands = f.recorder.commands();
        // Replaces the command the recorder leaves empty, so that cancelling goes through the tap
        // and its machine.
        commands.cancelCut = [&tap] { tap.cancelCut(); };
        bindMenu(menu, f.model, commands);
        // The cut starts in the tap's machine, not in the model; the menu is expected to show it
        // once sync() has run.
        tap.machine.cutFromMenu({Platform::FileURL("/tmp/a.txt")}, 7);
        tap.sync();
        QCOMPARE(describe(menu).front(), QStringLiteral("Cut: “a.txt” (Ctrl+V in the file manager moves them)||off"));

        actionTitled(menu, "Cancel Cut")->trigger();
        // The cut is held in several places, and each must let go: the model, the machine's
        // pending cut and its wait for a copy, and the HUD, whose last update carries no cut.
        QVERIFY(!f.model.cut.get().has_value());
        QVERIFY(!tap.machine.pending().has_value());
        QVERIFY(!tap.machine.awaitingCopy());
        QCOMPARE(f.panels.cutHUD.updates.back(), (FakeCutHUD::Update{std::nullopt, true}));
        QCOMPARE(describe(menu).front(), QStringLiteral("Go to Path…||on"));
    }

    void copyPathOfFinderSelection() {
        Fixture f;
        // Nothing selected: only the notice.
        const auto count = f.fakes.pasteboard.changeCount();
        f.content.copyFinderSelectionPaths();
        QCOMPARE(f.model.lastNotice.get(), std::optional<std::string>("Select something in the file manager first."));
        QVERIFY(f.recorder.copies.empty());
        QCOMPARE(f.fakes.pasteboard.changeCount(), count);

        // A selection: the style is the one set when the answer arrives.
        f.fakes.finder.selection = {Platform::FileURL("/tmp/x y"), Platform::FileURL("/tmp/z")};
        // Holds the file manager's answer back until releaseAnswers(), which leaves a gap in which
        // the style can change after the request but before the answer.
        f.fakes.finder.deferAnswers = true;
        f.content.copyFinderSelectionPaths();
        QVERIFY(f.recorder.copies.empty());
        f.model.config.modify([](MarrowfenKit::MarrowfenConfig& c) { c.pathStyle = MarrowfenKit::PathStyle::quoted; });
        // One answer was waiting, and releasing it produces the copy with the quoted style set in
        // between.
        QCOMPARE(f.fakes.finder.releaseAnswers(), 1);
        QCOMPARE(f.recorder.copies.size(), std::size_t(1));
        QCOMPARE(f.recorder.copies.front().first, f.fakes.finder.selection);
        QCOMPARE(f.recorder.copies.front().second, MarrowfenKit::PathStyle::quoted);
    }

    void withoutATrayTheGoMenuTakesTheSelectionItemsOnce() {
        // The Go menu takes these items when there is no tray, so a desktop that has one cannot
        // exercise this case.
        if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("a system tray is available here");
        MarrowfenTests::ShellFixture shell;
        shell.fakes.windowOpener.stored = true;
        shell.app->openWindow("main");
        shell.model.record("New File", someChange());  // the menus are rendered again
        QMenu* go = nullptr;
        for (QAction* top : shell.app->window("main")->menuBar()->actions()) {
            if (top->text() == QStringLiteral("Go")) go = top->menu();
        }
        QVERIFY(go != nullptr);
        const QStringList lines = describe(*go);
        // The menus have been rendered more than once by now, so items appended on each pass would
        // show up as a count above one.
        QCOMPARE(lines.count(QStringLiteral("Go to Path…||on")), 1);
        QCOMPARE(lines.mid(lines.size() - 5),
                 (QStringList{"-", "Go to Path…||on", "Batch Rename File Manager Selection…||on",
                              "Size of File Manager Selection||on", "Copy Path of File Manager Selection||on"}));
    }
};

// A Q_OBJECT class defined in a source file needs its moc output included after the class; Qt Test
// finds the private slots through it.
HALVANE_TEST_CLASS(MenuContentTests)
#include "MenuContentTests.moc"
