#include "AppTestSupport.h"
#include "Gate.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/Desktop/SystemLayers.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "MarrowfenKit/ConfigFile.h"
#include "Platform/FileSystem.h"

#include <QtTest>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace Marrowfen;
using namespace std::chrono_literals;
using MarrowfenKit::FileChange;
using MarrowfenKit::MarrowfenConfig;
using MarrowfenKit::UndoLog;
using Platform::FileURL;
namespace FS = Platform::FileSystem;

namespace {

struct Fixture {
    TestSupport::TempDir dir;
    FakeLayers fake;
    FakePanelServices panels;
    FileURL settings = dir / "Marrowfen/config.json";
    std::unique_ptr<AppModel> model = std::make_unique<AppModel>(fake.layers(), settings, panels.services());

    bool saved() const { return FS::exists(settings); }
};

MarrowfenConfig changed(bool cutPaste) {
    MarrowfenConfig config;
    config.cutPaste = cutPaste;
    return config;
}

}  // namespace

class AppModelTests : public QObject {
    Q_OBJECT

private slots:
    void equalConfigNeitherNotifiesNorSaves() {
        Fixture f;
        int notified = 0;
        Subscription s = f.model->config.observe([&](const MarrowfenConfig&) { ++notified; });
        f.model->config.set(MarrowfenConfig());
        f.fake.scheduler.advance(5s);
        QCOMPARE(notified, 0);
        QVERIFY(!f.saved());
        QVERIFY(!f.model->isSavePending());
    }

    // Two changes 0.3 s apart save once, 0.4 s after the second.
    void quickChangesSaveOnceAfterTheLast() {
        Fixture f;
        f.model->config.set(changed(false));
        f.fake.scheduler.advance(300ms);
        f.model->config.modify([](MarrowfenConfig& c) { c.goToShortcut = false; });
        f.fake.scheduler.advance(399ms);  // 0.699 s: the first change's save never ran
        QVERIFY(!f.saved());
        f.fake.scheduler.advance(1ms);  // 0.7 s
        QVERIFY(!f.saved());            // nothing is written on the UI thread
        f.fake.executor.drain();
        QVERIFY(f.saved());
        const MarrowfenConfig stored = MarrowfenKit::ConfigFile::load(f.settings);
        QVERIFY(!stored.cutPaste);
        QVERIFY(!stored.goToShortcut);
        FS::removeItem(f.settings);
        f.fake.scheduler.advance(10s);
        f.fake.executor.drain();
        QVERIFY(!f.saved());  // saved once only
    }

    void inPlaceEditToTheSameValueNotifiesButSavesNothing() {
        Fixture f;
        int notified = 0;
        Subscription s = f.model->config.observe([&](const MarrowfenConfig&) { ++notified; });
        f.model->config.modify([](MarrowfenConfig& c) { c.cutPaste = true; });  // the default already
        QCOMPARE(notified, 1);
        f.fake.scheduler.advance(5s);
        QVERIFY(!f.saved());
    }

    // Notices at 0 and 5 s: the second replaces the first at once and is
    // cleared 8 s after it was posted; the first timer clears nothing.
    void newerNoticeCancelsTheOlderTimer() {
        Fixture f;
        AppModel& m = *f.model;
        int notified = 0;
        Subscription s = m.lastNotice.observe([&](const auto&) { ++notified; });
        m.notice("one", NoticeKind::success);
        f.fake.scheduler.advance(5s);
        m.notice("two", NoticeKind::success);
        QCOMPARE(m.lastNotice.get(), std::optional<std::string>("two"));
        f.fake.scheduler.advance(7999ms);  // 12.999 s
        QCOMPARE(m.lastNotice.get(), std::optional<std::string>("two"));
        f.fake.scheduler.advance(1ms);  // 13 s
        QCOMPARE(m.lastNotice.get(), std::optional<std::string>());
        QCOMPARE(notified, 3);
    }

