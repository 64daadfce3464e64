/*
 * Checks the application's commands through what they produce: menu items, opened windows, the
 * shown pane, the tray's label and the About panel. Most tests build a ShellFixture, whose model
 * and fakes stand behind one application object, then change the model or trigger an item and read
 * the result back from the widgets or the fakes' records. Work handed to the fake executor waits
 * until drain(), and time passes only when the fake scheduler is advanced. Tests of pure
 * functions, such as the language choice and the tray label, do without the fixture.
 */
#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Marrowfen/windows/AboutPanel.h"
#include "Marrowfen/menus/AppCommands.h"
#include "Marrowfen/menus/MenuBarLabel.h"
#include "Plinthwork/Language.h"
#include "Platform/InstallLayout.h"
#include "Screenshot.h"
#include "ShellFixture.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace Marrowfen;
using MarrowfenTests::ShellFixture;
using Call = FakeAppActivation::Call;

namespace {

// Matches the exact text and gives null when no top-level menu has it.
QMenu* menuTitled(QMenuBar& bar, const QString& title) {
    for (QAction* action : bar.actions()) {
        if (action->menu() && action->text() == title) return action->menu();
    }
    return nullptr;
}

// Looks one level deep, at the items directly inside each menu, and returns the first match. An
// item whose title changes must be looked up again under its new title, as the undo tests do.
QAction* actionTitled(QMenuBar& bar, const QString& title) {
    for (QAction* top : bar.actions()) {
        if (!top->menu()) continue;
        for (QAction* action : top->menu()->actions()) {
            if (action->text() == title) return action;
        }
    }
    return nullptr;
}

// "title|shortcut|enabled" per item, "-" for a separator.
QStringList describe(const QMenu& menu) {
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            items << QStringLiteral("-");
        } else {
            // Portable text keeps the expected strings the same under every platform and language.
            // An item without a shortcut leaves the middle part empty, as in "About Halvane||on".
            items << action->text() + u'|' + action->shortcut().toString(QKeySequence::PortableText) + u'|' +
                         (action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        }
    }
    return items;
}

// A change worth recording that names a path these tests never create, so undoing it has no real
// file to work on.
MarrowfenKit::FileChange someChange() {
    return MarrowfenKit::FileChange::created({Platform::FileURL("/tmp/none-such-file-for-undo")});
}

}  // namespace

// Each slot builds its own fixture, so records, panes and opened windows do not carry over from
// one test to the next.
class AppCommandsTests : public QObject {
    Q_OBJECT

private slots:
    void menusAsActions() {
        ShellFixture shell;
        QMenuBar bar;
        // The menu bar is rendered into a bare QMenuBar, so the items can be read without opening
        // a window.
        shell.app->commands().menuBar().render(bar);

        QStringList menus;
        for (QAction* action : bar.actions()) menus << action->text();
        QCOMPARE(menus, (QStringList{"Halvane", "File", "Go", "Help"}));
        QCOMPARE(describe(*menuTitled(bar, "Halvane")),
                 (QStringList{"About Halvane||on", "Check for Updates…||on", "More Mac Apps…||on", "-",
                              "Quit Halvane|Ctrl+Q|on"}));
        // Nothing has been recorded in this new fixture, so the undo item has its plain title and
        // is off.
        QCOMPARE(describe(*menuTitled(bar, "File")),
                 (QStringList{"Undo File Change|Ctrl+Alt+Z|off", "-", "Close Window|Ctrl+W|on"}));
        QCOMPARE(describe(*menuTitled(bar, "Go")),
                 (QStringList{"Setup|Ctrl+1|on", "Settings|Ctrl+2|on", "Undo History|Ctrl+3|on", "How to Use|Ctrl+4|on",
                              "-", "Batch Rename|Ctrl+Shift+R|on",
                              // No tray offscreen: the tray menu's selection items end the Go menu.
                              "-", "Go to Path…||on", "Batch Rename File Manager Selection…||on",
                              "Size of File Manager Selection||on", "Copy Path of File Manager Selection||on"}));
        QCOMPARE(describe(*menuTitled(bar, "Help")), (QStringList{"Halvane Help|Ctrl+?|on"}));

        actionTitled(bar, "Check for Updates…")->trigger();
        // Triggering runs the command before trigger() returns, so the log can be read on the next
        // line.
        QCOMPARE(shell.log, std::vector<std::string>{"check for updates"});
        actionTitled(bar, "Quit Halvane")->trigger();
        QVERIFY(shell.exited);
    }

