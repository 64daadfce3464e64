// The main window's decisions, without widgets: the Setup badge and cards,
// the terminal items, the history's summaries and the favourites edits.

#include "TestRegistry.h"

#include "Marrowfen/HistoryView.h"
#include "Marrowfen/SendToSettings.h"
#include "Marrowfen/SettingsView.h"
#include "Marrowfen/SetupView.h"

#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using MarrowfenKit::QuarantineRecord;
using MarrowfenKit::TerminalApp;
using Platform::FileURL;
using Automation = Permission::Automation;
using Strings = std::vector<std::string>;

Q_DECLARE_METATYPE(Automation)
Q_DECLARE_METATYPE(Strings)

namespace {

SetupState state(bool trusted, bool tap, bool extension, Automation automation, bool onboardingDone = false) {
    SetupState s;
    s.trusted = trusted;
    s.tapRunning = tap;
    s.extensionEnabled = extension;
    s.automation = automation;
    s.onboardingDone = onboardingDone;
    return s;
}

const FileURL home("/home/me");

FileURL url(const std::string& path) { return FileURL(path); }

}  // namespace

class MainWindowDecisionsTests : public QObject {
    Q_OBJECT

private slots:
    // The badge counts missing trust and extension only, whatever the key
    // tap and the file-manager control say.
    void setupBadgeCountsTrustAndExtensionOnly() {
        const Automation all[] = {Automation::allowed, Automation::denied, Automation::notAsked, Automation::unknown};
        for (int bits = 0; bits < 8; ++bits) {
            for (Automation automation : all) {
                const bool trusted = bits & 1, extension = bits & 2, tap = bits & 4;
                const int expected = (trusted ? 0 : 1) + (extension ? 0 : 1);
                QCOMPARE(setupBadge(state(trusted, tap, extension, automation)), expected);
            }
        }
    }

    // A permission this system lacks counts as done: no badge, no nagging.
    void unavailablePermissionsCountAsDone() {
        SetupState s = state(false, false, false, Automation::unknown);
        s.accessibilityAvailable = false;
        s.automationAvailable = false;
        QCOMPARE(setupBadge(s), 1);
        QVERIFY(!setupIsAllSet(s));
        s.extensionEnabled = true;
        QCOMPARE(setupBadge(s), 0);
        QVERIFY(setupIsAllSet(s));
        QCOMPARE(setupTitle(s), QStringLiteral("Halvane is ready"));
        for (int n : {1, 3}) {
            const SetupStep step = setupStep(n, s);
            QCOMPARE(step.look, StepLook::unavailable);
            QCOMPARE(step.statusText, QStringLiteral("Not available on this system."));
            QVERIFY(step.instructions.isEmpty());
            QVERIFY(!step.buttonTitle);
            QVERIFY(!step.keyWatcherWarning);
        }
        QCOMPARE(setupStep(2, s).look, StepLook::done);
    }

    void setupHeaderAndDone_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("tap");
        QTest::addColumn<bool>("extension");
        QTest::addColumn<Automation>("automation");
        QTest::addColumn<bool>("onboardingDone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("doneShown");
        QTest::newRow("nothing") << false << false << false << Automation::unknown << false << "Set up Halvane" << true;
        QTest::newRow("trusted, no tap") << true << false << true << Automation::allowed << false << "Set up Halvane" << true;
        QTest::newRow("tap without trust") << false << true << true << Automation::allowed << true << "Set up Halvane" << false;
        QTest::newRow("no extension") << true << true << false << Automation::allowed << true << "Set up Halvane" << false;
        QTest::newRow("ready without control") << true << true << true << Automation::denied << false << "Halvane is ready" << true;
        QTest::newRow("ready, done") << true << true << true << Automation::allowed << true << "Halvane is ready" << false;
    }
    void setupHeaderAndDone() {
        QFETCH(bool, trusted);
        QFETCH(bool, tap);
        QFETCH(bool, extension);
        QFETCH(Automation, automation);
        QFETCH(bool, onboardingDone);
        QFETCH(QString, title);
        QFETCH(bool, doneShown);
        const SetupState s = state(trusted, tap, extension, automation, onboardingDone);
        QCOMPARE(setupTitle(s), title);
        QCOMPARE(setupShowsDone(s), doneShown);
    }