    void sameNoticeTwiceIsSilentAndRestartsTheTimer() {
        Fixture f;
        AppModel& m = *f.model;
        int notified = 0;
        Subscription s = m.lastNotice.observe([&](const auto&) { ++notified; });
        m.notice("same", NoticeKind::success);
        f.fake.scheduler.advance(4s);
        m.notice("same", NoticeKind::success);
        QCOMPARE(notified, 1);
        f.fake.scheduler.advance(7999ms);
        QVERIFY(m.lastNotice.get().has_value());
        f.fake.scheduler.advance(1ms);
        QVERIFY(!m.lastNotice.get().has_value());
    }

    // A save that fails shows the notice; the value stays and the next
    // change tries again.
    void failedSaveShowsANoticeAndTheNextChangeRetries() {
        TestSupport::TempDir dir;
        FakeLayers fake;
        FakePanelServices panels;
        const FileURL blocker = dir.file("blocker");  // a file where the folder should be
        const FileURL settings = blocker.appending("config.json");
        AppModel model(fake.layers(), settings, panels.services());
        model.config.set(changed(false));
        fake.scheduler.advance(400ms);
        fake.executor.drain();
        QVERIFY(model.lastNotice.get().has_value());
        QVERIFY2(model.lastNotice.get()->starts_with("Couldn't save settings: "), model.lastNotice.get()->c_str());
        QVERIFY(model.lastNotice.get()->size() > std::string("Couldn't save settings: ").size());
        QVERIFY(!model.config.get().cutPaste);

        FS::removeItem(blocker);
        model.config.modify([](MarrowfenConfig& c) { c.showCutHUD = false; });
        fake.scheduler.advance(400ms);
        fake.executor.drain();
        QVERIFY(FS::exists(settings));
        const MarrowfenConfig stored = MarrowfenKit::ConfigFile::load(settings);
        QVERIFY(!stored.cutPaste);
        QVERIFY(!stored.showCutHUD);
    }

    // Saves run off the UI thread, the newest value wins whatever order the
    // writes run in, and the save when quitting is written before it returns.
    void savesAreWrittenOffTheUIThreadNewestFirst() {
        Fixture f;
        f.model->config.set(changed(false));
        f.model->saveNow();
        QVERIFY(!f.saved());
        f.model->config.modify([](MarrowfenConfig& c) { c.goToShortcut = false; });
        f.model->saveBefore(std::chrono::steady_clock::now() + 10s);
        QVERIFY(!MarrowfenKit::ConfigFile::load(f.settings).goToShortcut);
        QCOMPARE(f.fake.extensionRegistry->registerCalls, 1);
        f.fake.executor.drain();  // the older save, late: it writes nothing
        QVERIFY(!MarrowfenKit::ConfigFile::load(f.settings).goToShortcut);
        QCOMPARE(f.fake.extensionRegistry->registerCalls, 1);

        // Two writes asked for in turn and run the other way round.
        SettingsWrites writes(f.dir / "other/config.json", f.fake.extensionRegistry);
        auto older = writes.write(changed(false), SettingsWrites::What::settingsAndMenus);
        auto newer = writes.write(changed(true), SettingsWrites::What::settingsAndMenus);
        QVERIFY(!newer().error);
        QVERIFY(!older().error);
        QVERIFY(MarrowfenKit::ConfigFile::load(f.dir / "other/config.json").cutPaste);
        QCOMPARE(f.fake.extensionRegistry->registerCalls, 2);
    }

    // The write at quit waits for an earlier write stuck on a hung disk only
    // until its deadline: then it writes nothing and says why.
    void theQuitsWriteGivesUpOnAStuckWriteAtItsDeadline() {
        TestSupport::Gate gate;
        TestSupport::TempDir dir;
        FakeLayers fake;
        FakePanelServices panels;
        ThreadExecutor reading;
        AppModel model(fake.layers(), dir / "Marrowfen/config.json", panels.services(), &reading);
        fake.extensionRegistry->registering = [&gate] { gate.pass(); };
        model.config.set(changed(false));
        model.saveNow();
        QVERIFY(gate.waitForArrivals(1));  // written, and stuck on while it holds the writes
        model.config.modify([](MarrowfenConfig& c) { c.goToShortcut = false; });
        model.saveBefore(std::chrono::steady_clock::now() + 50ms);
        QCOMPARE(gate.passed(), 0);  // it did not wait for the stuck write
        QCOMPARE(model.lastNotice.get(),
                 std::optional<std::string>("Couldn't save settings: an earlier save hasn't finished"));
        gate.open();
        reading.waitForIdle();
        QVERIFY(MarrowfenKit::ConfigFile::load(dir / "Marrowfen/config.json").goToShortcut);
    }

