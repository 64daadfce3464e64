/*
 * Follows a batch rename from the file list and rule, through the preview, to the renamed files
 * and their undo. RenameFixture supplies a fake clock and a fake executor, so a delayed refresh
 * waits for advance and queued work waits for settle; checks placed between those calls see the
 * state in the middle. The first test uses real threads instead, as it is about the UI thread
 * staying free. Tests that rename files do so in a temporary folder on the real disk.
 */
#include "TestRegistry.h"

#include "AppTestSupport.h"
#include "Gate.h"
#include "RenameModelFixture.h"
#include "TempDir.h"

#include "MarrowfenKit/ConfigFile.h"

#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <filesystem>

using namespace Marrowfen;
using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using MarrowfenKit::RenameRule;
using Platform::FileURL;
using Status = MarrowfenKit::RenameRow::Status;
using TestSupport::RenameFixture;
using Names = std::vector<std::string>;

namespace {

// Sorted because a directory iterator promises no order. It lists the whole folder, so a stray or
// missing file shows up too.
Names onDisk(const TestSupport::TempDir& dir) {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Upper-cases the name but, with the default scope, not the extension: "b.txt" becomes "B.txt".
void upperCase(RenameRule& rule) {
    rule.caseChange = RenameRule::CaseChange::upper;
}

}  // namespace

class RenameModelTests : public QObject {
    Q_OBJECT

private slots:
    // The rows' checks hang (a stalled network mount): the preview is worked
    // out on a worker, so the UI thread goes on running its events; a newer
    // refresh answers meanwhile, and the hung refresh's late answer, when it
    // finally comes, is dropped.
    void aHungCheckNeverHoldsTheUIThread() {
        TestSupport::Gate mount;  // outlives the workers that wait at it
        FakeLayers fakes;
        FakePanelServices panels;
        // Two workers are needed: one stays held in the hung check while the other works out the
        // newer preview.
        ThreadExecutor threads(2);
        // Lets a worker still held go before the executor waits for it, also
        // when a check below fails.
        struct Opener {
            TestSupport::Gate& gate;
            // Has to stay declared after the executor: locals are destroyed in reverse order, so
            // the gate opens before the executor is torn down.
            ~Opener() { gate.open(); }
        } opener{mount};
        Layers layers = TestSupport::layersWithExecutor(fakes, threads);
        AppModel app(layers, std::nullopt, panels.services());
        RenameModel& model = app.rename;
        // These three hooks stand in for the disk, as none of the paths has to exist. Just paths
        // that start with "/mnt/hung/" wait at the gate; "/srv/b.txt" is answered at once. Nothing
        // exists, so no new name can clash.
        model.exists = [&mount](const FileURL& url) {
            if (url.path().rfind("/mnt/hung/", 0) == 0) mount.pass();
            return false;
        };
        model.isDirectory = [](const FileURL&) { return false; };
        model.sameItem = [](const FileURL& a, const FileURL& b) { return a == b; };
        model.rule.set([] {
            RenameRule rule;
            upperCase(rule);
            return rule;
        }());

        model.add({FileURL("/mnt/hung/a.txt")});  // returns while the check hangs
        // Goes on only when a worker has reached the gate, so the checks below really run during a
        // hung check and not before it.
        QVERIFY(mount.waitForArrivals(1));
        QVERIFY(model.isPreviewComputing());
        bool eventRan = false;
        // A timer of zero fires only when the event loop turns, so it shows that events still get
        // through.
        QTimer::singleShot(0, [&] { eventRan = true; });
        QTRY_VERIFY(eventRan);  // the UI thread is free

        // The user swaps the hung row for another: a newer refresh.
        model.remove({0});
        model.add({FileURL("/srv/b.txt")});
        QTRY_VERIFY(!model.isPreviewComputing());
        QCOMPARE(model.preview.get().rows.size(), std::size_t(1));
        QCOMPARE(model.preview.get().rows.at(0).newName, std::string("B.txt"));

        mount.open();
        // Waits until the late job has finished and handed in its answer, so that the next line
        // can deliver it. Otherwise the checks below could pass simply because the answer had not
        // come yet.
        threads.waitForIdle();
        QCoreApplication::sendPostedEvents();  // the hung refresh's answer, now
        QCOMPARE(model.preview.get().rows.size(), std::size_t(1));
        QCOMPARE(model.preview.get().rows.at(0).newName, std::string("B.txt"));
        QVERIFY(!model.isPreviewComputing());
    }