    void undoItemFollowsTheLog() {
        ShellFixture shell;
        // Commands open windows through the stored opener. While `stored` is false they leave the
        // list of opened windows as it was, which the end of shownPaneNotWrittenAgain relies on.
        shell.fakes.windowOpener.stored = true;
        shell.app->openWindow("main");
        QMenuBar& bar = *shell.app->window("main")->menuBar();
        QVERIFY(!actionTitled(bar, "Undo File Change")->isEnabled());

        shell.model.record("New File", someChange());
        // The item's title now carries the name of the recorded change, so the old title would no
        // longer find it.
        QAction* undo = actionTitled(bar, "Undo File Change: New File");
        QVERIFY(undo);
        QVERIFY(undo->isEnabled());

        undo->trigger();
        // The item is off before the executor has done any work: the entry stops being offered as
        // soon as the undo is asked for, so a second press cannot start the same undo twice.
        QVERIFY(!actionTitled(bar, "Undo File Change")->isEnabled());
        shell.fakes.executor.drain();
        QCoreApplication::processEvents();
        // Checked again once the work and its posted events have run, as the end of the undo must
        // not bring the item back.
        QVERIFY(!actionTitled(bar, "Undo File Change")->isEnabled());
    }

    // Ctrl+2 from the rename window alone: the main window opens on
    // Settings and comes forward.
    void goShortcutFromTheRenameWindow() {
        ShellFixture shell;
        shell.fakes.windowOpener.stored = true;
        AppCommands commands = shell.app->commands();
        commands.openBatchRename();
        QCOMPARE(shell.openedWindows(), std::vector<std::string>{"rename"});
        SceneWindow* rename = shell.app->window("rename");
        // Qt matches a shortcut against the active window, so the key press would go unanswered
        // before the window is active.
        QVERIFY(QTest::qWaitForWindowActive(rename));
        // Drops the calls made by opening the rename window, leaving those of the shortcut alone
        // to be compared below.
        shell.fakes.activation.calls.clear();

        QTest::keyClick(rename, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(shell.model.pane.get(), Pane::settings);
        QCOMPARE(shell.openedWindows(), (std::vector<std::string>{"rename", "main"}));
        // The order counts: the activation policy becomes regular first, and then the application
        // is brought forward.
        QCOMPARE(shell.fakes.activation.calls, (std::vector<Call>{Call::regular, Call::activate}));
        QVERIFY(shell.app->window("main")->isVisible());

        // Ctrl+? opens How to Use.
        SceneWindow* main = shell.app->window("main");
        // The main window has to be active in its turn, or Ctrl+? would not reach its menu bar.
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_Question, Qt::ControlModifier);
        QCOMPARE(shell.model.pane.get(), Pane::help);
    }

    // The pane already shown is not written again; the window still comes
    // forward.
    void shownPaneNotWrittenAgain() {
        ShellFixture shell;
        shell.fakes.windowOpener.stored = true;
        AppCommands commands = shell.app->commands();
        commands.showPane(Pane::history);
        int notified = 0;
        // Observing does not report the current value, so the counter stays at 0 until the pane is
        // written. The result is kept in a variable to hold the observation for the rest of the
        // test.
        auto watch = shell.model.pane.observe([&](const Pane&) { ++notified; });
        SceneWindow* main = shell.app->window("main");
        // Another window takes the focus first; otherwise the main window would be active already
        // and its coming forward would prove nothing.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        shell.fakes.activation.calls.clear();
        commands.showPane(Pane::history);
        QCOMPARE(notified, 0);
        // The second "main" is the repeated request: the opener is asked again even though the
        // window exists.
        QCOMPARE(shell.openedWindows(), (std::vector<std::string>{"main", "main"}));
        QCOMPARE(shell.fakes.activation.calls, (std::vector<Call>{Call::regular, Call::activate}));
        QVERIFY(QTest::qWaitForWindowActive(main));

        // Without a stored opener the pane and policy still change.
        shell.fakes.windowOpener.stored = false;
        commands.showHelpPane();
        // Going from history to help is one real change of pane, hence one notification, while the
        // number of opened windows stays at 2.
        QCOMPARE(notified, 1);
        QCOMPARE(shell.openedWindows().size(), std::size_t(2));
    }

