/*
 * Drives the actions with commands and checks what the user would notice: files moved, clipboard
 * text, notices, alerts, undo titles and windows opened. A test builds a fixture, puts files or
 * fake answers in place, performs a command, and then reads what the model and the fakes recorded.
 * File work is only queued by the command, so checks made before drain() see the state in between,
 * and checks on results come after it. A cut lives on between commands in the key tap and is
 * mirrored in the model, which is how one command can be tested against what an earlier one left
 * behind. Two tests start stub programs as real processes and so wait for them instead of relying
 * on the fakes alone.
 */
#include "TestRegistry.h"

#include "ActionsFixture.h"
#include "Marrowfen/Desktop/AlertPresenter.h"
#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Platform/FileSystem.h"
#include "StubPrograms.h"

#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::FileChange;
using MarrowfenKit::FinderAction;
using MarrowfenKit::Move;
using MarrowfenKit::PathStyle;
using MarrowfenKit::TerminalApp;
using Platform::FileURL;
using TestSupport::ActionsFixture;
namespace fs = Platform::FileSystem;

namespace {

// An alert presenter that, while its alert is "open", lets the test do what
// the user or the file manager would do meanwhile.
class InterruptingAlerts final : public AlertPresenter {
public:
    int run(const Alert& alert) override {
        shown.push_back(alert);
        // The callback is taken out of whileOpen before it is called, so a further alert, even one
        // raised from inside the callback, is recorded without running it again.
        if (whileOpen) std::exchange(whileOpen, nullptr)();
        return 0;
    }
    // Runs inside the first alert, while the caller of run() is still waiting for its answer. When
    // empty, alerts are just recorded.
    std::function<void()> whileOpen;
    std::vector<Alert> shown;
};

}  // namespace

// Qt Test runs the private slots as tests, except the one ending in _data, which supplies the rows
// for the test it is named after. Fixtures are built inside the tests, and inside the loops where
// cases must not affect one another, so no cut, clipboard or folder carries over.
class ActionsTests : public QObject {
    Q_OBJECT

private slots:
    void cutMakesThePendingCutAndSaysWhat() {
        ActionsFixture f;
        auto a = f.dir.file("src/a.txt");
        auto b = f.dir.file("src/b.txt");
        auto c = f.dir.file("src/c.txt");
        f.perform(FinderAction::cut, std::nullopt, std::nullopt, {a});
        QCOMPARE(f.notice(), std::string("Cut “a.txt”."));
        // A second cut replaces the first instead of adding to it: a.txt is in both, yet the
        // pending cut below has three items, not four. The notice names a single item and counts
        // several.
        f.perform(FinderAction::cut, std::nullopt, std::nullopt, {a, b, c});
        QCOMPARE(f.notice(), std::string("Cut 3 items."));
        QVERIFY(f.keyTap.machine.pending());
        QCOMPARE(f.keyTap.machine.pending()->items(), (std::vector<FileURL>{a, b, c}));
        QCOMPARE(f.fakes.pasteboard.fileURLs(), (std::vector<FileURL>{a, b, c}));
        // The cut must carry the clipboard's count as it stands after Cut has written the files
        // there. A count taken before that write would differ here.
        QCOMPARE(f.keyTap.machine.pending()->changeCount(), f.fakes.pasteboard.changeCount());
    }

