// The launch sequence over real settings files in a temporary folder, and
// the 2-second permission poll on the manual clock.

#include "AppTestSupport.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeKeySource.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/KeySource.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/model/PanelServices.h"
#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileSystem.h"

#include <QtTest>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Marrowfen;
using MarrowfenKit::MarrowfenConfig;
using Platform::FileURL;

namespace {

// The full text is compared, so a change of wording in the model has to be made here as well.
const std::string accessibilityNotice = "Accessibility is on: Ctrl+X and Ctrl+V now cut and paste in the file manager.";

// Binary mode keeps each byte as it is. A file that cannot be opened gives an empty string, so a
// missing file fails a comparison and raises no error of its own.
std::string readBytes(const FileURL& url) {
    std::ifstream in(url.path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The folder is made first, since a new temporary home does not have the settings folder yet. The
// stream is a temporary that closes at the end of its statement, so the bytes can be read back on
// the next line.
void writeBytes(const FileURL& url, const std::string& bytes) {
    Platform::FileSystem::createDirectories(url.deletingLastPathComponent());
    std::ofstream(url.path(), std::ios::binary | std::ios::trunc) << bytes;
}

// A model over fake layers with its settings file in a temporary folder and
// a key tap fed by a scripted key source. The file manager runs; every
// permission exists here, none is granted yet.
struct Launch {
    // Runs after the members are built, so the model and the tap already exist when these answers
    // are set. They take effect because the permissions and running applications are read later,
    // by start() and the poll.
    Launch() {
        const RunningApp finder{501, std::string(gnomeFilesIdentifier), "file manager"};
        fakes.runningApps.apps = {finder};
        fakes.runningApps.front = finder;
        fakes.automationConsent.answer = AutomationConsent::notAskedStatus;
    }

    // The settings and the journals both lie under the temporary home, so no test reaches the
    // user's own files. A second model given the same two paths acts as the next start of the
    // application.
    FileURL settingsFile() const { return MarrowfenKit::ConfigFile::standardURL(home.url()); }
    MarrowfenKit::JournalFolder journals() const { return MarrowfenKit::JournalFolder::standard(home.url()); }

    // Grants whatever is still missing.
    void grantAll() {
        // Each of the three is needed for the poll to end. The poll notices them at its next
        // reading, not at this call.
        fakes.accessibility.trusted = true;
        fakes.extensionStatus.enabled = true;
        fakes.automationConsent.answer = AutomationConsent::allowedStatus;
    }

    // The order of these members matters. `home` must exist before settingsFile() and journals()
    // are called for the model, and the fakes and panel services before the model and the tap take
    // them. Destruction goes the other way, so the tap goes before the model it refers to and the
    // folder goes last.
    TestSupport::TempDir home;
    FakeLayers fakes;
    FakePanelServices panels;
    AppModel model{fakes.layers(), settingsFile(), panels.services(), nullptr, journals()};
    FakeKeySource keys;
    KeyTap tap{fakes.layers(), model, panels.services(), keys};
};

// The defaults as this system writes them, with the top-level keys in
// reverse order (the pretty form starts each of them on a line of its own,
// indented once).
std::string defaultsInAnotherOrder() {
    std::istringstream in(MarrowfenKit::ConfigFile::encode(MarrowfenConfig()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string indent = lines.at(1).substr(0, lines.at(1).find('"'));
    std::vector<std::string> entries;
    // The first and last lines are left out, as they are the outer braces, which are written anew
    // below.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        // A line starts a top-level key only when a quote follows exactly one step of indentation.
        // With a step of two spaces, `  "a": [` starts an entry, while `    "x"` is too deep and `
        // ],` has no quote, so both are joined to the entry before them.
        const bool startsKey = lines[i].size() > indent.size() && lines[i].compare(0, indent.size(), indent) == 0 &&
                               lines[i][indent.size()] == '"';
        if (startsKey || entries.empty()) {
            entries.push_back(lines[i]);
        } else {
            entries.back() += "\n" + lines[i];
        }
    }
    std::string text = "{\n";
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        std::string item = *entry;
        // Commas are taken off and set again, because the entry that was last had none and now
        // comes first. `"a": 1,` and `"b": 2` become `"b": 2,` and `"a": 1`.
        if (!item.empty() && item.back() == ',') item.pop_back();
        text += item + (entry + 1 == entries.rend() ? "\n" : ",\n");
    }
    return text + "}\n";
}

}  // namespace

// Each slot makes its own Launch, with a new folder and a clock that moves only by advance().
// Durations are in milliseconds, and the sums in the tests depend on that clock starting anew.
class AppModelStartupTests : public QObject {
    Q_OBJECT

private slots:
    // --- Start-up ------------------------------------------------------------

    void settingsThatReadAsTheDefaultsStayByteForByte() {
        Launch launch;
        const std::string bytes = defaultsInAnotherOrder();
        writeBytes(launch.settingsFile(), bytes);
        // These two checks keep the test meaningful: the bytes must differ from the encoder's own
        // form and still decode to the defaults. If they were the same, a rewrite could not be
        // told from leaving the file alone.
        QVERIFY(bytes != MarrowfenKit::ConfigFile::encode(MarrowfenConfig()));
        QVERIFY(MarrowfenKit::ConfigFile::decode(bytes) == MarrowfenConfig());
        launch.model.start();
        QVERIFY(!launch.model.isSavePending());
        // Far beyond the 400 ms after which a pending save would run.
        launch.fakes.scheduler.advance(Duration(5000));
        QCOMPARE(readBytes(launch.settingsFile()), bytes);
    }

    void otherSettingsAreRewrittenInThisSystemsFormAfterTheDelay() {
        Launch launch;
        // Differs from the written form in three ways: the order of the keys, the layout and a key
        // the settings do not know.
        const std::string bytes = R"({"zzUnknown": 1, "showCutHUD": false, "cutPaste": false})";
        writeBytes(launch.settingsFile(), bytes);
        launch.model.start();
        QVERIFY(!launch.model.config.get().cutPaste);
        // The save is due at 400 ms. One millisecond earlier the file must still hold the old
        // bytes.
        launch.fakes.scheduler.advance(Duration(399));
        QCOMPARE(readBytes(launch.settingsFile()), bytes);
        launch.fakes.scheduler.advance(Duration(1));
        // The timer only hands the write to the executor, so the file changes when the queue is
        // drained.
        launch.fakes.executor.drain();

        MarrowfenConfig expected;
        expected.cutPaste = false;
        expected.showCutHUD = false;
        const std::string written = readBytes(launch.settingsFile());
        QCOMPARE(written, MarrowfenKit::ConfigFile::encode(expected));  // sorted, pretty, unknown key gone
        QVERIFY(written.find("zzUnknown") == std::string::npos);
    }

    void storedRuleReachesTheRenameModelWithOneSave() {
        Launch launch;
        MarrowfenConfig stored;
        stored.lastRule.find = "draft";
        stored.lastRule.replace = "final";
        MarrowfenKit::ConfigFile::save(stored, launch.settingsFile());
        // The added line break leaves the settings equal but the bytes different, which is enough
        // for start() to plan a rewrite. Without it there would be no save to count.
        writeBytes(launch.settingsFile(), readBytes(launch.settingsFile()) + "\n");  // not quite this system's form

        launch.model.start();
        QVERIFY(launch.model.rename.rule.get() == stored.lastRule);
        QVERIFY(launch.model.config.get() == stored);
        // Two delays run from start(): the preview at 120 ms and the save at 400 ms. The steps add
        // up to them: 119 + 1 = 120, and 120 + 280 = 400.
        launch.fakes.scheduler.advance(Duration(119));
        QVERIFY(launch.model.rename.isRefreshPending());
        launch.fakes.scheduler.advance(Duration(1));
        QVERIFY(!launch.model.rename.isRefreshPending());  // the preview ran at 0.12 s

        launch.fakes.scheduler.advance(Duration(280));
        launch.fakes.executor.drain();
        QCOMPARE(readBytes(launch.settingsFile()), MarrowfenKit::ConfigFile::encode(stored));
        // No second save follows.
        writeBytes(launch.settingsFile(), "sentinel");
        // The sentinel is in the file by now. A second save, perhaps caused by handing the rule to
        // the rename model, would overwrite it.
        QVERIFY(!launch.model.isSavePending());
        launch.fakes.scheduler.advance(Duration(5000));
        launch.fakes.executor.drain();
        QCOMPARE(readBytes(launch.settingsFile()), std::string("sentinel"));
    }

    void unchangedRuleSchedulesNoPreview() {
        Launch launch;
        launch.model.start();  // no settings file: the defaults
        // The default rule equals the one the rename model starts with, so setting it changes
        // nothing and no preview is planned.
        QVERIFY(!launch.model.rename.isRefreshPending());
        QVERIFY(!launch.model.isSavePending());
        // Starting with the defaults does not create the settings file.
        QVERIFY(!Platform::FileSystem::exists(launch.settingsFile()));
    }

    void startReadsRegistersAndStartsTheTapOnlyWhenTrusted() {
        Launch launch;
        // Registered before start(), so the value read by the model differs from the false it
        // holds at first, and the reading can be seen.
        launch.fakes.loginItems->registerItem();
        launch.model.start();
        QCOMPARE(launch.fakes.extensionRegistry->registerCalls, 0);  // off the UI thread
        // Still the initial value: the login item is read on the executor, together with the
        // registering of the extension.
        QVERIFY(!launch.model.openAtLogin.get());
        launch.fakes.executor.drain();
        QCOMPARE(launch.fakes.extensionRegistry->registerCalls, 1);
        QVERIFY(launch.model.openAtLogin.get());
        QCOMPARE(launch.model.automation.get(), Permission::Automation::notAsked);
        QVERIFY(launch.keys.calls.empty());  // the tap is not tried without trust
        QVERIFY(!launch.model.tapRunning.get());
        QVERIFY(launch.model.isPermissionPollRunning());

        Launch trusted;
        trusted.fakes.accessibility.trusted = true;
        trusted.model.start();
        // The key source is asked within start() itself, with no drain in between.
        QCOMPARE(trusted.keys.calls, std::vector<std::string>{"install"});
        QVERIFY(trusted.model.tapRunning.get());
        QVERIFY(trusted.model.isPermissionPollRunning());  // the extension is still missing
    }

    void trustedWithoutATapFromTheSystemLeavesTheTapOff() {
        Launch launch;
        launch.fakes.accessibility.trusted = true;
        // The permission is there but the key source gives no tap. `tapRunning` must follow the
        // tap's real outcome and not the permission.
        launch.keys.tapAvailable = false;
        launch.model.start();
        QVERIFY(!launch.model.tapRunning.get());
    }

    // --- The permission poll ---------------------------------------------------

    void trustTurningOnStartsTheTapThenShowsTheNotice() {
        Launch launch;
        launch.model.start();
        std::vector<std::string> order;
        // Both observers write to one list, which is the way to compare the order of changes
        // between two separate properties.
        Subscription a = launch.model.tapRunning.observe([&](bool) { order.push_back("tapRunning"); });
        Subscription b = launch.model.lastNotice.observe([&](const auto&) { order.push_back("notice"); });
        launch.fakes.accessibility.trusted = true;
        // Trust was granted just after the start, but the model learns of it only from a reading
        // of the poll.
        launch.fakes.scheduler.advance(Duration(1999));
        QVERIFY(!launch.model.trusted.get());  // the first reading is at 2 s
        launch.fakes.scheduler.advance(Duration(1));
        QVERIFY(launch.model.trusted.get());
        QCOMPARE(launch.keys.calls, std::vector<std::string>{"install"});
        QVERIFY(launch.model.tapRunning.get());
        QCOMPARE(launch.model.lastNotice.get(), std::optional<std::string>(accessibilityNotice));
        QCOMPARE(order, (std::vector<std::string>{"tapRunning", "notice"}));

        // The extension and file-manager control are still missing: it goes on,
        // and trust that stays on starts nothing more.
        launch.fakes.scheduler.advance(Duration(6000));
        // Three more readings fall in these 6 s, at 4, 6 and 8 s. Each finds trust on as before,
        // so the single "install" below shows that only the change from off to on starts the tap.
        QVERIFY(launch.model.isPermissionPollRunning());
        QCOMPARE(launch.keys.calls, std::vector<std::string>{"install"});
    }

    void theNoticeFollowsTrustEvenWhenTheTapFails() {
        Launch launch;
        // The notice reports the permission, not the tap, so it is expected here although no tap
        // can be had.
        launch.keys.tapAvailable = false;
        launch.model.start();
        launch.fakes.accessibility.trusted = true;
        launch.fakes.scheduler.advance(Duration(2000));
        QVERIFY(!launch.model.tapRunning.get());
        QCOMPARE(launch.model.lastNotice.get(), std::optional<std::string>(accessibilityNotice));
    }

    void pollEndsOnceEverythingIsGranted() {
        Launch launch;
        launch.model.start();
        // Covers two readings that both find something missing, so the poll has planned itself
        // again each time.
        launch.fakes.scheduler.advance(Duration(4000));
        QVERIFY(launch.model.isPermissionPollRunning());
        launch.grantAll();
        launch.fakes.scheduler.advance(Duration(2000));
        QVERIFY(!launch.model.isPermissionPollRunning());
        QVERIFY(launch.model.tapRunning.get());
        // Neither another reading nor a save may be waiting; a count of 2 would mean that the poll
        // had not really stopped.
        QCOMPARE(launch.fakes.scheduler.pendingCount(), 1);  // only the notice's clearing is left
    }

    void permissionsThisSystemLacksAreNothingToWaitFor() {
        Launch launch;
        // Not available is different from not granted: the poll waits for a permission that can
        // still come, and these two cannot. That leaves the extension to wait for.
        launch.fakes.accessibility.available = false;
        launch.fakes.automationConsent.available = false;
        launch.model.start();
        launch.fakes.scheduler.advance(Duration(4000));
        QVERIFY(launch.model.isPermissionPollRunning());  // the extension is not on yet
        launch.fakes.extensionStatus.enabled = true;
        launch.fakes.scheduler.advance(Duration(2000));
        QVERIFY(!launch.model.isPermissionPollRunning());
        // Trust never turned on here, so the end of the poll brings no notice, and the tap was not
        // tried.
        QVERIFY(!launch.model.lastNotice.get());
        QVERIFY(launch.keys.calls.empty());

        // With none of them on this system there is nothing to poll for, at
        // start or when the Setup pane asks.
        Launch none;
        none.fakes.accessibility.available = false;
        none.fakes.automationConsent.available = false;
        none.fakes.extensionStatus.available = false;
        none.model.start();
        QVERIFY(!none.model.isPermissionPollRunning());
        none.model.startPermissionPolling();
        QVERIFY(!none.model.isPermissionPollRunning());
        QCOMPARE(none.fakes.scheduler.pendingCount(), 0);
        // Shows that not even one reading was made, since a reading looks up the running
        // applications.
        QCOMPARE(none.fakes.runningApps.lookups, 0);
    }

    void aSecondCallWhileItRunsStartsNothing() {
        Launch launch;
        // Called without start(), so the poll's own timer is what the pending count covers.
        launch.model.startPermissionPolling();
        const int pending = launch.fakes.scheduler.pendingCount();
        launch.fakes.scheduler.advance(Duration(1000));
        launch.model.startPermissionPolling();
        // A second timer would raise the count and make the readings come twice as often.
        QCOMPARE(launch.fakes.scheduler.pendingCount(), pending);
        // Its readings stay 2 s apart.
        const auto asked = [&] { return launch.fakes.automationConsent.asked.size(); };
        // This brings the clock to 2 s after the first call. Had the call at 1 s begun the wait
        // again, the first reading would come at 3 s and the count below would be 0.
        launch.fakes.scheduler.advance(Duration(1000));
        // Each reading asks for consent once, so the number of questions is the number of
        // readings. The file manager that Launch puts among the running applications is the one
        // asked about.
        QCOMPARE(asked(), std::size_t(1));
        launch.fakes.scheduler.advance(Duration(1999));
        QCOMPARE(asked(), std::size_t(1));
        launch.fakes.scheduler.advance(Duration(1));
        QCOMPARE(asked(), std::size_t(2));
    }

    // --- What a killed process left -----------------------------------------

    void settingsThatDidNotReadCleanlyAreKeptBesideAndToldOnce() {
        Launch launch;
        // Valid JSON, but the list holds a number among its texts. That one value makes the whole
        // reading count as not clean, while `cutPaste` beside it is still understood.
        const std::string bytes = R"({"cutPaste": false, "sendToFavorites": ["/Work", 3]})";
        writeBytes(launch.settingsFile(), bytes);
        launch.model.start();
        const FileURL kept = launch.settingsFile().deletingLastPathComponent().appending("config.json.unreadable");
        // The copy is made during start(), before the save at 400 ms can replace the only file
        // that holds the original bytes.
        QCOMPARE(readBytes(kept), bytes);
        const auto notice = launch.model.lastNotice.get().value_or("");
        QVERIFY2(notice.find("kept the file as “config.json.unreadable”") != std::string::npos, notice.c_str());
        QVERIFY(!launch.model.config.get().cutPaste);

        // Written back 0.4 s later as it was understood; the kept bytes stay,
        // and later saves have nothing more to say.
        launch.fakes.scheduler.advance(Duration(400));
        launch.fakes.executor.drain();
        // Everything except `cutPaste` is at its default: the favorites list is dropped as a
        // whole, "/Work" included, and not just its bad entry.
        MarrowfenConfig understood;
        understood.cutPaste = false;
        QCOMPARE(readBytes(launch.settingsFile()), MarrowfenKit::ConfigFile::encode(understood));
        // Lets the first notice run out, so that one found after the next save would have to be
        // new.
        launch.fakes.scheduler.advance(AppModel::noticeDuration);
        launch.model.saveNow();
        launch.fakes.executor.drain();
        QVERIFY(!launch.model.lastNotice.get());
        QCOMPARE(readBytes(kept), bytes);
    }

    void recoveryThatLeavesSomethingIsHeldAsAFailure() {
        Launch launch;
        // The item of a killed batch rename is under none of its names any
        // more: recovery cannot put it anywhere, and says so.
        const auto from = launch.home.file("Docs/draft.txt", "draft");
        // A name of the temporary kind an item bears between its old and its new name during a
        // batch rename.
        const auto staging = launch.home / "Docs/.marrowfen-0A1B2C3D-0";
        {
            MarrowfenKit::WorkJournal job(launch.model.journals());
            // The identity is read while the file is still there; after the removal there would be
            // none to dereference.
            job.beginRenames({{from, staging, launch.home / "Docs/final.txt", *Platform::FileSystem::identity(from)}});
            Platform::FileSystem::removeItem(from);
            // Leaves the journal on disk when `job` goes at the closing brace. That is the state
            // after a killed process: the record is there and nobody holds it.
            job.keep();
        }
        launch.model.start();
        launch.fakes.executor.drain();
        const std::string told = launch.model.lastNotice.get().value_or("");
        // A result of 0 means the text begins with these words; the rest of the notice is left
        // open.
        QVERIFY2(told.find("Halvane was stopped in the middle of renaming 1 item") == 0, told.c_str());
        // The part that tells of a finished or undone rename must be absent, as neither took
        // place.
        QVERIFY2(told.find("the rename was") == std::string::npos, told.c_str());
        QCOMPARE(launch.model.noticeKind.get(), NoticeKind::failure);
    }

    void workAKilledProcessLeftIsRecoveredFirstAndHeldUntilSeen() {
        Launch launch;
        // A batch rename cut off with its item under the temporary name: the
        // journal stays behind, held by nobody.
        const auto from = launch.home.file("Docs/draft.txt", "draft");
        const auto staging = launch.home / "Docs/.marrowfen-0A1B2C3D-0";
        const auto to = launch.home / "Docs/final.txt";
        {
            // The inner braces matter: the journal has to be let go before start() looks for work
            // left behind.
            MarrowfenKit::WorkJournal job(launch.model.journals());
            // The journal is written before the file is moved, the order in which a real rename
            // would leave the two if it were cut off between them.
            job.beginRenames({{from, staging, to, *Platform::FileSystem::identity(from)}});
            Platform::FileSystem::renameNoReplace(from, staging);
            job.keep();
        }
        launch.model.start();
        // Already true before the queue is drained, so other work can see from the start that
        // files are being handled.
        QVERIFY(launch.model.fileWorkRunning.get());  // first on the queue
        launch.fakes.executor.drain();
        // Recovery goes forward here: the item stood under its temporary name, so it is moved on
        // to final.txt and not back to draft.txt.
        QCOMPARE(readBytes(to), std::string("draft"));
        QVERIFY(!Platform::FileSystem::existsNoFollow(staging));
        const std::string told = "Halvane was stopped in the middle of renaming 1 item; the rename was finished.";
        QCOMPARE(launch.model.lastNotice.get(), std::optional(told));
        QCOMPARE(launch.model.noticeKind.get(), NoticeKind::information);

        // Started into the tray with no window: the outcome stays, and a
        // newer notice shows after it and goes alone.
        launch.fakes.scheduler.advance(Duration(60000));
        QCOMPARE(launch.model.lastNotice.get(), std::optional(told));
        launch.model.notice("Copied.", NoticeKind::success);
        // The newer notice is set after the held one with a space between them, in one line. The
        // kind stays that of the held notice, since a success does not outrank an information.
        QCOMPARE(launch.model.lastNotice.get(), std::optional(told + " Copied."));
        QCOMPARE(launch.model.noticeKind.get(), NoticeKind::information);
        // The ordinary notice had its own time and goes alone; the held one has no time running
        // until it is seen.
        launch.fakes.scheduler.advance(AppModel::noticeDuration);
        QCOMPARE(launch.model.lastNotice.get(), std::optional(told));
        // A failure beside it marks the line as one; when it goes, the held
        // notice's own kind is back.
        launch.model.notice("Couldn't save settings: full.", NoticeKind::failure);
        QCOMPARE(launch.model.noticeKind.get(), NoticeKind::failure);
        launch.fakes.scheduler.advance(AppModel::noticeDuration);
        QCOMPARE(launch.model.noticeKind.get(), NoticeKind::information);

        // Seen (the tray menu or the main window opened): gone 8 s later.
        launch.model.noticeSeen();
        launch.fakes.scheduler.advance(AppModel::noticeDuration - Duration(1));
        QCOMPARE(launch.model.lastNotice.get(), std::optional(told));
        launch.fakes.scheduler.advance(Duration(1));
        QVERIFY(!launch.model.lastNotice.get());
        // With no notice left, the kind returns to its resting value and does not keep that of the
        // last one.
        QCOMPARE(launch.model.noticeKind.get(), NoticeKind::success);

        // The next start has nothing to tell.
        AppModel again{launch.fakes.layers(), launch.settingsFile(), launch.panels.services(), nullptr,
                       launch.journals()};
        // The same folder, so a journal that the first recovery had left in place would be found
        // again and told a second time.
        again.start();
        launch.fakes.executor.drain();
        QVERIFY(!again.lastNotice.get());
    }

    void aCallAfterItEndedStartsOneThatEndsAfterOneReading() {
        Launch launch;
        launch.grantAll();
        launch.model.start();
        // The first reading at 2 s finds everything granted and ends the poll that start() began.
        launch.fakes.scheduler.advance(Duration(2000));
        QVERIFY(!launch.model.isPermissionPollRunning());

        launch.model.startPermissionPolling();
        // The call does not test the permissions it knew before: it starts the poll, and the
        // reading 2 s later decides.
        QVERIFY(launch.model.isPermissionPollRunning());
        const auto readings = launch.fakes.automationConsent.asked.size();
        launch.fakes.scheduler.advance(Duration(2000));
        QCOMPARE(launch.fakes.automationConsent.asked.size(), readings + 1);
        QVERIFY(!launch.model.isPermissionPollRunning());
        QVERIFY(!launch.model.lastNotice.get());  // trust was on already: no notice
        // Time for five more readings, had the poll gone on.
        launch.fakes.scheduler.advance(Duration(10000));
        QCOMPARE(launch.fakes.automationConsent.asked.size(), readings + 1);
    }
};

HALVANE_TEST_CLASS(AppModelStartupTests)
#include "AppModelStartupTests.moc"
