// The main window's decisions, without widgets: the Setup badge and cards,
// the terminal items, the history's summaries and the favourites edits.

#include "TestRegistry.h"

#include "Marrowfen/windows/HistoryView.h"
#include "Marrowfen/windows/SendToSettings.h"
#include "Marrowfen/windows/SettingsView.h"
#include "Marrowfen/windows/SetupView.h"

#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using MarrowfenKit::QuarantineRecord;
using MarrowfenKit::TerminalApp;
using Platform::FileURL;
using Automation = Permission::Automation;
using Strings = std::vector<std::string>;

// Feeds plain values to the functions behind the main window's panes and compares the numbers,
// texts and lists they return. Most tests are table-driven: a _data slot fills rows, and the slot
// of the same name fetches one row per run; the two metatype declarations let Automation and
// Strings be columns in those tables. The Setup tests build a SetupState through state() and pass
// it to the badge, title and step functions. Nothing is shared between tests but the constant home
// folder, so their order doesn't matter.
Q_DECLARE_METATYPE(Automation)
Q_DECLARE_METATYPE(Strings)

namespace {

// Three of the flags are neighbouring bools, in the order trusted, tap, extension, so a swapped
// pair still compiles. The availability flags are left at SetupState's defaults; a test about a
// system that lacks something sets them afterwards.
SetupState state(bool trusted, bool tap, bool extension, Automation automation, bool onboardingDone = false) {
    SetupState s;
    s.trusted = trusted;
    s.tapRunning = tap;
    s.extensionEnabled = extension;
    s.automation = automation;
    s.onboardingDone = onboardingDone;
    return s;
}

// A fixed home keeps the expected "~" paths the same whichever account runs the tests.
const FileURL home("/home/me");

FileURL url(const std::string& path) {
    return FileURL(path);
}

}  // namespace

class MainWindowDecisionsTests : public QObject {
    Q_OBJECT

private slots:
    // The badge counts missing trust and extension only, whatever the key
    // tap and the file-manager control say.
    void setupBadgeCountsTrustAndExtensionOnly() {
        // All four control states are tried with each of the eight flag combinations, 32 cases in
        // total, so a badge that took notice of control or the tap would fail in some of them.
        const Automation all[] = {Automation::allowed, Automation::denied, Automation::notAsked, Automation::unknown};
        for (int bits = 0; bits < 8; ++bits) {
            for (Automation automation : all) {
                // Each bit of the counter is one flag. For example, bits = 5 gives trusted and tap
                // but no extension, so the expected badge is 0 + 1 = 1.
                const bool trusted = bits & 1, extension = bits & 2, tap = bits & 4;
                const int expected = (trusted ? 0 : 1) + (extension ? 0 : 1);
                QCOMPARE(setupBadge(state(trusted, tap, extension, automation)), expected);
            }
        }
    }

    // A permission this system lacks gets no card, and the badge and the
    // ready state count only the cards shown.
    void onlyWhatThisSystemHasIsShownAndCounted_data() {
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<bool>("extension");
        QTest::addColumn<bool>("automation");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("this system") << false << true << false << QList<int>{2};
        // With no card to show, nothing can be missing: the badge is 0 and Setup counts as ready
        // although no permission was granted.
        QTest::newRow("no file manager") << false << false << false << QList<int>{};
        QTest::newRow("every permission") << true << true << true << QList<int>{1, 2, 3};
        // Card 3 is shown but optional, so the badge here is 1, for card 1 alone.
        QTest::newRow("keys and control, no file manager") << true << false << true << QList<int>{1, 3};
    }
    void onlyWhatThisSystemHasIsShownAndCounted() {
        QFETCH(bool, accessibility);
        QFETCH(bool, extension);
        QFETCH(bool, automation);
        QFETCH(QList<int>, shown);
        SetupState s = state(false, false, false, Automation::unknown);
        s.accessibilityAvailable = accessibility;
        s.extensionAvailable = extension;
        s.automationAvailable = automation;
        // Cards keep their step number when others are left out: where the extension is the sole
        // card, the list is {2} and not {1}.
        QList<int> numbers;
        for (const SetupStep& step : setupSteps(s)) numbers << step.number;
        QCOMPARE(numbers, shown);
        // Nothing granted: each shown card of trust and extension counts.
        const int counted = int(shown.contains(1)) + int(shown.contains(2));
        QCOMPARE(setupBadge(s), counted);
        // "Ready" has to agree with the badge. With all three cards shown and nothing granted,
        // counted is 1 + 1 = 2, so Setup is not all set and the title asks to set up.
        QCOMPARE(setupIsAllSet(s), counted == 0);
        QCOMPARE(setupTitle(s), counted == 0 ? QStringLiteral("Halvane is ready") : QStringLiteral("Set up Halvane"));
        // Everything shown granted: ready, no badge.
        s.trusted = s.tapRunning = s.extensionEnabled = true;
        // Control is still unknown at this point, also in the rows that show its card, so this
        // proves as well that control doesn't hold back the ready state.
        QCOMPARE(setupBadge(s), 0);
        QVERIFY(setupIsAllSet(s));
    }

