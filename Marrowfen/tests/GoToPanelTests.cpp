/*
 * Drives the Go To panel through its real widgets and state, with the file manager, workspace,
 * running apps, clock and executor replaced by fakes. A test shows the panel, edits the text by
 * keystrokes or `setText`, and goes with Return or `go`. Two kinds of work run on the fake
 * executor: listings, which `settle` brings back, and Go's look at the item, which `drain` brings
 * back. Checks placed before those calls see the panel while it still waits. The outcome is read
 * from the panel's visibility, the state and the calls the fakes recorded.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakeScreens.h"
#include "Marrowfen/panels/GoToPanel.h"
#include "Marrowfen/panels/GoToView.h"

#include "Screenshot.h"
#include "TempDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QtTest>

#include <unistd.h>

using namespace Marrowfen;
using Platform::FileURL;

namespace {

// A panel over fake layers on one 1440 × 900 screen, with a home folder
// holding Documents, Music (with Jazz inside), Zeta.app and notes.txt. Its
// listings run on the fake executor; `settle` lets them come back.
struct Fixture {
    // The order of the members matters: `panel` is built from `fakes`, `screens` and `home`, so
    // they must be declared before it, and they are destroyed after it.
    TestSupport::TempDir home;
    FakeLayers fakes;
    FakeScreens screens;
    GoToPanel panel{fakes.layers(), screens, home.path(), fakes.executor};
    // The app in front before the panel shows. Tests find it in `runningApps.activated` when the
    // panel hands activation back.
    RunningApp other{4242, std::string("org.example.files"), "Files"};

    Fixture() {
        screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
        home.folder("Documents");
        home.folder("Music/Jazz");
        home.folder("Zeta.app");
        home.file("notes.txt", "x");
        fakes.runningApps.front = other;
    }

    GoToState& state() { return panel.state(); }
    QLineEdit* field() { return panel.view()->field(); }
    void type(const QString& text) { QTest::keyClicks(field(), text); }
    void key(Qt::Key key) { QTest::keyClick(field(), key); }
    // Moves the clock past the typing delay, reads the completion so that a refresh still waiting
    // starts, then runs the listing. Qt events come last, so that anything posted on the way is
    // handled before a check looks at the view.
    void settle() {
        fakes.scheduler.advance(std::chrono::milliseconds(100));
        state().completion();
        fakes.executor.drain();
        QCoreApplication::processEvents();
    }
    // Lets Go's look at the item come back.
    void drain() { fakes.executor.drain(); }
};

}  // namespace

class GoToPanelTests : public QObject {
    Q_OBJECT

private slots:
    void showActivatesAndFillsTheFolderWhenTheAnswerComes() {
        Fixture f;
        // Holding the answer back shows that the panel appears at once with empty text and is
        // filled in later, so a slow file manager does not delay it.
        f.fakes.finder.deferAnswers = true;
        f.fakes.finder.frontFolder = f.home / "Documents";
        f.panel.show(std::nullopt);
        QVERIFY(f.panel.panel()->isVisible());
        QCOMPARE(f.fakes.activation.calls, std::vector{FakeAppActivation::Call::activate});
        QCOMPARE(f.state().text(), std::string());
        QVERIFY(!TestSupport::saveScreenshot(*f.panel.panel(), QStringLiteral("goto-empty")).isEmpty());
        QCOMPARE(f.fakes.finder.releaseAnswers(), 1);
        QCOMPARE(f.state().text(), std::string("~/Documents/"));
        QCOMPARE(f.field()->text(), QStringLiteral("~/Documents/"));
        const Qt::WindowFlags flags = f.panel.panel()->windowFlags();
        QVERIFY(flags.testFlag(Qt::Tool) && flags.testFlag(Qt::FramelessWindowHint) &&
                flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(f.panel.panel()->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(f.panel.panel()->mask().isEmpty());

        // Where the screens blend no windows, the next showing is opaque and
        // cut to the view's rounded shape.
        f.screens.blending = false;
        f.panel.show(f.home.url());
        QCOMPARE(f.panel.panel()->blending(), WindowBlending::opaque);
        // A rounded shape leaves out the corner pixel but keeps the centre. Checking both rules
        // out an empty mask as well as a full rectangle.
        QVERIFY(!f.panel.panel()->mask().contains(QPoint(0, 0)));
        QVERIFY(f.panel.panel()->mask().contains(f.panel.panel()->rect().center()));
    }

    void aLateAnswerNeverReplacesWhatCameAfter() {
        Fixture f;
        f.fakes.finder.deferAnswers = true;
        f.fakes.finder.frontFolder = f.home / "Documents";
        // Typing first keeps the text.
        f.panel.show(std::nullopt);
        // The late answer would have put ~/Documents/ in the field, over what was typed.
        f.type(QStringLiteral("/tm"));
        f.fakes.finder.releaseAnswers();
        QCOMPARE(f.state().text(), std::string("/tm"));
        // A later show with its own folder is kept, and its base too.
        f.panel.show(std::nullopt);
        // The first show's question is still open here. Its answer, Documents, belongs to an
        // earlier showing and must change neither the text nor the base.
        f.panel.show(f.home / "Music");
        f.fakes.finder.releaseAnswers();
        QCOMPARE(f.state().text(), std::string("~/Music/"));
        QCOMPARE(f.state().base(), f.home / "Music");
    }

    void placedOverTheFileManagerWindow() {
        Fixture f;
        // The frame counts upwards from the bottom of the screen and Qt counts downwards from the
        // top. Without the flip the panel would land at y 630.
        f.fakes.finder.frame = WindowFrame{100, 200, 900, 500};
        f.panel.show(f.home.url());
        // Left 240, top 630 in desktop coordinates: 900 − 630 = 270 from Qt's top.
        QCOMPARE(f.panel.panel()->pos(), QPoint(240, 270));
    }

    void goToAMissingItemSaysSoAndBeeps() {
        Fixture f;
        f.panel.show(f.home.url());
        // Showing the panel filled in ~/, which has to go first, or the keystrokes would be added
        // after it.
        f.field()->clear();
        f.type(QStringLiteral("~/Nope"));
        // No row is selected, so Return goes to the text instead of accepting a match.
        f.key(Qt::Key_Return);
        // Nothing happens until the look at the item comes back.
        QVERIFY(!f.state().error());
        QCOMPARE(f.fakes.beep.count, 0);
        f.drain();
        QCOMPARE(f.state().error(), std::optional<std::string>("There's no \u201CNope\u201D at ~."));
        QCOMPARE(f.fakes.beep.count, 1);
        QVERIFY(f.panel.panel()->isVisible());
        QVERIFY(f.panel.view()->errorSection()->isVisibleTo(f.panel.panel()));
        QCOMPARE(f.panel.view()->errorLabel()->text(), QStringLiteral("There's no \u201CNope\u201D at ~."));
        QVERIFY(!TestSupport::saveScreenshot(*f.panel.panel(), QStringLiteral("goto-error")).isEmpty());
        // The next edit clears it.
        f.type(QStringLiteral("s"));
        QVERIFY(!f.state().error());
        QVERIFY(f.panel.view()->errorSection()->isHidden());
    }

    void goShowsFoldersAndRevealsFiles() {
        Fixture f;
        // A folder: the file manager is asked; when it cannot, the folder is
        // opened. A folder named like another system's bundle is a folder.
        f.fakes.finder.showSucceeds = false;
        f.home.folder("Talk.key");
        f.home.folder("Letter.pages");
        for (const char* name : {"Documents", "Zeta.app", "Talk.key", "Letter.pages"}) {
            f.panel.show(f.home.url());
            f.state().setText(std::string("~/") + name);
            f.panel.go();
            f.drain();
            QVERIFY(!f.panel.panel()->isVisible());
            QCOMPARE(f.fakes.finder.shownFolders.back(), f.home / name);
            QCOMPARE(f.fakes.workspace.opened.back(), (f.home / name).urlString());
        }
        // A Go brings another app to the front itself, so none of the four hid the panel by
        // reactivating the earlier app.
        QVERIFY(f.fakes.runningApps.activated.empty());

        // A file is revealed, never opened.
        f.panel.show(f.home.url());
        f.state().setText("~/notes.txt");
        f.panel.go();
        f.drain();
        QVERIFY(!f.panel.panel()->isVisible());
        QCOMPARE(f.fakes.workspace.revealed, (std::vector<std::vector<FileURL>>{{f.home / "notes.txt"}}));
        // Both counts stay at four, one for each folder of the loop, so the file added to neither.
        QCOMPARE(f.fakes.workspace.opened.size(), size_t(4));
        QCOMPARE(f.fakes.finder.shownFolders.size(), size_t(4));
    }

    // Go's look at the item counts only for the text and the showing it was
    // asked for.
    void aLookThatComesBackAfterAChangeIsDropped() {
        Fixture f;
        f.panel.show(f.home.url());
        f.state().setText("~/Nope");
        f.panel.go();
        // The look at ~/Nope is already queued. Its "missing" result must not put an error or a
        // beep on a text that has since changed.
        f.state().setText("~/Documents");
        f.drain();
        QVERIFY(!f.state().error());
        QCOMPARE(f.fakes.beep.count, 0);
        QVERIFY(f.panel.panel()->isVisible());

        f.panel.go();
        // Escape hides the panel while the look is still out. A result arriving afterwards must
        // not open a folder the user has turned away from.
        f.key(Qt::Key_Escape);
        f.drain();
        QVERIFY(f.fakes.finder.shownFolders.empty());

        f.panel.show(f.home.url());
        f.state().setText("~/Documents");
        f.panel.go();
        // Showing again starts a new showing although the panel never hid. The earlier look must
        // neither close it nor send the file manager to Documents.
        f.panel.show(f.home.url());
        f.drain();
        QVERIFY(f.panel.panel()->isVisible());
        QVERIFY(f.fakes.finder.shownFolders.empty());
    }

    void goWithBlankTextDoesNothing() {
        Fixture f;
        f.panel.show(f.home.url());
        // Text of nothing but spaces counts as blank, so Go gives no error and no beep and leaves
        // the panel open.
        f.state().setText("   ");
        f.panel.go();
        QVERIFY(f.panel.panel()->isVisible());
        QCOMPARE(f.fakes.beep.count, 0);
        QVERIFY(!f.state().error());
        QVERIFY(f.fakes.workspace.revealed.empty() && f.fakes.finder.shownFolders.empty());
    }

    void escapeOrLosingTheKeyboardHidesAndHandsActivationBack() {
        Fixture f;
        f.panel.show(f.home.url());
        f.key(Qt::Key_Escape);
        QVERIFY(!f.panel.panel()->isVisible());
        QCOMPARE(f.fakes.runningApps.activated, std::vector{f.other});

        f.panel.show(f.home.url());
        // The panel must really hold the keyboard first, otherwise showing another window would
        // take nothing from it and it would not close.
        QVERIFY(QTest::qWaitForWindowActive(f.panel.panel()));
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        // Window activation changes through the event loop, so the check is retried until the
        // panel has gone.
        QTRY_VERIFY(!f.panel.panel()->isVisible());
        QCOMPARE(f.fakes.runningApps.activated, (std::vector{f.other, f.other}));
    }

    // Hiding the panel takes the keyboard from it, which would close it
    // again: one showing hands activation back once on Escape, and not at
    // all when it goes somewhere (the file manager takes the front).
    void oneShowingEndsOnceAndAGoHandsNothingBack() {
        Fixture f;
        f.panel.show(f.home.url());
        QVERIFY(QTest::qWaitForWindowActive(f.panel.panel()));
        f.key(Qt::Key_Escape);
        // Lets the loss of activation caused by the hiding arrive. If it ended the showing a
        // second time, `activated` would hold two entries.
        QCoreApplication::processEvents();
        QVERIFY(!f.panel.panel()->isVisible());
        QCOMPARE(f.fakes.runningApps.activated, std::vector{f.other});
        // Closing a panel that is already hidden, and Escape sent to its field, must not hand
        // activation back again.
        f.panel.close();
        f.key(Qt::Key_Escape);
        QCOMPARE(f.fakes.runningApps.activated, std::vector{f.other});

        f.panel.show(f.home.url());
        QVERIFY(QTest::qWaitForWindowActive(f.panel.panel()));
        f.state().setText("~/Documents");
        f.panel.go();
        f.drain();
        // The same late loss of activation after a Go: the list still holds only the entry from
        // the Escape above.
        QCoreApplication::processEvents();
        QVERIFY(!f.panel.panel()->isVisible());
        QCOMPARE(f.fakes.finder.shownFolders, std::vector{f.home / "Documents"});
        QCOMPARE(f.fakes.runningApps.activated, std::vector{f.other});
        f.panel.close();
        QCOMPARE(f.fakes.runningApps.activated, std::vector{f.other});
    }

    void downDownReturnOnAFolderStaysOpenOnItsInside() {
        Fixture f;
        f.panel.show(f.home.url());
        f.settle();
        // Documents, Music, Zeta.app, notes.txt: down twice selects Music.
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        // Selection counts from zero, and the first Down goes from nothing to row 0, so the second
        // lands on row 1.
        QCOMPARE(f.state().selected(), std::optional<int>(1));
        QVERIFY(!TestSupport::saveScreenshot(*f.panel.panel(), QStringLiteral("goto-selected")).isEmpty());
        f.key(Qt::Key_Return);
        QVERIFY(f.panel.panel()->isVisible());
        QCOMPARE(f.field()->text(), QStringLiteral("~/Music/"));
        // Accepting a folder drops the selection. Were it kept, the next Return would accept a row
        // of the new listing instead of going.
        QVERIFY(!f.state().selected());
        f.settle();
        QCOMPARE(f.state().completion()->matches.front().name, std::string("Jazz"));
        QCOMPARE(f.panel.view()->list()->model()->rowCount(), 1);
        // A further Return goes.
        f.key(Qt::Key_Return);
        f.drain();
        QVERIFY(!f.panel.panel()->isVisible());
        QCOMPARE(f.fakes.finder.shownFolders, std::vector{f.home / "Music"});
    }

    void tabStaysInTheFieldAndOnlyTypingMarksTyped() {
        Fixture f;
        f.panel.show(f.home.url());
        QVERIFY(QTest::qWaitForWindowActive(f.panel.panel()));
        // The arrows only move through the list. If they marked the text as typed, a folder
        // answered later by the file manager would be refused.
        f.key(Qt::Key_Up);
        f.key(Qt::Key_Down);
        QVERIFY(!f.state().typed);
        f.type(QStringLiteral("M"));
        QVERIFY(f.state().typed);
        f.settle();
        // ~/M has the single match Music, so Tab completes it. Left to Qt, Tab and Backtab would
        // move the focus to another widget.
        f.key(Qt::Key_Tab);
        f.key(Qt::Key_Backtab);
        QVERIFY(f.field()->hasFocus());
        QCOMPARE(f.state().text(), std::string("~/Music/"));
    }

    void listHeightAndClickingARowOnlyAccepts() {
        // The heights fit 26 for each row plus 8: 3 × 26 + 8 = 86 and 8 × 26 + 8 = 216. Sixty rows
        // give 216 too, so longer lists scroll.
        QCOMPARE(GoToView::listHeight(3), 86);
        QCOMPARE(GoToView::listHeight(8), 216);
        QCOMPARE(GoToView::listHeight(60), 216);

        Fixture f;
        f.panel.show(f.home.url());
        f.settle();
        QListView* list = f.panel.view()->list();
        QVERIFY(f.panel.view()->listSection()->isVisible());
        // Four rows for the four items in home: 4 × 26 + 8 = 112.
        QCOMPARE(list->height(), GoToView::listHeight(4));
        const QRect row = list->visualRect(list->model()->index(0, 0));
        // Mouse events of an item view arrive at its viewport, and `visualRect` is in viewport
        // coordinates, so the click is sent there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(f.state().text(), std::string("~/Documents/"));
        QVERIFY(f.panel.panel()->isVisible());
        QVERIFY(f.fakes.finder.shownFolders.empty());
        // An empty folder: no list section.
        f.settle();
        QVERIFY(f.panel.view()->listSection()->isHidden());

        // Twenty rows: Up from nothing selects the last and scrolls to it.
        for (int i = 0; i < 20; ++i) f.home.file("Documents/file " + std::to_string(10 + i));
        f.state().setText("~/Documents/f");
        f.settle();
        QCOMPARE(list->height(), GoToView::maxListHeight);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        f.key(Qt::Key_Up);
        QCOMPARE(f.state().selected(), std::optional<int>(19));
        // The list began at scroll value 0 and twenty rows don't fit, so selecting the last row
        // has to scroll. The next check makes sure that the whole row is in sight.
        QVERIFY(list->verticalScrollBar()->value() > 0);
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(19, 0))));
    }

    void namesShowAsTyped() {
        Fixture f;
        f.home.file("<b>x");
        f.panel.show(f.home.url());
        // The slash in </b> splits the path like any other: the missing name is b> and its folder
        // is ~/<b>x<, as the message below shows.
        f.state().setText("~/<b>x</b>");
        f.panel.go();
        f.drain();
        // A QLabel left to detect the format could take such a name for rich text and hide the
        // tags.
        QCOMPARE(f.panel.view()->errorLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(f.panel.view()->errorLabel()->text(), QStringLiteral("There's no \u201Cb>\u201D at ~/<b>x<."));
        f.state().setText("~/<b");
        f.settle();
        const QModelIndex row = f.panel.view()->list()->model()->index(0, 0);
        QCOMPARE(row.data().toString(), QStringLiteral("<b>x"));
        // The accessible text puts the kind before the name, so that a screen reader can tell
        // files from folders.
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(), QStringLiteral("File <b>x"));
        QCOMPARE(f.field()->text(), QStringLiteral("~/<b"));
    }
};

HALVANE_TEST_CLASS(GoToPanelTests)
#include "GoToPanelTests.moc"
