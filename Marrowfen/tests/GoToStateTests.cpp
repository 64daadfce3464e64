/*
 * Checks the state behind the Go To panel without any widgets: its text, base folder, completion,
 * selection and error. A changed text leaves a refresh waiting on the scheduler; reading the
 * completion starts it early, and the listing then runs on the reader. Most tests use a manual
 * scheduler and reader, so a listing comes back only when they drain it. The last test uses real
 * threads to hold up one listing while a newer one overtakes it.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/doubles/ManualExecutor.h"
#include "Marrowfen/doubles/ManualScheduler.h"
#include "Marrowfen/panels/GoToState.h"

#include "Gate.h"
#include "TempDir.h"

#include <QTimer>
#include <QtTest>

#include <string>

using namespace Marrowfen;
using MarrowfenKit::PathEntry;
using Platform::FileURL;

namespace {

// A home folder with Documents (holding Reports), Downloads, Music,
// notes.txt and Zeta.app. Listings run when `settle` drains the reader.
struct Home {
    // `state` is built from the three members above it, so it has to stay the last one.
    TestSupport::TempDir dir;
    ManualScheduler scheduler;
    ManualExecutor reader;
    GoToState state{dir.path(), scheduler, reader};

    Home() {
        dir.folder("Documents/Reports");
        dir.folder("Downloads");
        dir.folder("Music");
        dir.folder("Zeta.app");
        dir.file("notes.txt");
    }
    std::string tilde(const std::string& rest) const { return "~/" + rest; }
    // Starts a waiting refresh and lets its listing come back.
    void settle() {
        // Read for its effect: it starts the waiting refresh without moving the clock. Draining
        // first would find no listing to run.
        state.completion();
        reader.drain();
    }
    // The matches of the current text, once listed.
    std::vector<std::string> names() {
        settle();
        std::vector<std::string> result;
        if (const auto& completion = state.completion()) {
            for (const PathEntry& entry : completion->matches) result.push_back(entry.name);
        }
        return result;
    }
};

}  // namespace

class GoToStateTests : public QObject {
    Q_OBJECT

private slots:
    void newStateIsEmpty() {
        ManualScheduler scheduler;
        ManualExecutor reader;
        GoToState state("/home/me", scheduler, reader);
        QCOMPARE(state.text(), std::string());
        QVERIFY(!state.base() && !state.completion() && !state.selected() && !state.error());
        QVERIFY(!state.typed);
    }

    void applyWritesTheFolderFromHome_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("text");
        QTest::newRow("home") << "/home/me"
                              << "~/";
        // The root already ends in a slash and must not get a second one.
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("inside home") << "/home/me/Documents"
                                     << "~/Documents/";
        QTest::newRow("elsewhere") << "/srv/x"
                                   << "/srv/x/";
        // /home/meg starts with the characters of /home/me but does not lie inside it. Comparing
        // bare strings would wrongly shorten it to ~g/.
        QTest::newRow("sibling sharing the prefix") << "/home/meg"
                                                    << "/home/meg/";
    }

    void applyWritesTheFolderFromHome() {
        QFETCH(QString, folder);
        QFETCH(QString, text);
        ManualScheduler scheduler;
        ManualExecutor reader;
        GoToState state("/home/me", scheduler, reader);
        state.apply(FileURL(folder.toStdString()));
        QCOMPARE(QString::fromStdString(state.text()), text);
        QCOMPARE(state.base(), FileURL(folder.toStdString()));
        // A folder filled in by the program does not count as typing, so a later `apply` may still
        // replace it.
        QVERIFY(!state.typed);
    }

    void resetWithHomeListsIt() {
        Home home;
        home.state.reset(home.dir.url());
        QCOMPARE(home.state.text(), std::string("~/"));
        QCOMPARE(home.state.base(), home.dir.url());
        // Folders come before files, each group by name. Zeta.app is a plain folder here, so it
        // stands before notes.txt.
        QCOMPARE(home.names(), (std::vector<std::string>{"Documents", "Downloads", "Music", "Zeta.app", "notes.txt"}));
    }

    void applyKeepsTypedTextUntilItIsErased() {
        Home home;
        home.state.reset(std::nullopt);
        // Set by hand, as there is no field here to mark the text as typed.
        home.state.typed = true;
        home.state.setText("~/Doc");
        home.state.apply(home.dir / "Music");
        QCOMPARE(home.state.text(), std::string("~/Doc"));
        // A refused `apply` leaves the base unset too, so text and base cannot end up speaking of
        // different folders.
        QVERIFY(!home.state.base());

        home.state.setText("");  // typed, then erased
        // Empty text holds nothing to protect, so the folder is taken although `typed` was still
        // set, and the mark is cleared with it.
        home.state.apply(home.dir / "Music");
        QCOMPARE(home.state.text(), std::string("~/Music/"));
        QVERIFY(!home.state.typed);

        // A second folder shows, the first stays the base.
        home.state.apply(home.dir / "Downloads");
        QCOMPARE(home.state.text(), std::string("~/Downloads/"));
        QCOMPARE(home.state.base(), home.dir / "Music");
    }

    void aChangedTextClearsTheErrorAnEqualOneKeepsIt() {
        Home home;
        home.state.setText("~/Nope");
        home.state.setError("There's no \u201CNope\u201D at ~.");
        // Setting the same text again is no edit, so a view that writes its text back does not
        // wipe out the message.
        home.state.setText("~/Nope");
        QVERIFY(home.state.error().has_value());
        home.state.setText("~/Nop");
        QVERIFY(!home.state.error());
    }

    void typingFastListsTheFolderOnce() {
        Home home;
        int lists = 0;
        auto watch = home.state.observeCompletion([&](const auto&) { ++lists; });
        home.state.setText("~/D");
        home.scheduler.advance(std::chrono::milliseconds(30));
        home.state.setText("~/Do");
        home.scheduler.advance(std::chrono::milliseconds(30));
        QCOMPARE(lists, 0);
        home.scheduler.advance(std::chrono::milliseconds(30));
        // The two edits, 30 ms apart, have left one job in the reader after 90 ms. A listing for
        // each edit would make `drain` return 2.
        QCOMPARE(home.reader.drain(), 1);
        QCOMPARE(lists, 1);
        QCOMPARE(home.names(), (std::vector<std::string>{"Documents", "Downloads"}));
        // Reading the completion never sees an older text.
        home.state.setText("~/Mu");
        // The clock does not move here, so `names` gets Music only because reading the completion
        // starts the refresh at once. Nothing is left pending afterwards.
        QCOMPARE(home.names(), std::vector<std::string>{"Music"});
        QVERIFY(!home.state.refreshPending());
    }

    void tab() {
        Home home;
        // A selected folder: accepted with a slash, its inside listed.
        home.state.setText("~/Do");
        home.settle();
        // Documents and Downloads both match ~/Do; one step down selects the first, and Tab
        // accepts it.
        home.state.move(+1);
        home.state.tab();
        QCOMPARE(home.state.text(), home.tilde("Documents/"));
        QCOMPARE(home.names(), std::vector<std::string>{"Reports"});
        QVERIFY(!home.state.selected());
        QVERIFY(home.state.typed);

        // Nothing selected, a completed text.
        home.state.setText("~/Doc");
        home.settle();
        home.state.tab();
        QCOMPARE(home.state.text(), home.tilde("Documents/"));

        // Nothing selected, no completed text, one match: a file takes no slash.
        home.state.setText("~/notes.txt");
        home.settle();
        QVERIFY(!home.state.completion()->completed);
        home.state.tab();
        QCOMPARE(home.state.text(), home.tilde("notes.txt"));

        // Several matches and nothing to complete: only `typed` changes.
        home.state.setText("~/");
        home.settle();
        // The earlier Tabs left the mark set. Clearing it proves that this Tab sets it again.
        home.state.typed = false;
        home.state.tab();
        QCOMPARE(home.state.text(), std::string("~/"));
        QVERIFY(home.state.typed);

        // While the listing of a newer text runs, the older completion is
        // not used: Tab and the arrows do nothing but mark typed.
        home.state.setText("~/Mu");
        // Nothing has drained the reader, so the completion for ~/Mu cannot have arrived. Moving
        // now would select a row of the older ~/ listing.
        home.state.move(+1);
        home.state.tab();
        QCOMPARE(home.state.text(), std::string("~/Mu"));
        QVERIFY(!home.state.selected());
        QVERIFY(home.state.isListing());
        home.settle();
        home.state.tab();
        QCOMPARE(home.state.text(), home.tilde("Music/"));
    }

    void moveWraps_data() {
        QTest::addColumn<int>("from");  // -1: nothing selected
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("to");
        QTest::newRow("down from none") << -1 << 1 << 0;
        QTest::newRow("up from none") << -1 << -1 << 2;
        QTest::newRow("down from last") << 2 << 1 << 0;
        QTest::newRow("up from first") << 0 << -1 << 2;
        // With three matches, 1 + 7 = 8 leaves the remainder 2. A simple jump back to the first
        // row on overflow would give 0.
        QTest::newRow("long step down") << 1 << 7 << 2;
        // −7 % 3 is −1 in C++, so the remainder has to be brought back into range: −1 + 3 = 2.
        QTest::newRow("long step up") << 0 << -7 << 2;
    }

    void moveWraps() {
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, to);
        TestSupport::TempDir dir;
        for (const char* name : {"a1", "a2", "a3"}) dir.folder(name);
        ManualScheduler scheduler;
        ManualExecutor reader;
        GoToState state("/nonexistent-home", scheduler, reader);
        state.reset(dir.url());
        state.completion();
        reader.drain();
        QCOMPARE(state.completion()->matches.size(), size_t(3));
        // Reaches the starting row by single steps: −1 runs the loop not at all and leaves nothing
        // selected, while 2 takes three steps, to 0, 1 and 2.
        for (int i = 0; i <= from; ++i) state.move(+1);
        state.move(step);
        QCOMPARE(state.selected(), std::optional<int>(to));
    }

    void moveWithoutMatchesDoesNothing() {
        Home home;
        home.state.setText("~/xyz");
        home.settle();
        // With no matches there is no row to wrap to, and a remainder by a count of zero would be
        // undefined.
        home.state.move(+1);
        QVERIFY(!home.state.selected());
    }

    void completionHoldsTheFirstSixty() {
        TestSupport::TempDir dir;
        // The names run from item 100 to item 174, all with three digits. The first sixty
        // therefore end at item 159.
        for (int i = 0; i < 75; ++i) dir.file("item " + std::to_string(100 + i));
        ManualScheduler scheduler;
        ManualExecutor reader;
        GoToState state("/nonexistent-home", scheduler, reader);
        state.reset(dir.url());
        state.completion();
        reader.drain();
        const auto& matches = state.completion()->matches;
        QCOMPARE(matches.size(), size_t(60));
        QCOMPARE(matches.front().name, std::string("item 100"));
        QCOMPARE(matches.back().name, std::string("item 159"));
    }

    // A listing that hangs (a dead mount) holds up neither the UI thread
    // nor the next text; when it finally answers, its result is dropped.
    void aHungListingIsSupersededAndItsLateResultDropped() {
        TestSupport::TempDir dir;
        dir.folder("Documents");
        dir.folder("Music");
        TestSupport::Gate gate;
        const MarrowfenKit::PathCompleter completer(dir.path(), GoToState::completionLimit);
        ManualScheduler scheduler;
        // Two threads, as the first listing blocks one of them. With a single thread the newer
        // listing would queue behind it and not come back first.
        ThreadExecutor reader(2);
        // The listing function runs on the reader's threads and refers to `gate` and `completer`,
        // so both are declared first and outlive the reader and the state.
        GoToState state(dir.path(), scheduler, reader,
                        [&](const std::string& text, const std::optional<FileURL>& base) {
                            if (text == "~/M") gate.pass();
                            return completer.complete(text, base);
                        });
        std::vector<std::optional<MarrowfenKit::PathCompletion>> seen;
        auto watch = state.observeCompletion([&](const auto& completion) { seen.push_back(completion); });

        state.setText("~/M");
        // Nothing advances the manual scheduler in this test, so each refresh is started by hand.
        state.refresh();
        // Waits until the worker stands at the gate. From here on the listing really hangs and is
        // not merely waiting to start.
        QVERIFY(gate.waitForArrivals(1));
        // The UI thread goes on: events run, and Tab finds nothing to use.
        bool ticked = false;
        // The timer fires only if the event loop gets its turn, which shows that the hung listing
        // does not block this thread.
        QTimer::singleShot(0, [&] { ticked = true; });
        QTRY_VERIFY(ticked);
        state.tab();
        QCOMPARE(state.text(), std::string("~/M"));
        QVERIFY(!state.completion() && state.isListing());

        // Typing on starts a newer listing, which comes back first.
        state.setText("~/D");
        state.refresh();
        // The result crosses over from a worker thread, so the check keeps events running until it
        // arrives.
        QTRY_VERIFY(!state.isListing());
        QCOMPARE(state.completion()->matches.size(), size_t(1));
        QCOMPARE(state.completion()->matches.front().name, std::string("Documents"));

        // The hung listing answers at last; its result changes nothing.
        gate.open();
        // The waits go in order: the listing leaves the gate, the reader finishes its job, then
        // posted events run. Checking sooner could pass merely because the late result had not
        // arrived yet.
        QVERIFY(gate.waitForPassed(1));
        reader.waitForIdle();
        QCoreApplication::processEvents();
        // The observer was told once, of the completion for ~/D. The dropped result was not
        // reported either.
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(state.completion()->prefix, std::string("D"));
        QVERIFY(!state.isListing());
    }
};

HALVANE_TEST_CLASS(GoToStateTests)
#include "GoToStateTests.moc"