    // An application bundle localized in English alone keeps its library
    // items in English for a Spanish user; a program that states nothing
    // keeps today's choice from the user's languages.
    void spanishUserGetsEnglishItems() {
        const Plinthwork::StatedBundleFacts app({"en"}, Plinthwork::StatedBundleFacts::Kind::applicationBundle,
                                                {"es-ES", "es"});
        // English is the one language the bundle states, so it is chosen although neither "es-ES"
        // nor "es" in the user's list matches it.
        const QString chosen = Plinthwork::pickLanguage(app);
        QCOMPARE(chosen, QString("en"));
        QCOMPARE(Plinthwork::closeWindowTitle(Plinthwork::localizedBundle(chosen)), QString("Close Window"));
        QCOMPARE(Plinthwork::helpTitle("Halvane", Plinthwork::localizedBundle(chosen)), QString("Halvane Help"));

        const Plinthwork::LinuxBundleFacts plain(Platform::InstallLayout::executableFolder(), {"es-ES"});
        const QString other = Plinthwork::pickLanguage(plain);
        // The region is dropped to reach a language there are texts for: "es-ES" gives "es".
        QCOMPARE(other, QString("es"));
        QCOMPARE(Plinthwork::closeWindowTitle(Plinthwork::localizedBundle(other)), QString("Cerrar ventana"));
    }

    void trayLabelTable() {
        const MarrowfenKit::PendingCut cut({Platform::FileURL("/tmp/Report.pdf")}, 3);
        // A pending cut comes before everything else, so the scissors show whether the second
        // argument is true or false. Without a cut, true gives the application's own label and
        // false the permission warning.
        QCOMPARE(trayLabel(cut, false), (TrayLabel{"scissors", "edit-cut", QString::fromStdString(cut.summary())}));
        QCOMPARE(trayLabel(cut, true).symbol, QString("scissors"));
        QCOMPARE(trayLabel(std::nullopt, true), (TrayLabel{"folder.badge.plus", "marrowfen", "Halvane"}));
        QCOMPARE(trayLabel(std::nullopt, false),
                 (TrayLabel{"exclamationmark.triangle", "dialog-warning", "Halvane needs Accessibility permission"}));
        for (const auto& label :
             {trayLabel(cut, true), trayLabel(std::nullopt, true), trayLabel(std::nullopt, false)}) {
            // An icon must come out for each of the three labels, whichever of its two names is
            // used to find it.
            QVERIFY(!trayIcon(label).isNull());
        }
        // The application's own label shows the application's icon.
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        // Both pictures are brought to one pixel format, because two QImages of different formats
        // do not compare equal even when they look the same.
        const QImage picture = QImage(QStringLiteral(":/icons/marrowfen-48.png")).convertToFormat(premultiplied);
        QCOMPARE(picture.size(), QSize(48, 48));
        QCOMPARE(trayIcon(trayLabel(std::nullopt, true)).pixmap(48, 48).toImage().convertToFormat(premultiplied),
                 picture);
    }

    // The tray's label is chosen again when the cut or the trust changes.
    void trayFollowsTheModel() {
        ShellFixture shell;
        shell.model.trusted.set(true);
        shell.model.accessibilityAvailable.set(true);
        QCOMPARE(shell.app->tray().toolTip(), QString("Halvane"));
        shell.model.trusted.set(false);
        // Trust is missing on a system that has the permission, so the warning is shown.
        QCOMPARE(shell.app->tray().toolTip(), QString("Halvane needs Accessibility permission"));
        shell.model.cut.set(MarrowfenKit::PendingCut({Platform::FileURL("/tmp/a"), Platform::FileURL("/tmp/b")}, 1));
        // The cut takes the label over while trust is still off, the same order of choice as in
        // the table above.
        QCOMPARE(shell.app->tray().toolTip(), QString::fromStdString(shell.model.cut.get()->summary()));
        shell.model.cut.set(std::nullopt);
        shell.model.accessibilityAvailable.set(false);
        // Trust is still off here, but with no such permission on the system there is nothing to
        // warn about, so the plain name is back.
        QCOMPARE(shell.app->tray().toolTip(), QString("Halvane"));
        QVERIFY(shell.app->tray().contextMenu() == &shell.app->trayMenu());
        QVERIFY(!shell.app->trayMenu().actions().isEmpty());
    }