    // A job on the model's executors whose work throws without telling the
    // failure itself is told in the notice line.
    void aJobsUntoldFailureIsANotice() {
        Fixture f;
        for (Executor* executor : std::vector<Executor*>{&f.model->reading(), &f.model->fileWork}) {
            f.model->lastNotice.set(std::nullopt);
            runThen(
                *executor, f.model->context(), []() -> int { throw std::runtime_error("the disk went away"); },
                [](int) {});
            f.fake.executor.drain();
            QCOMPARE(f.model->lastNotice.get(), std::optional<std::string>("Something went wrong: the disk went away"));
        }
    }

    void withoutASettingsFileNothingIsWrittenOrOpened() {
        FakeLayers fake;
        FakePanelServices panels;
        AppModel model(fake.layers(), std::nullopt, panels.services());
        model.config.set(changed(false));
        fake.scheduler.advance(1s);
        model.saveNow();
        fake.executor.drain();
        QVERIFY(!model.lastNotice.get().has_value());
        QCOMPARE(fake.extensionRegistry->registerCalls, 0);
        model.openTemplatesFolder();
        fake.executor.drain();
        QVERIFY(fake.workspace.opened.empty());
        QVERIFY(!model.templatesFolder());
    }

    // A model destroyed while its save, notice and rename timers wait is
    // never touched by them (ASan), and nothing is written.
    void modelGoneBeforeItsTimersIsNeverTouched() {
        Fixture f;
        f.model->config.set(changed(false));
        f.model->notice("bye", NoticeKind::success);
        f.model->rename.rule.modify([](MarrowfenKit::RenameRule& r) { r.find = "x"; });
        f.model->record("New File", FileChange::created({f.dir / "nothing"}));
        f.model->undoLast();  // queued on the file work
        f.model.reset();
        f.fake.scheduler.advance(20s);
        f.fake.executor.drain();
        QVERIFY(!f.saved());
    }

    void undoOfAnEmptyLogDoesNothing() {
        Fixture f;
        int notified = 0;
        Subscription s = f.model->undo.observe([&](const UndoLog&) { ++notified; });
        f.model->undoLast();
        QCOMPARE(notified, 0);
        QCOMPARE(f.fake.executor.queuedCount(), 0);
        QVERIFY(!f.model->lastNotice.get().has_value());
        QVERIFY(!f.model->fileWorkRunning.get());
    }