    void setupHeaderAndDone_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("tap");
        QTest::addColumn<bool>("extension");
        QTest::addColumn<Automation>("automation");
        QTest::addColumn<bool>("onboardingDone");
        QTest::addColumn<QString>("title");
        // Whether Done shows follows onboardingDone alone: in these rows it is the opposite of
        // that flag, whether or not the permissions are granted.
        QTest::addColumn<bool>("doneShown");
        QTest::newRow("nothing") << false << false << false << Automation::unknown << false << "Set up Halvane" << true;
        // Trust and extension are both there, so the badge would be 0, yet the title still asks to
        // set up: being ready needs the running key tap as well, which the badge leaves out.
        QTest::newRow("trusted, no tap") << true << false << true << Automation::allowed << false << "Set up Halvane"
                                         << true;
        // The reverse case: a running tap doesn't make up for missing trust.
        QTest::newRow("tap without trust")
            << false << true << true << Automation::allowed << true << "Set up Halvane" << false;
        QTest::newRow("no extension") << true << true << false << Automation::allowed << true << "Set up Halvane"
                                      << false;
        // Denied control doesn't stop the ready title, and Done is still offered because
        // onboarding hasn't been finished.
        QTest::newRow("ready without control")
            << true << true << true << Automation::denied << false << "Halvane is ready" << true;
        QTest::newRow("ready, done") << true << true << true << Automation::allowed << true << "Halvane is ready"
                                     << false;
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
        // The warning belongs to this one combination. Without trust a missing tap is to be
        // expected, so the "neither" row stays free of it.
        QTest::newRow("trusted, no tap") << true << false << false << true;
        QTest::newRow("both") << true << true << true << false;
    }
    void accessibilityStep() {
        QFETCH(bool, trusted);
        QFETCH(bool, tap);
        QFETCH(bool, done);
        QFETCH(bool, warning);
        // The extension and control arguments are arbitrary here; card 1 depends on trust and the
        // tap.
        const SetupStep step = setupStep(1, state(trusted, tap, false, Automation::unknown));
        QCOMPARE(step.title, QStringLiteral("Accessibility: Cut and Paste and Ctrl+L"));
        QCOMPARE(step.symbol, QStringLiteral("keyboard"));
        QCOMPARE(step.isDone(), done);
        QCOMPARE(step.keyWatcherWarning, warning);
        QCOMPARE(step.statusText, done ? QStringLiteral("On") : QStringLiteral("Not on yet"));
        // The spoken label joins the title and the status, with the status in lower case, so it
        // makes sense without the rest of the card.
        QCOMPARE(step.statusAccessibilityLabel,
                 QStringLiteral("Accessibility: Cut and Paste and Ctrl+L: ") + (done ? "on" : "not on yet"));
        if (done) {
            QVERIFY(step.instructions.isEmpty());
            // buttonTitle is an optional. A finished card must leave it empty, and it may be
            // dereferenced only in the other branch, where a title is expected.
            QVERIFY(!step.buttonTitle);
        } else {
            QCOMPARE(step.instructions, QStringList({"Click Open Accessibility Settings.",
                                                     "Switch Halvane on (the system may ask for your password).",
                                                     "Come back: Halvane notices within 2 seconds."}));
            QCOMPARE(*step.buttonTitle, QStringLiteral("Open Accessibility Settings"));
        }
    }

    void extensionStep() {
        SetupState s = state(true, true, false, Automation::allowed);
        s.extensionSettingsAvailable = false;  // as here: no settings page for extensions
        const SetupStep off = setupStep(2, s);
        QCOMPARE(off.title, QStringLiteral("File manager extension: the right-click menu"));
        QCOMPARE(off.symbol, QStringLiteral("contextualmenu.and.cursorarrow"));
        QCOMPARE(off.statusAccessibilityLabel,
                 QStringLiteral("File manager extension: the right-click menu: not on yet"));
        QCOMPARE(off.description,
                 QStringLiteral("Adds New File, Send To, Cut, Paste Cut Items Here, Copy as Path, Open Terminal Here, "
                                "Unblock Download, Folder Size and Batch Rename to the file manager's right-click "
                                "menu."));
        QCOMPARE(off.instructions,
                 QStringList({"Install Halvane: GNOME Files loads its extension from its extensions folder, and "
                              "Dolphin gets its menus when Halvane starts.",
                              "Not in the menu yet? Quit GNOME Files with nautilus -q, then open a new window."}));
        // No button that could do nothing.
        QVERIFY(!off.buttonTitle);

        // Where the system has a settings page for extensions, the button opens it.
        s.extensionSettingsAvailable = true;
        const SetupStep withPage = setupStep(2, s);
        QCOMPARE(withPage.instructions.first(), QStringLiteral("Click Open Extension Settings."));
        QCOMPARE(*withPage.buttonTitle, QStringLiteral("Open Extension Settings"));
        // Trust and tap are off and control is unknown, so the finished look can come from the
        // extension flag alone.
        const SetupStep on = setupStep(2, state(false, false, true, Automation::unknown));
        QCOMPARE(on.look, StepLook::done);
        QCOMPARE(on.statusText, QStringLiteral("On"));
    }

    void controlStep_data() {
        QTest::addColumn<Automation>("automation");
        QTest::addColumn<QStringList>("instructions");
        QTest::addColumn<QString>("button");
        // Unknown and not asked share these texts, since in both states the next step is to let
        // the system ask. After a denial the card points to the settings page instead.
        const QStringList ask = {"Click Allow File Manager Control.",
                                 "The system asks whether Halvane may control the file manager: click Allow."};
        QTest::newRow("unknown") << Automation::unknown << ask << "Allow File Manager Control";
        QTest::newRow("not asked") << Automation::notAsked << ask << "Allow File Manager Control";
        QTest::newRow("denied") << Automation::denied
                                << QStringList{"It was turned off. Click Open Automation Settings and switch the file "
                                               "manager on under Halvane."}
                                << "Open Automation Settings";
        // A granted permission leaves nothing to do. The empty string stands for "no button",
        // because the test turns a missing title into one with value_or.
        QTest::newRow("allowed") << Automation::allowed << QStringList() << QString();
    }
    void controlStep() {
        QFETCH(Automation, automation);
        QFETCH(QStringList, instructions);
        QFETCH(QString, button);
        const SetupStep step = setupStep(3, state(true, true, true, automation));
        QCOMPARE(step.title, QStringLiteral("File manager control (optional): the current folder and selection"));
        QCOMPARE(step.symbol, QStringLiteral("folder.badge.gearshape"));
        QCOMPARE(step.instructions, instructions);
        QCOMPARE(step.buttonTitle.value_or(QString()), button);
        QCOMPARE(step.isDone(), automation == Automation::allowed);
    }

    void terminalItemTitles() {
        // The suffix depends on the second argument alone, so the system's own terminal gets it
        // too when it is reported as missing.
        QCOMPARE(terminalItemTitle(TerminalApp::terminal, true), QStringLiteral("Terminal"));
        QCOMPARE(terminalItemTitle(TerminalApp::terminal, false), QStringLiteral("Terminal (not installed)"));
        QCOMPARE(terminalItemTitle(TerminalApp::ghostty, false), QStringLiteral("Ghostty (not installed)"));
        QCOMPARE(terminalItemTitle(TerminalApp::warp, true), QStringLiteral("Warp"));
    }

    // The system's terminal first, then the others that are installed;
    // iTerm never, even where a lookup would say it is there. A stored
    // terminal that is not offered shows as the system's, which runs then.
    void terminalChoices_data() {
        QTest::addColumn<QList<int>>("installed");
        QTest::addColumn<QList<int>>("offered");
        // The terminals travel as ints so that the lists fit a QList<int> column; the enum would
        // need a metatype declaration of its own.
        const int terminal = int(TerminalApp::terminal), iTerm = int(TerminalApp::iTerm),
                  ghostty = int(TerminalApp::ghostty), warp = int(TerminalApp::warp);
        // The system's terminal is offered even when the lookup denies it, so the list has at
        // least one entry and shownTerminal() has something to fall back to.
        QTest::newRow("none installed") << QList<int>{} << QList<int>{terminal};
        QTest::newRow("system only") << QList<int>{terminal} << QList<int>{terminal};
        // The installed list is deliberately in another order and includes iTerm: the order of the
        // menu comes from offeredTerminals(), not from the lookup.
        QTest::newRow("all") << QList<int>{warp, iTerm, ghostty, terminal} << QList<int>{terminal, ghostty, warp};
        QTest::newRow("warp") << QList<int>{warp} << QList<int>{terminal, warp};
    }
    void terminalChoices() {
        QFETCH(QList<int>, installed);
        QFETCH(QList<int>, offered);
        const auto lookup = [&installed](TerminalApp app) { return installed.contains(int(app)); };
        QList<int> got;
        const auto choices = offeredTerminals(lookup);
        for (TerminalApp app : choices) got << int(app);
        QCOMPARE(got, offered);
        // Stored values outside the offer are tried as well. In the "warp" row, a stored warp
        // shows as itself, while a stored ghostty shows as the system's terminal.
        for (TerminalApp stored : MarrowfenKit::allTerminalApps) {
            const TerminalApp shown = shownTerminal(stored, choices);
            QCOMPARE(shown, offered.contains(int(stored)) ? stored : TerminalApp::terminal);
        }
    }

    void changeSummary_data() {
        QTest::addColumn<int>("kind");  // 0 created, 1 moved, 2 renamed, 3 unquarantined
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("summary");
        // A move is summed up by its first item and the folder it went to, so b.txt isn't
        // mentioned and the target's own file name is dropped.
        QTest::newRow("paste of two") << 1 << QStringList{"/home/me/a.txt", "/home/me/b.txt"}
                                      << QStringList{"/home/me/Documents/a.txt", "/home/me/Documents/b.txt"}
                                      << "a.txt → ~/Documents";
        QStringList from, to;
        for (int i = 1; i <= 5; ++i) {
            from << QStringLiteral("/home/me/Pictures/IMG_%1.jpg").arg(i);
            to << QStringLiteral("/home/me/Pictures/Trip %1.jpg").arg(i);
        }
        // Renames show both names without their folders and stop after three pairs; the fourth and
        // fifth are left out.
        QTest::newRow("five renames") << 2 << from << to
                                      << "IMG_1.jpg → Trip 1.jpg, IMG_2.jpg → Trip 2.jpg, IMG_3.jpg → Trip 3.jpg";
        // The items go to different folders, but the first one decides: the parent of
        // /media/usb/x/1 is shown, in full because it lies outside the home folder.
        QTest::newRow("five moves") << 1 << from << QStringList{"/media/usb/x/1", "/a/2", "/a/3", "/a/4", "/a/5"}
                                    << "IMG_1.jpg → /media/usb/x";
        QTest::newRow("two new files") << 0
                                       << QStringList{"/home/me/Desktop/untitled.txt",
                                                      "/home/me/Desktop/untitled 2.txt"}
                                       << QStringList() << "~/Desktop/untitled.txt, ~/Desktop/untitled 2.txt";
        // The home folder itself shortens to a bare "~", while a path outside it stays absolute.
        QTest::newRow("outside home") << 0 << QStringList{"/srv/data/new.txt", "/home/me"} << QStringList()
                                      << "/srv/data/new.txt, ~";
        // Unblocked files are named without folders, and the fourth is dropped. The markup and the
        // entity must come through unchanged, since file names may contain both.
        QTest::newRow("unblocks: names only")
            << 3 << QStringList{"/home/me/Downloads/a.dmg", "/tmp/b.zip", "/c/<b>x&amp;", "/d/e"} << QStringList()
            << "a.dmg, b.zip, <b>x&amp;";
        QTest::newRow("markup stays text")
            << 2 << QStringList{"/home/me/<b>x"} << QStringList{"/home/me/<i>y&lt;"} << "<b>x → <i>y&lt;";
        // An empty change of each kind has to give an empty summary, so a first element may not be
        // read before checking that there is one. The kind in the row name keeps the four names
        // apart.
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
            // The "to" list may be shorter than "from" or empty, as in the rows for new files and
            // unblocks, so a move is built only where both ends exist.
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
        // Present favourites keep their places and new ones follow in the order chosen; "/b" is
        // already there, so it is not added again.
        QTest::newRow("three, one present") << Strings{"/b"} << Strings{"/a", "/b", "/c"} << Strings{"/b", "/a", "/c"};
        QTest::newRow("chosen twice") << Strings{} << Strings{"/a", "/a"} << Strings{"/a"};
        // Paths are compared and stored in normal form: "/x/./y/" equals the present "/x/y",
        // "/x/z/../w" becomes "/x/w", and "/q/" loses its slash.
        QTest::newRow("dots and slash") << Strings{"/x/y"} << Strings{"/x/./y/", "/x/z/../w", "/q/"}
                                        << Strings{"/x/y", "/x/w", "/q"};
        // Paths that differ in case are different folders here, so both stay.
        QTest::newRow("case differs") << Strings{"/A"} << Strings{"/a"} << Strings{"/A", "/a"};
        QTest::newRow("nothing chosen") << Strings{"/a"} << Strings{} << Strings{"/a"};
    }
    void addingFavorites() {
        QFETCH(Strings, before);
        QFETCH(Strings, chosen);
        QFETCH(Strings, after);
        std::vector<FileURL> urls;
        for (const auto& path : chosen) urls.emplace_back(path);
        // The qualifier is needed: this slot has the same name as the function and would hide it.
        QCOMPARE(Marrowfen::addingFavorites(before, urls), after);
    }

    // Moves and removals at both ends and at indices that are no rows.
    void movingAndRemovingFavorites() {
        const Strings list{"/a", "/b", "/c"};
        // The extra parentheses keep the commas in the braces from being read as further macro
        // arguments.
        QCOMPARE(movingFavorite(list, 0, 1), (Strings{"/b", "/a", "/c"}));
        QCOMPARE(movingFavorite(list, 2, -1), (Strings{"/a", "/c", "/b"}));
        QCOMPARE(movingFavorite(list, 0, -1), list);
        QCOMPARE(movingFavorite(list, 2, 1), list);
        QCOMPARE(movingFavorite(list, 3, -1), list);  // a stale row just past the end
        // The row itself must be checked, not just the target: -1 + 1 = 0 is a valid index, as is
        // 3 - 1 = 2 in the line before.
        QCOMPARE(movingFavorite(list, -1, 1), list);
        QCOMPARE(movingFavorite(Strings{}, 0, 1), Strings{});
        QCOMPARE(removingFavorite(list, 1), (Strings{"/a", "/c"}));
        QCOMPARE(removingFavorite(list, 3), list);
        QCOMPARE(removingFavorite(list, -1), list);
    }
};

HALVANE_TEST_CLASS(MainWindowDecisionsTests)
#include "MainWindowDecisionsTests.moc"