    void startsEmptyWithTheDefaultRule() {
        RenameFixture f;
        QVERIFY(f.rename().urls.get().empty());
        QCOMPARE(f.rename().rule.get(), RenameRule());
        QVERIFY(f.rename().preview.get().rows.empty());
        QVERIFY(f.rename().lastMoves.get().empty());
        QVERIFY(!f.rename().message.get());
        // Setting up the model must not count as an edit: no refresh is scheduled.
        QVERIFY(!f.rename().isRefreshPending());
    }

    void ruleChangesRefreshOnceAfterThePauseAndSaveOnce() {
        TestSupport::TempDir dir;
        const FileURL settings = dir / "config.json";
        RenameFixture f(settings);
        // Set directly and not through add, which would start a preview at once and spoil the
        // count below.
        f.rename().urls.set({FileURL("/data/a.txt")});
        int previews = 0, lastRuleWrites = 0;
        auto previewWatch = f.rename().preview.observe([&](const auto&) { ++previews; });
        // Counts changes of the configuration in memory; the file is written later and is checked
        // separately.
        auto configWatch = f.app->config.observe([&](const auto&) { ++lastRuleWrites; });

        // An equal rule, whole or edited in place: nothing scheduled, nothing written.
        f.rename().rule.set(RenameRule());
        // An empty search text is already the default, so the edited rule equals the stored one.
        f.rename().rule.modify([](RenameRule& r) { r.find = ""; });
        QVERIFY(!f.rename().isRefreshPending());
        QCOMPARE(lastRuleWrites, 0);

        f.editRule([](RenameRule& r) { r.find = "a"; });
        f.advance(50);
        f.editRule([](RenameRule& r) { r.replace = "b"; });
        f.advance(50);
        f.editRule([](RenameRule& r) { r.replace = "bc"; });
        // Each of the three edits reaches the configuration at once; just the preview and the file
        // wait.
        QCOMPARE(lastRuleWrites, 3);
        QCOMPARE(f.app->config.get().lastRule.replace, std::string("bc"));
        // The edits came at 0, 50 and 100 ms, and each restarted the pause of 120 ms. The refresh
        // is due at 220: this step ends at 219 and the next one reaches it.
        f.advance(119);
        QCOMPARE(previews, 0);
        f.advance(1);
        QCOMPARE(previews, 1);
        QCOMPARE(f.rename().preview.get().rows.at(0).newName, std::string("bc.txt"));

        // The settings are written once, 0.4 s after the last change.
        f.advance(279);
        // 119 + 1 + 279 = 399 ms since the last edit, one short of the 400 after which the file is
        // written.
        QVERIFY(!Platform::FileSystem::exists(settings));
        f.advance(1);
        QCOMPARE(MarrowfenKit::ConfigFile::load(settings).lastRule, f.rename().rule.get());
        f.advance(2000);
        // Neither the pause nor the write of the settings leads to another refresh.
        QCOMPARE(previews, 1);
    }

    void modelDestroyedWithARefreshPending() {
        RenameFixture f;
        f.editRule([](RenameRule& r) { r.find = "x"; });
        QVERIFY(f.rename().isRefreshPending());
        // Destroys the model but not the fixture's fakes, so the scheduler is still there to fire
        // a callback left behind.
        f.app.reset();
        f.advance(1000);  // the refresh must not run on the freed model
        QCOMPARE(f.fakes.scheduler.pendingCount(), 0);
    }