    // Undo with the real Trash, under a private data folder.
    void undoLastTrashesCreatedItemsAndReports() {
        TestSupport::TempDir dir;
        TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", (dir / "data").path());
        FakeLayers fake;
        FakePanelServices panels;
        SystemTrash trash;
        Layers layers = TestSupport::layersWithTrash(fake, trash);
        AppModel model(layers, dir / "settings/config.json", panels.services());

        const FileURL a = dir.file("work/a.txt", "a");
        const FileURL b = dir.file("work/b.txt", "b");
        model.record("New Files", FileChange::created({a, b}));
        model.undoLast();
        QVERIFY(model.undo.get().entries.empty());  // off the log at once
        QVERIFY(model.fileWorkRunning.get());
        QVERIFY(FS::exists(a));  // nothing happens on the UI thread
        fake.executor.drain();
        QVERIFY(!model.fileWorkRunning.get());
        QCOMPARE(model.lastNotice.get(), std::optional<std::string>("Undid New Files."));
        QCOMPARE(model.noticeKind.get(), NoticeKind::success);
        QVERIFY(!FS::exists(a));
        QVERIFY(!FS::exists(b));
        // In the Trash of the data folder, which did not exist before.
        QVERIFY(FS::exists(dir / "data/Trash/files/a.txt"));
        QVERIFY(FS::exists(dir / "data/Trash/info/a.txt.trashinfo"));

        // A new file the user named right after it was made goes to the
        // Trash under its new name.
        const FileURL untitled = dir.file("work/Untitled.txt", "u");
        model.record("New Text Document", FileChange::created({untitled}, FileChange::identitiesOf({untitled})));
        FS::renameNoReplace(untitled, dir / "work/Plan.txt");
        model.undoLast();
        fake.executor.drain();
        QCOMPARE(model.lastNotice.get(), std::optional<std::string>("Undid New Text Document."));
        QVERIFY(!FS::exists(dir / "work/Plan.txt"));
        QVERIFY(FS::exists(dir / "data/Trash/files/Plan.txt"));

        // Some items that cannot be trashed: the notice names the first two.
        const FileURL latin1 = dir.file("work/caf\xE9.txt", "c");
        const FileURL c = dir.file("work/c.txt", "c");
        model.record("Broken", FileChange::created({latin1, dir / "gone1", c}));
        model.undoLast();
        fake.executor.drain();
        QCOMPARE(model.lastNotice.get(),
                 std::optional<std::string>("Undid Broken, mostly: “caf\xE9.txt”: Its name can't be handed to the "
                                            "Trash unchanged. “gone1” isn't there any more."));
        QCOMPARE(model.noticeKind.get(), NoticeKind::failure);  // not all put back
        QVERIFY(FS::exists(latin1));
        QVERIFY(!FS::exists(c));

        // Nothing put back at all is not called undone.
        model.record("New Text Document", FileChange::created({latin1, dir / "gone2"}));
        model.undoLast();
        fake.executor.drain();
        QCOMPARE(model.lastNotice.get(),
                 std::optional<std::string>("Couldn't undo New Text Document: “caf\xE9.txt”: Its name can't be "
                                            "handed to the Trash unchanged. “gone2” isn't there any more."));
        QVERIFY(model.undo.get().entries.empty());  // gone although nothing was put back
    }

    void undoesRunInTheOrderAskedOnTheFileWork() {
        Fixture f;
        f.model->record("First", FileChange::created({f.dir.file("x")}));
        f.model->record("Second", FileChange::created({f.dir.file("y")}));
        std::vector<std::string> notices;
        Subscription s = f.model->lastNotice.observe([&](const auto& n) {
            if (n) notices.push_back(*n);
        });
        f.model->undoLast();
        f.model->undoLast();
        QVERIFY(f.model->undo.get().entries.empty());
        f.fake.executor.drain();
        const std::vector<std::string> expected{"Undid Second.", "Undid First."};
        QCOMPARE(notices, expected);
        QCOMPARE(f.fake.trash.trashed, (std::vector<FileURL>{f.dir / "y", f.dir / "x"}));
    }

    void templatesFolderIsMadeBesideTheSettingsAndOpened() {
        Fixture f;
        f.model->openTemplatesFolder();
        const FileURL folder = f.dir / "Marrowfen/Templates";
        QVERIFY(!FS::exists(folder));  // nothing is made on the UI thread
        f.fake.executor.drain();
        QVERIFY(FS::isDirectory(folder));
        f.model->openTemplatesFolder();  // exists already: opened again, no error
        f.fake.executor.drain();
        QCOMPARE(f.fake.workspace.opened, (std::vector<std::string>{folder.urlString(), folder.urlString()}));
    }