    // A held notice is seen when the tray menu opens, and goes 8 s later.
    void openingTheTrayMenuSeesTheHeldNotice() {
        ShellFixture shell;
        shell.model.holdNotice("Halvane was stopped in the middle of renaming 1 item; the rename was undone.",
                               NoticeKind::information);
        // A minute is far longer than an ordinary notice lasts, so one still present can only be a
        // held one.
        shell.fakes.scheduler.advance(Marrowfen::Duration(60000));
        QVERIFY(shell.model.lastNotice.get());
        // The signal is emitted by hand, which stands for opening the menu without putting it on
        // the screen. The notice's time starts to count here, and not when it was held.
        emit shell.app->trayMenu().aboutToShow();
        shell.fakes.scheduler.advance(Marrowfen::AppModel::noticeDuration);
        QVERIFY(!shell.model.lastNotice.get());
    }

    void aboutPanel() {
        const QString credits = aboutCredits(NetworkUse{false});
        const QStringList paragraphs = credits.split(u'\n');
        // The credits end in a line break and split() keeps empty parts: "a\nb\n" gives "a", "b"
        // and "". Two paragraphs of text therefore count as three, and the last must be empty.
        QCOMPARE(paragraphs.size(), 3);
        QVERIFY(
            paragraphs[0].endsWith(": Cut and Paste, New File, Copy as Path, Terminal Here, Unblock, folder sizes, Go "
                                   "to Path and batch rename."));
        QVERIFY(paragraphs[1].startsWith("Halvane acts only on the files you point it at, on this computer. "));
        QVERIFY(paragraphs[1].endsWith("your files and folder names are never sent."));
        QVERIFY(paragraphs[2].isEmpty());
        // The update check is mentioned only when the network use passed in says there is one; the
        // flag was false for the text above.
        QVERIFY(aboutCredits(NetworkUse{true}).contains("check for updates"));

        AppIdentity identity = AppIdentity::current();
        AboutPanel panel(identity, NetworkUse{false});
        QCOMPARE(panel.findChild<QLabel*>("aboutName")->text(), QString("Halvane"));
        // The expected text is built from the same identity the panel was given, so a new version
        // number needs no change here.
        QCOMPARE(panel.findChild<QLabel*>("aboutVersion")->text(), "Version " + identity.appVersion());
        QCOMPARE(panel.findChild<QLabel*>("aboutCredits")->textFormat(), Qt::PlainText);
        QVERIFY(!TestSupport::saveScreenshot(panel, "about-panel").isEmpty());
    }

    void menuScreenshots() {
        ShellFixture shell;
        shell.fakes.windowOpener.stored = true;
        // Recorded before the window opens, so the File menu's picture shows the undo item enabled
        // and with its name.
        shell.model.record("New File", someChange());
        shell.app->openWindow("main");
        SceneWindow* main = shell.app->window("main");
        // The menu bar must be laid out and on the screen before the place of an item in it can be
        // asked for.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        for (const auto& [title, file] :
             {std::pair{"Halvane", "menu-halvane"}, std::pair{"File", "menu-file"}, std::pair{"Go", "menu-go"}}) {
            QMenu* menu = menuTitled(*main->menuBar(), title);
            QVERIFY(menu);
            // actionGeometry() is relative to the menu bar while popup() wants screen coordinates,
            // hence the mapping on the next line. The bottom left corner puts the menu where a
            // click would open it.
            const QRect place = main->menuBar()->actionGeometry(menu->menuAction());
            // popup() returns at once, whereas exec() would block here until the menu closed and
            // no picture could be taken.
            menu->popup(main->menuBar()->mapToGlobal(place.bottomLeft()));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            // A popup menu is a window of its own and is not part of a picture of the main window,
            // so it is passed along separately.
            QVERIFY(!TestSupport::saveScreenshot(*main, file, {menu}).isEmpty());
            // Hidden before the next round, so two menus are never open in the same picture.
            menu->hide();
        }
    }
};

HALVANE_TEST_CLASS(AppCommandsTests)
#include "AppCommandsTests.moc"