    void accessibilityStep_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("tap");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("warning");
        QTest::newRow("neither") << false << false << false << false;
        QTest::newRow("tap without trust") << false << true << false << false;
        QTest::newRow("trusted, no tap") << true << false << false << true;
        QTest::newRow("both") << true << true << true << false;
    }
    void accessibilityStep() {
        QFETCH(bool, trusted);
        QFETCH(bool, tap);
        QFETCH(bool, done);
        QFETCH(bool, warning);
        const SetupStep step = setupStep(1, state(trusted, tap, false, Automation::unknown));
        QCOMPARE(step.title, QStringLiteral("Accessibility: Cut and Paste and ⌘L"));
        QCOMPARE(step.symbol, QStringLiteral("keyboard"));
        QCOMPARE(step.isDone(), done);
        QCOMPARE(step.keyWatcherWarning, warning);
        QCOMPARE(step.statusText, done ? QStringLiteral("On") : QStringLiteral("Not on yet"));
        QCOMPARE(step.statusAccessibilityLabel,
                 QStringLiteral("Accessibility: Cut and Paste and ⌘L: ") + (done ? "on" : "not on yet"));
        if (done) {
            QVERIFY(step.instructions.isEmpty());
            QVERIFY(!step.buttonTitle);
        } else {
            QCOMPARE(step.instructions,
                     QStringList({"Click Open Accessibility Settings.",
                                  "Switch Halvane on (macOS may ask for your password or Touch ID).",
                                  "Come back: Halvane notices within 2 seconds."}));
            QCOMPARE(*step.buttonTitle, QStringLiteral("Open Accessibility Settings"));
        }
    }

    void extensionStep() {
        const SetupStep off = setupStep(2, state(true, true, false, Automation::allowed));
        QCOMPARE(off.title, QStringLiteral("Finder extension: the right-click menu"));
        QCOMPARE(off.symbol, QStringLiteral("contextualmenu.and.cursorarrow"));
        QCOMPARE(off.statusAccessibilityLabel, QStringLiteral("Finder extension: the right-click menu: not on yet"));
        QCOMPARE(off.instructions,
                 QStringList({"Click Open Extension Settings.",
                              "Under Finder (File Providers / Finder extensions), switch Halvane on.",
                              "Not in the menu yet? Relaunch Finder: hold Option, right-click Finder in the Dock, "
                              "choose Relaunch."}));
        QCOMPARE(*off.buttonTitle, QStringLiteral("Open Extension Settings"));
        QVERIFY(off.description.contains(QStringLiteral("and a Halvane button you can add to Finder's toolbar.")));
        const SetupStep on = setupStep(2, state(false, false, true, Automation::unknown));
        QCOMPARE(on.look, StepLook::done);
        QCOMPARE(on.statusText, QStringLiteral("On"));
    }

    void controlStep_data() {
        QTest::addColumn<Automation>("automation");
        QTest::addColumn<QStringList>("instructions");
        QTest::addColumn<QString>("button");
        const QStringList ask = {"Click Allow Finder Control.",
                                 "macOS asks whether Halvane may control Finder: click Allow."};
        QTest::newRow("unknown") << Automation::unknown << ask << "Allow Finder Control";
        QTest::newRow("not asked") << Automation::notAsked << ask << "Allow Finder Control";
        QTest::newRow("denied") << Automation::denied
                                << QStringList{"It was turned off. Click Open Automation Settings and switch Finder on "
                                               "under Halvane."}
                                << "Open Automation Settings";
        QTest::newRow("allowed") << Automation::allowed << QStringList() << QString();
    }
    void controlStep() {
        QFETCH(Automation, automation);
        QFETCH(QStringList, instructions);
        QFETCH(QString, button);
        const SetupStep step = setupStep(3, state(true, true, true, automation));
        QCOMPARE(step.title, QStringLiteral("Finder control (optional): the current folder and selection"));
        QCOMPARE(step.symbol, QStringLiteral("folder.badge.gearshape"));
        QCOMPARE(step.instructions, instructions);
        QCOMPARE(step.buttonTitle.value_or(QString()), button);
        QCOMPARE(step.isDone(), automation == Automation::allowed);
    }

    void terminalItemTitles() {
        QCOMPARE(terminalItemTitle(TerminalApp::terminal, true), QStringLiteral("Terminal"));
        QCOMPARE(terminalItemTitle(TerminalApp::iTerm, false), QStringLiteral("iTerm (not installed)"));
        QCOMPARE(terminalItemTitle(TerminalApp::ghostty, false), QStringLiteral("Ghostty (not installed)"));
        QCOMPARE(terminalItemTitle(TerminalApp::warp, true), QStringLiteral("Warp"));
    }

    void changeSummary_data() {
        QTest::addColumn<int>("kind");  // 0 created, 1 moved, 2 renamed, 3 unquarantined
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("summary");
        QTest::newRow("paste of two") << 1 << QStringList{"/home/me/a.txt", "/home/me/b.txt"}
                                      << QStringList{"/home/me/Documents/a.txt", "/home/me/Documents/b.txt"}
                                      << "a.txt → ~/Documents";
        QStringList from, to;
        for (int i = 1; i <= 5; ++i) {
            from << QStringLiteral("/home/me/Pictures/IMG_%1.jpg").arg(i);
            to << QStringLiteral("/home/me/Pictures/Trip %1.jpg").arg(i);
        }
        QTest::newRow("five renames") << 2 << from << to
                                      << "IMG_1.jpg → Trip 1.jpg, IMG_2.jpg → Trip 2.jpg, IMG_3.jpg → Trip 3.jpg";
        QTest::newRow("five moves") << 1 << from << QStringList{"/media/usb/x/1", "/a/2", "/a/3", "/a/4", "/a/5"}
                                    << "IMG_1.jpg → /media/usb/x";
        QTest::newRow("two new files") << 0
                                       << QStringList{"/home/me/Desktop/untitled.txt", "/home/me/Desktop/untitled 2.txt"}
                                       << QStringList() << "~/Desktop/untitled.txt, ~/Desktop/untitled 2.txt";
        QTest::newRow("outside home") << 0 << QStringList{"/srv/data/new.txt", "/home/me"} << QStringList()
                                      << "/srv/data/new.txt, ~";
        QTest::newRow("unblocks: names only") << 3 << QStringList{"/home/me/Downloads/a.dmg", "/tmp/b.zip", "/c/<b>x&amp;", "/d/e"}
                                              << QStringList() << "a.dmg, b.zip, <b>x&amp;";
        QTest::newRow("markup stays text") << 2 << QStringList{"/home/me/<b>x"} << QStringList{"/home/me/<i>y&lt;"}
                                           << "<b>x → <i>y&lt;";
        for (int kind = 0; kind < 4; ++kind) {
            QTest::addRow("empty %d", kind) << kind << QStringList() << QStringList() << QString();
        }
    }
    void changeSummary() {
        QFETCH(int, kind);
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        QFETCH(QString, summary);
        std::vector<FileURL> urls;
        std::vector<Move> moves;
        std::vector<QuarantineRecord> records;
        for (int i = 0; i < from.size(); ++i) {
            urls.push_back(url(from[i].toStdString()));
            records.push_back({from[i].toStdString(), {{"xdg.origin.url", "https://example.com/"}}});
            if (i < to.size()) moves.emplace_back(url(from[i].toStdString()), url(to[i].toStdString()));
        }
        const FileChange change = kind == 0   ? FileChange::created(urls)
                                  : kind == 1 ? FileChange::moved(moves)
                                  : kind == 2 ? FileChange::renamed(moves)
                                              : FileChange::unquarantined(records);
        QCOMPARE(HistoryView::changeSummary(change, home), summary);
    }

    void addingFavorites_data() {
        QTest::addColumn<Strings>("before");
        QTest::addColumn<Strings>("chosen");
        QTest::addColumn<Strings>("after");
        QTest::newRow("three, one present") << Strings{"/b"} << Strings{"/a", "/b", "/c"} << Strings{"/b", "/a", "/c"};
        QTest::newRow("chosen twice") << Strings{} << Strings{"/a", "/a"} << Strings{"/a"};
        QTest::newRow("dots and slash") << Strings{"/x/y"} << Strings{"/x/./y/", "/x/z/../w", "/q/"}
                                        << Strings{"/x/y", "/x/w", "/q"};
        QTest::newRow("case differs") << Strings{"/A"} << Strings{"/a"} << Strings{"/A", "/a"};
        QTest::newRow("nothing chosen") << Strings{"/a"} << Strings{} << Strings{"/a"};
    }
    void addingFavorites() {
        QFETCH(Strings, before);
        QFETCH(Strings, chosen);
        QFETCH(Strings, after);
        std::vector<FileURL> urls;
        for (const auto& path : chosen) urls.emplace_back(path);
        QCOMPARE(Marrowfen::addingFavorites(before, urls), after);
    }

    // Moves and removals at both ends and at indices that are no rows.
    void movingAndRemovingFavorites() {
        const Strings list{"/a", "/b", "/c"};
        QCOMPARE(movingFavorite(list, 0, 1), (Strings{"/b", "/a", "/c"}));
        QCOMPARE(movingFavorite(list, 2, -1), (Strings{"/a", "/c", "/b"}));
        QCOMPARE(movingFavorite(list, 0, -1), list);
        QCOMPARE(movingFavorite(list, 2, 1), list);
        QCOMPARE(movingFavorite(list, 3, -1), list);  // a stale row just past the end
        QCOMPARE(movingFavorite(list, -1, 1), list);
        QCOMPARE(movingFavorite(Strings{}, 0, 1), Strings{});
        QCOMPARE(removingFavorite(list, 1), (Strings{"/a", "/c"}));
        QCOMPARE(removingFavorite(list, 3), list);
        QCOMPARE(removingFavorite(list, -1), list);
    }
};

HALVANE_TEST_CLASS(MainWindowDecisionsTests)
#include "MainWindowDecisionsTests.moc"