    // Changed off the UI thread; the model then holds the real status.
    void openAtLoginFailureBecomesANotice() {
        Fixture f;
        f.model->setOpenAtLogin(true);
        QCOMPARE(f.fake.loginItems->status(), LoginItems::Status::notRegistered);
        f.fake.executor.drain();
        QCOMPARE(f.fake.loginItems->status(), LoginItems::Status::enabled);
        QVERIFY(f.model->openAtLogin.get());
        QVERIFY(!f.model->lastNotice.get());
        f.fake.loginItems->failure = "No autostart folder.";
        f.model->setOpenAtLogin(false);
        f.fake.executor.drain();
        QCOMPARE(f.model->lastNotice.get(),
                 std::optional<std::string>("Couldn't change Open at Login: No autostart folder."));
        QCOMPARE(f.fake.loginItems->unregisterCalls, 1);
        QVERIFY(f.model->openAtLogin.get());
    }

    // A permission this system lacks is nothing left to set up.
    void permissionsAndWhatIsLeftToGrant_data() {
        QTest::addColumn<bool>("accessibilityAvailable");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("extensionAvailable");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("automationAvailable");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("settled");
        QTest::newRow("all granted") << true << true << true << true << true << true << true;
        QTest::newRow("not trusted") << true << false << true << true << true << true << false;
        QTest::newRow("extension off") << true << true << true << false << true << true << false;
        QTest::newRow("automation not allowed") << true << true << true << true << true << false << false;
        QTest::newRow("Linux: only the extension exists, on")
            << false << false << true << true << false << false << true;
        QTest::newRow("Linux: only the extension exists, off")
            << false << false << true << false << false << false << false;
        QTest::newRow("nothing exists") << false << false << false << false << false << false << true;
    }
    void permissionsAndWhatIsLeftToGrant() {
        QFETCH(bool, accessibilityAvailable);
        QFETCH(bool, trusted);
        QFETCH(bool, extensionAvailable);
        QFETCH(bool, enabled);
        QFETCH(bool, automationAvailable);
        QFETCH(bool, allowed);
        QFETCH(bool, settled);
        Fixture f;
        f.fake.accessibility.available = accessibilityAvailable;
        f.fake.accessibility.trusted = trusted;
        f.fake.extensionStatus.available = extensionAvailable;
        f.fake.extensionStatus.enabled = enabled;
        f.fake.automationConsent.available = automationAvailable;
        f.fake.automationConsent.answer =
            allowed ? AutomationConsent::allowedStatus : AutomationConsent::notAskedStatus;
        f.fake.runningApps.apps = {RunningApp{321, std::string(gnomeFilesIdentifier), "Finder"}};
        f.model->refreshPermissions();
        QCOMPARE(f.model->trusted.get(), trusted);
        QCOMPARE(f.model->extensionEnabled.get(), enabled);
        // Where the system has no automation consent, it is not asked.
        QCOMPARE(f.model->automation.get(), !automationAvailable ? Permission::Automation::unknown
                                            : allowed            ? Permission::Automation::allowed
                                                                 : Permission::Automation::notAsked);
        QCOMPARE(f.model->permissionsSettled(), settled);
    }

    // The real Linux layers: honest values, nothing granted, nothing asked.
    void refreshOnTheSystemLayersIsHonest() {
        SystemLayers system;
        FakePanelServices panels;
        AppModel model(system.layers(), std::nullopt, panels.services());
        model.refreshPermissions();
        QVERIFY(!model.trusted.get());
        QVERIFY(!model.accessibilityAvailable.get());
        QCOMPARE(model.automation.get(), Permission::Automation::unknown);
        QVERIFY(!model.automationAvailable.get());
        QVERIFY(!model.needsAccessibility());
        QVERIFY(!model.needsAutomation());
    }

    void paneRawValues() {
        QCOMPARE(paneFromRawValue("settings"), std::optional<Pane>(Pane::settings));
        QCOMPARE(paneFromRawValue("Settings"), std::optional<Pane>());
        QCOMPARE(paneFromRawValue(""), std::optional<Pane>());
        for (Pane pane : allPanes) QCOMPARE(paneFromRawValue(rawValue(pane)), std::optional<Pane>(pane));
        QCOMPARE(rawValue(allPanes.front()), std::string_view("overview"));
    }
};

HALVANE_TEST_CLASS(AppModelTests)
#include "AppModelTests.moc"
