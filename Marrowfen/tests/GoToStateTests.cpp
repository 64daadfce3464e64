#include "TestRegistry.h"

#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/doubles/ManualScheduler.h"
#include "Marrowfen/panels/GoToState.h"

#include "TempDir.h"

#include <QtTest>

#include <string>

using namespace Marrowfen;
using MarrowfenKit::PathEntry;
using Platform::FileURL;

namespace {

// A home folder with Documents (holding Reports), Downloads, Music,
// notes.txt and Zeta.app.
struct Home {
    TestSupport::TempDir dir;
    ManualScheduler scheduler;
    GoToState state{dir.path(), scheduler};

    Home() {
        dir.folder("Documents/Reports");
        dir.folder("Downloads");
        dir.folder("Music");
        dir.folder("Zeta.app");
        dir.file("notes.txt");
    }
    std::string tilde(const std::string& rest) const { return "~/" + rest; }
    std::vector<std::string> names() {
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
        GoToState state("/home/me", scheduler);
        QCOMPARE(state.text(), std::string());
        QVERIFY(!state.base() && !state.completion() && !state.selected() && !state.error());
        QVERIFY(!state.typed);
    }

    void applyWritesTheFolderFromHome_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("text");
        QTest::newRow("home") << "/home/me" << "~/";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("inside home") << "/home/me/Documents" << "~/Documents/";
        QTest::newRow("elsewhere") << "/srv/x" << "/srv/x/";
        QTest::newRow("sibling sharing the prefix") << "/home/meg" << "/home/meg/";
    }

    void applyWritesTheFolderFromHome() {
        QFETCH(QString, folder);
        QFETCH(QString, text);
        ManualScheduler scheduler;
        GoToState state("/home/me", scheduler);
        state.apply(FileURL(folder.toStdString()));
        QCOMPARE(QString::fromStdString(state.text()), text);
        QCOMPARE(state.base(), FileURL(folder.toStdString()));
        QVERIFY(!state.typed);
    }

    void resetWithHomeListsIt() {
        Home home;
        home.state.reset(home.dir.url());
        QCOMPARE(home.state.text(), std::string("~/"));
        QCOMPARE(home.state.base(), home.dir.url());
        QCOMPARE(home.names(),
                 (std::vector<std::string>{"Documents", "Downloads", "Music", "notes.txt", "Zeta.app"}));
    }

    void applyKeepsTypedTextUntilItIsErased() {
        Home home;
        home.state.reset(std::nullopt);
        home.state.typed = true;
        home.state.setText("~/Doc");
        home.state.apply(home.dir / "Music");
        QCOMPARE(home.state.text(), std::string("~/Doc"));
        QVERIFY(!home.state.base());

        home.state.setText("");  // typed, then erased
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
        QCOMPARE(lists, 1);
        QCOMPARE(home.names(), (std::vector<std::string>{"Documents", "Downloads"}));
        // Reading the completion never sees an older text.
        home.state.setText("~/Mu");
        QCOMPARE(home.names(), std::vector<std::string>{"Music"});
        QVERIFY(!home.state.refreshPending());
    }

    void tab() {
        Home home;
        // A selected folder: accepted with a slash, its inside listed.
        home.state.setText("~/Do");
        home.state.move(+1);
        home.state.tab();
        QCOMPARE(home.state.text(), home.tilde("Documents/"));
        QCOMPARE(home.names(), std::vector<std::string>{"Reports"});
        QVERIFY(!home.state.selected());
        QVERIFY(home.state.typed);

        // Nothing selected, a completed text.
        home.state.setText("~/Doc");
        home.state.tab();
        QCOMPARE(home.state.text(), home.tilde("Documents/"));

        // Nothing selected, no completed text, one match: a file takes no slash.
        home.state.setText("~/notes.txt");
        QVERIFY(!home.state.completion()->completed);
        home.state.tab();
        QCOMPARE(home.state.text(), home.tilde("notes.txt"));

        // Several matches and nothing to complete: only `typed` changes.
        home.state.setText("~/");
        home.state.typed = false;
        home.state.tab();
        QCOMPARE(home.state.text(), std::string("~/"));
        QVERIFY(home.state.typed);
    }

    void moveWraps_data() {
        QTest::addColumn<int>("from");  // -1: nothing selected
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("to");
        QTest::newRow("down from none") << -1 << 1 << 0;
        QTest::newRow("up from none") << -1 << -1 << 2;
        QTest::newRow("down from last") << 2 << 1 << 0;
        QTest::newRow("up from first") << 0 << -1 << 2;
        QTest::newRow("long step down") << 1 << 7 << 2;
        QTest::newRow("long step up") << 0 << -7 << 2;
    }

    void moveWraps() {
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, to);
        TestSupport::TempDir dir;
        for (const char* name : {"a1", "a2", "a3"}) dir.folder(name);
        ManualScheduler scheduler;
        GoToState state("/nonexistent-home", scheduler);
        state.reset(dir.url());
        QCOMPARE(state.completion()->matches.size(), size_t(3));
        for (int i = 0; i <= from; ++i) state.move(+1);
        state.move(step);
        QCOMPARE(state.selected(), std::optional<int>(to));
    }

    void moveWithoutMatchesDoesNothing() {
        Home home;
        home.state.setText("~/xyz");
        home.state.move(+1);
        QVERIFY(!home.state.selected());
    }

    void completionHoldsTheFirstSixty() {
        TestSupport::TempDir dir;
        for (int i = 0; i < 75; ++i) dir.file("item " + std::to_string(100 + i));
        ManualScheduler scheduler;
        GoToState state("/nonexistent-home", scheduler);
        state.reset(dir.url());
        const auto& matches = state.completion()->matches;
        QCOMPARE(matches.size(), size_t(60));
        QCOMPARE(matches.front().name, std::string("item 100"));
        QCOMPARE(matches.back().name, std::string("item 159"));
    }
};

HALVANE_TEST_CLASS(GoToStateTests)
#include "GoToStateTests.moc"