    void addAndRemove() {
        RenameFixture f;
        int previews = 0;
        auto watch = f.rename().preview.observe([&](const auto&) { ++previews; });
        // Paths are normalised before they are compared: "/d/./b" is "/d/b" and "/d/x/../c" is
        // "/d/c". The second "/d/a" is a duplicate and is dropped, and the whole call leads to one
        // preview.
        f.rename().add({FileURL("/d/a"), FileURL("/d/./b"), FileURL("/d/a"), FileURL("/d/x/../c")});
        QCOMPARE(previews, 0);  // worked out off the UI thread
        f.settle();
        QCOMPARE(f.listedNames(), (Names{"a", "b", "c"}));
        QCOMPARE(f.rename().urls.get()[1].path(), std::string("/d/b"));
        QCOMPARE(previews, 1);
        // "/d/c" is already listed, and so is "/d/b/" once its trailing slash is gone; just "/d/e"
        // is new.
        f.rename().add({FileURL("/d/c"), FileURL("/d/b/"), FileURL("/d/e")});
        f.settle();
        QCOMPARE(f.listedNames(), (Names{"a", "b", "c", "e"}));
        QCOMPARE(f.rename().preview.get().rows.size(), size_t(4));

        // All indexes refer to the list as it was before the call: 1 is "b" and 3 is "e". 7 and -1
        // are out of range and ignored.
        f.rename().remove({1, 3, 7, -1});
        QCOMPARE(f.listedNames(), (Names{"a", "c"}));
        f.rename().remove({0, 1});
        f.settle();
        QVERIFY(f.rename().urls.get().empty());
        QVERIFY(f.rename().preview.get().rows.empty());
    }

    void sortedByNameIsStableAndNumeric() {
        std::vector<FileURL> urls{FileURL("/x/file10"), FileURL("/y/File2"), FileURL("/x/file2"), FileURL("/a/b")};
        // Compares last path components only, without regard to case and with digits read as
        // numbers, so 2 comes before 10 and the folders play no part.
        std::stable_sort(urls.begin(), urls.end(), RenameModel::sortedByName);
        QCOMPARE(urls[0].path(), std::string("/a/b"));
        QCOMPARE(urls[1].path(), std::string("/y/File2"));  // equal names keep their order
        QCOMPARE(urls[2].path(), std::string("/x/file2"));
        QCOMPARE(urls[3].path(), std::string("/x/file10"));
    }

    void applyThenUndoThroughTheApplication() {
        TestSupport::TempDir dir;
        RenameFixture f;
        f.rename().add({dir.file("a.txt"), dir.file("b.txt"), dir.file("keep.TXT")});
        f.editRule([](RenameRule& r) {
            // The scope must be the whole name for the search to reach the extension. As case
            // matters, "keep.TXT" does not match and keeps its name.
            r.find = ".txt";
            r.replace = "-1.txt";
            r.scope = RenameRule::Scope::whole;
            r.matchCase = true;
        });
        f.advance(120);
        QVERIFY(f.rename().preview.get().canApply());

        f.rename().apply();
        // Set as soon as the work is queued, before a file has moved, and cleared when the result
        // is back.
        QVERIFY(f.app->fileWorkRunning.get());
        QCOMPARE(onDisk(dir), (Names{"a.txt", "b.txt", "keep.TXT"}));  // not before the queue runs it
        f.settle();
        QVERIFY(!f.app->fileWorkRunning.get());
        QCOMPARE(onDisk(dir), (Names{"a-1.txt", "b-1.txt", "keep.TXT"}));
        QCOMPARE(f.app->undo.get().last()->title, std::string("Rename 2 Items"));
        // The undo entry holds the two files that moved; "keep.TXT" is listed but has no part in
        // it.
        QCOMPARE(f.app->undo.get().last()->change,
                 FileChange::renamed({Move(dir / "a.txt", dir / "a-1.txt"), Move(dir / "b.txt", dir / "b-1.txt")}));
        QCOMPARE(f.rename().message.get(), std::optional<std::string>("Renamed 2 items."));
        QCOMPARE(f.listedNames(), (Names{"a-1.txt", "b-1.txt", "keep.TXT"}));
        // The list now follows the new names and the rule is still in place, so the preview is
        // already one step further: "a-1.txt" would become "a-1-1.txt".
        QCOMPARE(f.rename().preview.get().rows[0].newName, std::string("a-1-1.txt"));
        QVERIFY(f.rename().canUndo());

        // Undone through the application and not through the rename model, which still has to
        // notice and restore its own list.
        f.app->undoLast();
        f.settle();
        QCOMPARE(onDisk(dir), (Names{"a.txt", "b.txt", "keep.TXT"}));
        QCOMPARE(f.listedNames(), (Names{"a.txt", "b.txt", "keep.TXT"}));
        QCOMPARE(f.rename().message.get(), std::optional<std::string>("Put the old names back."));
        QVERIFY(f.rename().lastMoves.get().empty());
        // With the moves forgotten there is nothing left to undo from here.
        QVERIFY(!f.rename().canUndo());
        QCOMPARE(f.app->lastNotice.get(), std::optional<std::string>("Undid Rename 2 Items."));
    }