    void pasteHereKeepsBothWhenANameIsTaken() {
        ActionsFixture f;
        auto a = f.dir.file("src/a.txt", "moved a");
        auto b = f.dir.file("src/b.txt");
        auto sub = f.dir.folder("src/sub");
        auto dest = f.dir.folder("dest");
        // Takes the name b.txt in the destination, so one of the three moves has to find another
        // name.
        f.dir.file("dest/b.txt", "already here");
        f.setPendingCut({a, b, sub});

        f.perform(FinderAction::pasteHere, std::nullopt, dest);
        // The cut is used up before anything moves.
        QVERIFY(!f.keyTap.machine.pending());
        QCOMPARE(f.model.cut.get(), std::nullopt);
        // The move is still queued, so the source stays in place until drain() even though the cut
        // is already gone.
        QVERIFY(fs::exists(a));
        f.drain();

        // The moves keep the order of the cut, and the free name puts its number before the
        // extension: b.txt becomes “b 2.txt”. A folder is moved as one item, without a Move for
        // its contents.
        const std::vector<Move> moves{
            {a, dest.appending("a.txt")}, {b, dest.appending("b 2.txt")}, {sub, dest.appending("sub")}};
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Move 3 Items"});
        QVERIFY(f.lastChange() == FileChange::moved(moves));
        QCOMPARE(f.notice(), std::string("Moved 3 items (1 kept both with a new name)."));
        // One reveal holding all three items, under the names they ended up with, and not one
        // reveal for each item.
        QCOMPARE(f.fakes.workspace.revealed,
                 (std::vector<std::vector<FileURL>>{
                     {dest.appending("a.txt"), dest.appending("b 2.txt"), dest.appending("sub")}}));
        QCOMPARE(fs::readFile(dest.appending("a.txt")), std::string("moved a"));
        QCOMPARE(fs::readFile(dest.appending("b.txt")), std::string("already here"));
        QVERIFY(!fs::exists(a));
    }

    // Ctrl+X in the file manager, then Paste Cut Items Here in another folder.
    // The cut ends there: GNOME Files is asked to empty it, and when the
    // clipboard still hands it over (as to a window of ours that gets the
    // focus), a second paste finds nothing cut rather than a vanished item.
    void pasteHereMovesTheFileManagersCutOnce() {
        ActionsFixture f;
        auto a = f.dir.file("src/a.txt", "a");
        auto dest = f.dir.folder("dest");
        auto again = f.dir.folder("again");
        // Stands for a cut made by the file manager itself. Nothing here calls setPendingCut, so
        // the model's cut can only have come from the clipboard.
        f.fakes.pasteboard.outsideCut({a});
        QVERIFY(f.model.cut.get());
        f.perform(FinderAction::pasteHere, std::nullopt, dest);
        f.drain();
        QCOMPARE(fs::readFile(dest.appending("a.txt")), std::string("a"));
        QVERIFY(!fs::exists(a));
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Move 1 Item"});
        QVERIFY(!f.model.cut.get());
        // The file manager is asked to end the cut by the item's old URL, the one its clipboard
        // holds, although the file is in dest by now.
        QCOMPARE(f.fakes.fileManagers.calls, std::vector<std::string>{"endCut org.gnome.Nautilus " + a.urlString()});

        // The clipboard offers the very same cut again. Since it has been used up it must not
        // become the model's cut a second time, or the next paste would look for a file that has
        // moved away.
        f.fakes.pasteboard.outsideCut({a});
        QVERIFY(!f.model.cut.get());
        f.perform(FinderAction::pasteHere, std::nullopt, again);
        // Zero means no file work was queued: the refusal is given at once, as a notice and a
        // beep, without an alert.
        QCOMPARE(f.drain(), 0);
        QCOMPARE(
            f.notice(),
            std::string(
                "Nothing is cut. Select files in the file manager and press Ctrl+X (or use Cut in this menu) first."));
        QCOMPARE(f.fakes.beep.count, 1);
        QVERIFY(f.fakes.alerts.shown.empty());
    }

    void pasteHereOfItemsAlreadyThereThenOfNothing() {
        ActionsFixture f;
        auto dest = f.dir.folder("dest");
        auto a = f.dir.file("dest/a.txt");
        auto b = f.dir.file("dest/b.txt");
        f.setPendingCut({a, b});

        // Both items already have dest as their parent, so pasting must leave them alone and not
        // make “a 2.txt” out of a clash with themselves.
        f.actions.pasteHere(dest);
        f.drain();
        QCOMPARE(f.notice(), std::string("They're already in that folder."));
        QCOMPARE(f.model.noticeKind.get(), NoticeKind::information);  // nothing done, nothing failed
        QVERIFY(f.undoTitles().empty());
        QVERIFY(f.fakes.workspace.revealed.empty());
        QCOMPARE(f.fakes.beep.count, 0);

        // The first paste used up the cut although it moved nothing, so this one has nothing to
        // work with and is refused.
        f.actions.pasteHere(dest);
        QCOMPARE(f.drain(), 0);  // nothing to do off the UI thread
        QCOMPARE(
            f.notice(),
            std::string(
                "Nothing is cut. Select files in the file manager and press Ctrl+X (or use Cut in this menu) first."));
        QCOMPARE(f.model.noticeKind.get(), NoticeKind::failure);  // a refusal
        QCOMPARE(f.fakes.beep.count, 1);
    }