    void oneItemReadsSingular() {
        TestSupport::TempDir dir;
        RenameFixture f;
        f.preview({dir.file("a.txt")}, upperCase);
        f.applyAndSettle();
        QCOMPARE(onDisk(dir), (Names{"A.txt"}));
        QCOMPARE(f.app->undo.get().last()->title, std::string("Rename 1 Item"));
        QCOMPARE(f.rename().message.get(), std::optional<std::string>("Renamed 1 item."));
    }

    void laterEntriesAndHandDeletionsLeaveTheRenameAlone() {
        TestSupport::TempDir dir;
        RenameFixture f;
        f.preview({dir.file("a.txt"), dir.file("b.txt")}, upperCase);
        f.applyAndSettle();
        const auto renamedList = f.rename().urls.get();

        // Another entry after the rename: no undo of it from the window.
        f.app->record("New File", FileChange::created({dir / "new.txt"}));
        QVERIFY(!f.rename().canUndo());
        // Undoing that entry keeps the list, the rename and the message.
        f.app->undoLast();
        f.settle();
        QCOMPARE(f.rename().urls.get(), renamedList);
        QCOMPARE(f.rename().message.get(), std::optional<std::string>("Renamed 2 items."));
        // The rename is the last entry in the log again, so it can be undone from the window once
        // more.
        QVERIFY(f.rename().canUndo());

        // The first renamed file deleted by hand, then an unrelated undo: the
        // rename's entry is still in the log, so the list stays as it is.
        f.app->record("New File", FileChange::created({dir / "other.txt"}));
        Platform::FileSystem::removeItem(dir / "A.txt");
        f.app->undoLast();
        f.settle();
        QCOMPARE(f.rename().urls.get(), renamedList);
        // Both moves are kept, also the one whose file was deleted by hand.
        QCOMPARE(f.rename().lastMoves.get().size(), size_t(2));
        QCOMPARE(f.rename().message.get(), std::optional<std::string>("Renamed 2 items."));
    }

    void refusalsChangeNothing() {
        TestSupport::TempDir dir;
        RenameFixture f;
        f.rename().add({dir.file("a.txt"), dir.file("b.txt")});

        // A problem row.
        f.editRule([](RenameRule& r) {
            r.find = "b";
            r.replace = "a";
        });
        f.advance(120);
        // "b.txt" would become "a.txt", a name that the other row keeps. One row is marked as the
        // problem, not both.
        QCOMPARE(f.rename().preview.get().problemCount(), 1);
        f.applyAndSettle();
        QCOMPARE(f.rename().message.get(), std::optional<std::string>("1 name has a problem; fix it first."));

        // A pattern error.
        f.editRule([](RenameRule& r) {
            r.find = "(unclosed";
            // The open bracket is an error only when the text is read as a pattern; as plain text
            // it would be searched for literally.
            r.useRegex = true;
        });
        f.advance(120);
        const auto error = f.rename().preview.get().patternError;
        QVERIFY(error);
        f.applyAndSettle();
        // Apply gives the same text that the preview already holds.
        QCOMPARE(f.rename().message.get(), error);

        // Covers both refusals: the files, the undo log and the remembered moves are all
        // untouched.
        QCOMPARE(onDisk(dir), (Names{"a.txt", "b.txt"}));
        QVERIFY(f.app->undo.get().entries.empty());
        QVERIFY(f.rename().lastMoves.get().empty());
    }

    void targetThatAppearsAfterThePreview() {
        TestSupport::TempDir dir;
        RenameFixture f;
        f.preview({dir.file("a.txt", "a"), dir.file("b.txt", "b")}, [](RenameRule& r) {
            r.find = ".txt";
            r.replace = "x.txt";
            r.scope = RenameRule::Scope::whole;
        });
        QVERIFY(f.rename().preview.get().canApply());
        // Takes the target of "b.txt" after the preview has called it free, so apply cannot rely
        // on the preview and has to look at the disk itself.
        dir.file("bx.txt", "in the way");
        f.applyAndSettle();
        QCOMPARE(f.rename().message.get(), std::optional<std::string>("“bx.txt” is already there."));
        // "a.txt" keeps its name although "ax.txt" was free: one clash stops the whole batch, so
        // no half-done rename needs an undo entry.
        QCOMPARE(onDisk(dir), (Names{"a.txt", "b.txt", "bx.txt"}));
        QVERIFY(f.app->undo.get().entries.empty());
        // The refreshed preview shows the clash.
        QCOMPARE(f.rename().preview.get().rows[1].status, Status::problem("A file with this name is already there"));
    }

    void caseOnlyChangeBesideAnUnlistedNameInOtherCase() {
        TestSupport::TempDir dir;
        RenameFixture f;
        // Needs a file system that tells case apart, where "A.txt" and "a.txt" are two files. This
        // one is not in the list, so upper-casing the other would hit a file the user did not
        // choose.
        dir.file("A.txt");
        f.preview({dir.file("a.txt")}, upperCase);
        QCOMPARE(f.rename().preview.get().rows[0].status, Status::problem("A file with this name is already there"));
        QVERIFY(!f.rename().preview.get().canApply());
    }

    void applyWaitsForRunningFileWork() {
        TestSupport::TempDir dir;
        RenameFixture f;
        f.preview({dir.file("a.txt")}, upperCase);
        f.rename().apply();
        f.rename().apply();  // pressed again while the first runs: ignored
        f.settle();
        // A single entry shows that the second press was dropped and not queued to run after the
        // first.
        QCOMPARE(f.app->undo.get().entries.size(), size_t(1));
        QCOMPARE(onDisk(dir), (Names{"A.txt"}));
    }

    void finderSelectionReachesTheModel() {
        RenameFixture f;
        f.fakes.finder.selection = {FileURL("/d/b"), FileURL("/d/a")};
        // Holds the answer back until releaseAnswers, so that the drop below comes in between.
        f.fakes.finder.deferAnswers = true;
        f.rename().addFinderSelection(f.fakes.finder);
        f.rename().add({FileURL("/d/c")});  // a drop while the answer is awaited
        f.fakes.finder.releaseAnswers();
        // The late answer is added behind what was dropped meanwhile and replaces nothing. The
        // selection keeps its own order, "b" before "a".
        QCOMPARE(f.listedNames(), (Names{"c", "b", "a"}));
    }
};

HALVANE_TEST_CLASS(RenameModelTests)
#include "RenameModelTests.moc"