    void pasteHereOfADeletedItemMovesNothing() {
        ActionsFixture f;
        auto a = f.dir.file("src/a.txt");
        auto b = f.dir.file("src/b.txt");
        auto dest = f.dir.folder("dest");
        f.setPendingCut({a, b});
        // Removed after the cut was made, so the cut still lists b.txt and only the paste can find
        // it missing.
        fs::removeItem(b);

        f.actions.pasteHere(dest);
        f.drain();
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(1));
        QCOMPARE(f.fakes.alerts.shown[0].message, std::string("Couldn't move the items"));
        QCOMPARE(f.fakes.alerts.shown[0].informativeText, std::string("“b.txt” isn't there any more."));
        QVERIFY(f.fakes.alerts.shown[0].buttons.empty());
        // One missing item stops the whole paste: a.txt could have been moved, but it stays where
        // it was and no undo entry is made.
        QVERIFY(fs::exists(a));
        QVERIFY(!fs::exists(dest.appending("a.txt")));
        QVERIFY(f.undoTitles().empty());
        // A failed paste uses up the cut too, so trying again means cutting again.
        QVERIFY(!f.keyTap.machine.pending());
        QCOMPARE(f.fakes.activation.calls.back(), FakeAppActivation::Call::activate);
    }

    void copyPathWritesEachStyle() {
        ActionsFixture f;
        // The apostrophe and the spaces are there for the styles that must escape them, quoted and
        // fileURL.
        auto file = f.dir.file("home/it's a b.txt");
        auto folder = f.dir.folder("home/dir");
        const std::string h = f.home.path();
        struct Case {
            std::optional<std::string> option;
            std::vector<FileURL> items;
            std::string text;
            std::string notice;
        };
        // In the quoted style an apostrophe closes the quotes, is written as \' and opens them
        // again, so it's turns into 'it'\''s'. The file URL writes it as %27 and a space as %20,
        // and ends a folder with a slash. Quoted paths are joined by a space, since they belong on
        // one command line; the file URLs and names are joined by a newline.
        const std::vector<Case> cases = {
            {"posix", {file}, h + "/it's a b.txt", "Copied: " + h + "/it's a b.txt"},
            {"tilde", {file}, "~/it's a b.txt", "Copied: ~/it's a b.txt"},
            {"quoted", {file, folder}, "'" + h + "/it'\\''s a b.txt' '" + h + "/dir'", "Copied 2 paths."},
            {"fileURL",
             {file, folder},
             "file://" + h + "/it%27s%20a%20b.txt\nfile://" + h + "/dir/",
             "Copied 2 paths."},
            {"name", {file, folder}, "it's a b.txt\ndir", "Copied 2 paths."},
            {std::nullopt, {folder}, h + "/dir", "Copied: " + h + "/dir"},  // the configured style
        };
        for (const auto& c : cases) {
            f.perform(FinderAction::copyPath, c.option, std::nullopt, c.items);
            QCOMPARE(f.fakes.pasteboard.text(), std::optional(c.text));
            QCOMPARE(f.notice(), c.notice);
        }

        f.model.config.modify([](auto& config) { config.pathStyle = PathStyle::name; });
        // “markdown” is not a style the command knows, so the configured one, now the name, is
        // used. The folder is passed as the target with no items, and it is then the target's path
        // that is copied.
        f.perform(FinderAction::copyPath, "markdown", folder);
        QCOMPARE(f.fakes.pasteboard.text(), std::optional<std::string>("dir"));

        // With neither items nor a target there is nothing to copy, so the clipboard must be left
        // as it is. The notice is cleared first because the one from the copy above would hide
        // whether a new one was set.
        const int writes = f.fakes.pasteboard.writeCount;
        f.model.lastNotice.set(std::nullopt);
        f.perform(FinderAction::copyPath, "posix");
        QCOMPARE(f.fakes.pasteboard.writeCount, writes);
        QCOMPARE(f.model.lastNotice.get(), std::nullopt);
    }

    // "Copied" only once the clipboard holds the text: the application writes
    // it where it may, our extension in GNOME Files where GNOME Files has the
    // focus instead, and a write that did not take is a refusal that says
    // how to copy, without the success mark.
    void copyPathSaysCopiedOnlyWhenTheClipboardHoldsTheText() {
        const std::string refused =
            "Couldn't copy: only the window in front may set the clipboard. Choose Copy as Path in the file manager's "
            "menu instead.";
        struct Case {
            const char* name;
            bool applicationMayWrite;
            bool written;  // by the desktop (the application's write) or by the extension
        };
        for (const Case c :
             {Case{"the application's write taken", true, true}, Case{"the application's write refused", true, false},
              Case{"written by GNOME Files' extension", false, true}, Case{"nobody may write", false, false}}) {
            ActionsFixture f;
            auto file = f.dir.file("home/a b.txt");
            f.fakes.pasteboard.writable = c.applicationMayWrite;
            // Both ways of writing get the same answer, and applicationMayWrite decides which of
            // them is asked.
            f.fakes.pasteboard.takesWrites = c.written;
            f.fakes.fileManagers.clipboardWritten = c.written;
            f.perform(FinderAction::copyPath, "posix", std::nullopt, {file});

            QVERIFY2(f.notice() == (c.written ? "Copied: " + file.path() : refused), c.name);
            QVERIFY2(f.model.noticeKind.get() == (c.written ? NoticeKind::success : NoticeKind::failure), c.name);
            // The fake clipboard holds the text only in the first case. In the third the extension
            // did the writing, so the notice says “Copied” while the application's own clipboard
            // stays empty.
            const bool ownWrite = c.applicationMayWrite && c.written;
            QVERIFY2(f.fakes.pasteboard.text() == (ownWrite ? std::optional(file.path()) : std::nullopt), c.name);
            // The extension is asked only when the application may not write at all. In the second
            // case the application's write is tried and does not take, and that is reported
            // without turning to the extension.
            QVERIFY2(f.fakes.fileManagers.calls ==
                         (c.applicationMayWrite
                              ? std::vector<std::string>{}
                              : std::vector<std::string>{"setClipboardText org.gnome.Nautilus " + file.path()}),
                     c.name);
        }
    }

    // The Cut is pending whatever the clipboard did, so Paste Cut Items Here
    // moves it; the notice says whether the file manager's own Paste will.
    void cutIsPendingWhateverTheClipboardDidAndSaysWhich() {
        for (const bool written : {true, false}) {
            ActionsFixture f;
            auto a = f.dir.file("src/a.txt");
            // Closes the application's own way to the clipboard, so the file manager's extension
            // is asked, and its answer is what differs between the two rounds.
            f.fakes.pasteboard.writable = false;
            f.fakes.fileManagers.clipboardWritten = written;
            f.perform(FinderAction::cut, std::nullopt, std::nullopt, {a});
            QCOMPARE(f.fakes.fileManagers.calls,
                     std::vector<std::string>{"setClipboardCut org.gnome.Nautilus " + a.path()});
            QCOMPARE(f.notice(), written ? std::string("Cut “a.txt”.")
                                         : std::string("Cut “a.txt”, but only the window in front may set the "
                                                       "clipboard: move it with Paste Cut Items Here."));
            // The second round is marked as a failure although the cut is pending, because the
            // file manager's own Paste would not find it.
            QVERIFY(f.model.noticeKind.get() == (written ? NoticeKind::success : NoticeKind::failure));
            QVERIFY(f.keyTap.machine.pending());
            QCOMPARE(f.keyTap.machine.pending()->items(), std::vector<FileURL>{a});
        }
    }

    void openTerminalFallsBackToTheSystemTerminalAndNamesTheConfiguredOne() {
        ActionsFixture f;
        auto folder = f.dir.folder("work");
        f.model.config.modify([](auto& config) { config.terminal = TerminalApp::warp; });

        // Neither Warp nor the system terminal is installed, and the notice names the system
        // terminal, the last one that could have opened the folder.
        f.perform(FinderAction::openTerminal, std::nullopt, folder);
        QCOMPARE(f.notice(), std::string("Terminal isn't installed."));
        QCOMPARE(f.model.noticeKind.get(), NoticeKind::failure);
        QVERIFY(f.terminals.opened.empty());

        f.terminals.installed[TerminalApp::terminal] = "/usr/bin/xterm";
        f.terminals.failure = "No such file or directory";
        // The folder comes as an item this time, not as the target. An item has to be looked at on
        // the executor before a terminal opens, while a target opens one straight away, as the
        // calls without drain() show.
        f.perform(FinderAction::openTerminal, std::nullopt, std::nullopt, {folder});
        QVERIFY(f.terminals.opened.empty());  // until the look at the item comes back
        f.drain();
        QCOMPARE(f.terminals.opened.size(), std::size_t(1));
        QCOMPARE(f.terminals.opened[0].first, std::string("/usr/bin/xterm"));
        QCOMPARE(f.terminals.opened[0].second, folder);
        // The program started was xterm, but the alert names Warp, the terminal the user chose.
        QCOMPARE(f.fakes.alerts.shown.back(), (Alert{"Couldn't open Warp", "No such file or directory", {}}));

        // A stored choice with no program on this desktop is named as the
        // terminal that stands in for it.
        f.model.config.modify([](auto& config) { config.terminal = TerminalApp::iTerm; });
        f.perform(FinderAction::openTerminal, std::nullopt, folder);
        QCOMPARE(f.terminals.opened.back().first, std::string("/usr/bin/xterm"));
        QCOMPARE(f.fakes.alerts.shown.back().message, std::string("Couldn't open Terminal"));
        f.model.config.modify([](auto& config) { config.terminal = TerminalApp::warp; });

        // With its own program installed, the configured terminal is preferred to the system one,
        // which is still there.
        f.terminals.installed[TerminalApp::warp] = "/opt/warp-terminal";
        f.terminals.failure.reset();
        f.model.lastNotice.set(std::nullopt);
        const std::size_t alerts = f.fakes.alerts.shown.size();
        f.perform(FinderAction::openTerminal, std::nullopt, folder);
        QCOMPARE(f.terminals.opened.back().first, std::string("/opt/warp-terminal"));
        // The start alone does not settle the matter: the terminal's exit status comes back later
        // and is judged then. Status 0 leaves both the notice and the alerts untouched.
        f.terminals.endLast(0);
        QCOMPARE(f.model.lastNotice.get(), std::nullopt);  // success shows nothing
        QCOMPARE(f.fakes.alerts.shown.size(), alerts);
    }

    // A terminal that ends at once with a failure did not start (no
    // display, a broken installation); one that hands its window on and
    // ends with 0, or ends later, did. Time is the manual clock's.
    void terminalThatEndsAtOnceGetsAnAlert_data() {
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<QString>("reason");  // empty: no alert
        QTest::newRow("fails at once") << 1 << 0 << "“warp-terminal” quit right after it started (exit status 1).";
        // An exit status of -1 stands for a program that was killed, so the text says it was
        // stopped and gives no number.
        QTest::newRow("killed at once") << -1 << 300 << "“warp-terminal” was stopped right after it started.";
        // The window includes its last millisecond: a failure at exactly terminalStartWindow still
        // gets an alert, and one a millisecond later, in the last row, counts as the user closing
        // the terminal.
        QTest::newRow("fails at the window's end") << 127 << int(terminalStartWindow.count())
                                                   << "“warp-terminal” quit right after it started (exit status 127).";
        QTest::newRow("hands its window on") << 0 << 0 << "";
        QTest::newRow("closed by the user later") << 1 << int(terminalStartWindow.count()) + 1 << "";
    }
    void terminalThatEndsAtOnceGetsAnAlert() {
        QFETCH(int, exitStatus);
        QFETCH(int, afterMs);
        QFETCH(QString, reason);
        ActionsFixture f;
        f.model.config.modify([](auto& config) { config.terminal = TerminalApp::warp; });
        // The program sits in a folder of its own, while the expected reasons name just
        // “warp-terminal”: the alert gives the file name, not the path.
        f.terminals.installed[TerminalApp::warp] = "/opt/warp/warp-terminal";
        f.perform(FinderAction::openTerminal, std::nullopt, f.dir.folder("work"));
        QCOMPARE(f.terminals.endings.size(), std::size_t(1));
        // The clock must move between the start and the end, because the time between the two
        // decides whether a failure is reported.
        f.fakes.scheduler.advance(Duration(afterMs));
        f.terminals.endLast(exitStatus);
        if (reason.isEmpty()) {
            QVERIFY(f.fakes.alerts.shown.empty());
        } else {
            QCOMPARE(f.fakes.alerts.shown, (std::vector<Alert>{{"Couldn't open Warp", reason.toStdString(), {}}}));
        }
    }

    void openTerminalStartsTheProgramInTheFolder() {
        TestSupport::StubPrograms stubs;
        ActionsFixture f(ActionsFixture::Settings::file, ActionsFixture::Launchers::system);
        stubs.add("konsole");
        // The name would do harm in a shell: the apostrophe opens a quote, the space splits the
        // argument and $(touch x) makes a file. The program must get the path as one argument, and
        // the two checks for x look in the folder itself and in the one above it.
        auto folder = f.dir.folder("it's $(touch x)");
        f.perform(FinderAction::openTerminal, std::nullopt, std::nullopt, {folder});
        f.drain();  // the look at the item
        QVERIFY(stubs.waitForRuns("konsole", 1));
        QCOMPARE(stubs.runs("konsole").front(), std::vector<std::string>{folder.path()});
        QVERIFY(!fs::exists(folder.appending("x")));
        QVERIFY(!fs::exists(f.dir / "x"));

        // Ghostty configured but not installed: the system terminal opens.
        f.model.config.modify([](auto& config) { config.terminal = TerminalApp::ghostty; });
        f.perform(FinderAction::openTerminal, std::nullopt, folder);
        // The runs are counted from the start of the test, so the second one is this command's.
        QVERIFY(stubs.waitForRuns("konsole", 2));
    }

    // The real launch of a terminal program that cannot show a window: it
    // ends at once with a failure, and the user is told.
    void terminalProgramThatQuitsAtOnceIsReported() {
        TestSupport::StubPrograms stubs;
        ActionsFixture f(ActionsFixture::Settings::file, ActionsFixture::Launchers::system);
        stubs.add("xterm", 1);
        f.perform(FinderAction::openTerminal, std::nullopt, f.dir.folder("work"));
        // The stub is a real process, and its end reaches the application through the event loop.
        // The check therefore keeps the loop running, for at most five seconds, where drain()
        // would not be enough.
        QTRY_COMPARE_WITH_TIMEOUT(f.fakes.alerts.shown.size(), std::size_t(1), 5000);
        QCOMPARE(f.fakes.alerts.shown[0],
                 (Alert{"Couldn't open Terminal", "“xterm” quit right after it started (exit status 1).", {}}));
    }

    void renameWindowGetsTheItemsInNameOrder() {
        ActionsFixture f;
        // Chosen so that plain character order fails: by name it would give A2, a10, a2, b. The
        // expected order reads digits as numbers, so 2 comes before 10, and sets a2 and A2 side by
        // side despite the capital. The folders differ, but the names decide.
        const FileURL b("/w/b.txt"), a10("/w/a10.txt"), a2("/w/a2.txt"), A2("/x/A2.txt");
        // Leftovers of an earlier rename. A new set of items must clear them, or the window would
        // show an old message and old moves beside files they have nothing to do with.
        f.model.rename.message.set(std::string("old"));
        f.model.rename.lastMoves.set({Move(b, a2)});
        f.perform(FinderAction::rename, std::nullopt, std::nullopt, {b, a10, a2, A2});
        QCOMPARE(f.model.rename.urls.get(), (std::vector<FileURL>{a2, A2, a10, b}));
        QVERIFY(f.model.rename.lastMoves.get().empty());
        QCOMPARE(f.model.rename.message.get(), std::nullopt);
        f.drain();  // the preview is worked out off the UI thread
        QCOMPARE(f.model.rename.preview.get().rows.size(), std::size_t(4));
        QCOMPARE(f.fakes.windowOpener.opened, std::vector<std::string>{"rename"});
        // The order matters here: the application first becomes a regular one and is then brought
        // forward.
        QCOMPARE(f.fakes.activation.calls, (std::vector<FakeAppActivation::Call>{FakeAppActivation::Call::regular,
                                                                                 FakeAppActivation::Call::activate}));

        // From here on the opener has no means to open a window. The command still replaces the
        // list of items, here with an empty one, and the count of opened windows stays at one.
        f.fakes.windowOpener.stored = false;
        f.perform(FinderAction::rename);
        QVERIFY(f.model.rename.urls.get().empty());
        QCOMPARE(f.fakes.windowOpener.opened.size(), std::size_t(1));  // nothing to open it with
    }

    void panelsGetWhatTheCommandCarries() {
        ActionsFixture f;
        const FileURL target("/w"), item("/w/a");
        f.perform(FinderAction::folderSize);
        f.perform(FinderAction::folderSize, std::nullopt, target);
        // Go To takes the target alone. With just an item it is shown without a folder, and with
        // both the item is ignored.
        f.perform(FinderAction::goTo, std::nullopt, std::nullopt, {item});
        f.perform(FinderAction::goTo, std::nullopt, target, {item});
        // Without a target or items the size panel is still shown, with an empty list; a target on
        // its own becomes the one folder to measure.
        QCOMPARE(f.panels.sizePanel.shown, (std::vector<std::vector<FileURL>>{{}, {target}}));
        QCOMPARE(f.panels.goTo.shown, (std::vector<std::optional<FileURL>>{std::nullopt, target}));
    }

    void commandsWaitWhileAnAlertIsOpen() {
        InterruptingAlerts alerts;
        // The interrupting alerts take the place of the fixture's fake ones, so what was shown is
        // read from alerts and not from fakes.alerts.
        ActionsFixture f(ActionsFixture::Settings::none, ActionsFixture::Launchers::fake, &alerts);
        auto& actions = f.actions;
        auto& fakes = f.fakes;
        auto& panels = f.panels;
        auto& dir = f.dir;
        auto file = dir.file("a.txt");
        using MarrowfenKit::FinderCommand;
        // Sends two commands from inside the open alert, as a user could from the file manager's
        // menu. Run at once, they would start while the unblock command is still waiting for its
        // answer.
        alerts.whileOpen = [&] {
            actions.perform(FinderCommand(FinderAction::folderSize, std::nullopt, std::nullopt, {file}));
            actions.perform(FinderCommand(FinderAction::copyPath, "name", std::nullopt, {file}));
        };
        // The file has no quarantine mark, so the look at it ends in the “Nothing to unblock”
        // alert. That alert opens during drain(), and the callback runs there.
        actions.perform(FinderCommand(FinderAction::unblock, std::nullopt, std::nullopt, {file}));
        fakes.executor.drain();
        QCOMPARE(alerts.shown.size(), std::size_t(1));
        QCOMPARE(alerts.shown[0].message, std::string("Nothing to unblock"));
        // Neither ran inside the alert; both run, in order, once it is closed.
        QCOMPARE(actions.waitingCount(), 2);
        QVERIFY(panels.sizePanel.shown.empty());
        // The waiting commands are run by the event loop once the alert has returned, so the check
        // has to keep the loop going; a plain comparison would still find two.
        QTRY_COMPARE(actions.waitingCount(), 0);
        QCOMPARE(panels.sizePanel.shown, (std::vector<std::vector<FileURL>>{{file}}));
        QCOMPARE(fakes.pasteboard.text(), std::optional<std::string>("a.txt"));
    }
};

HALVANE_TEST_CLASS(ActionsTests)
#include "ActionsTests.moc"
