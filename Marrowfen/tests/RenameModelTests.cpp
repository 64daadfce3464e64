#include "AppTestSupport.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/AppModel.h"
#include "MarrowfenKit/ConfigFile.h"
#include "Platform/FileSystem.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Marrowfen;
using namespace std::chrono_literals;
using MarrowfenKit::FileChange;
using MarrowfenKit::MarrowfenConfig;
using MarrowfenKit::RenameRule;
using Platform::FileURL;
namespace FS = Platform::FileSystem;

namespace {

struct Fixture {
    TestSupport::TempDir dir;
    FakeLayers fake;
    FakePanelServices panels;
    FileURL settings = dir / "settings/config.json";
    AppModel model{fake.layers(), settings, panels.services()};
    RenameModel& rename = model.rename;
};

RenameRule replacing(const std::string& find, const std::string& replace) {
    RenameRule rule;
    rule.find = find;
    rule.replace = replace;
    return rule;
}

}  // namespace

class RenameModelTests : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyWithTheDefaultRule() {
        Fixture f;
        QVERIFY(f.rename.urls.get().empty());
        QVERIFY(f.rename.rule.get() == RenameRule());
        QVERIFY(f.rename.preview.get().rows.empty());
        QVERIFY(!f.rename.message.get());
        QVERIFY(!f.rename.isRefreshPending());
    }

    // Three quick rule edits: one refresh 0.12 s after the last, the rule in
    // the settings after each, one save 0.4 s after the last.
    void ruleChangesRefreshOnceAndReachTheSettings() {
        Fixture f;
        f.rename.urls.set({f.dir.file("a.txt")});
        int previews = 0;
        Subscription s = f.rename.preview.observe([&](const auto&) { ++previews; });
        int configChanges = 0;
        Subscription c = f.model.config.observe([&](const MarrowfenConfig&) { ++configChanges; });

        f.rename.rule.modify([](RenameRule& r) { r.find = "a"; });
        f.fake.scheduler.advance(50ms);
        f.rename.rule.modify([](RenameRule& r) { r.replace = "b"; });
        f.fake.scheduler.advance(50ms);
        f.rename.rule.set(replacing("a", "bc"));
        QCOMPARE(configChanges, 3);
        QVERIFY(f.model.config.get().lastRule == replacing("a", "bc"));
        f.fake.scheduler.advance(119ms);
        QCOMPARE(previews, 0);
        f.fake.scheduler.advance(1ms);
        QCOMPARE(previews, 1);
        QCOMPARE(f.rename.preview.get().rows.at(0).newName, std::string("bc.txt"));
        f.fake.scheduler.advance(400ms);
        QVERIFY(MarrowfenKit::ConfigFile::load(f.settings).lastRule == replacing("a", "bc"));
    }

    void anEqualRuleDoesNothing() {
        Fixture f;
        int configChanges = 0;
        Subscription c = f.model.config.observe([&](const MarrowfenConfig&) { ++configChanges; });
        f.rename.rule.set(RenameRule());
        f.rename.rule.modify([](RenameRule& r) { r.find = ""; });  // edited in place, but the same rule
        QCOMPARE(configChanges, 0);
        QVERIFY(!f.rename.isRefreshPending());
    }

    void addKeepsOnlyNewPathsInOrderAndRemoveIgnoresUnknownIds() {
        Fixture f;
        f.rename.exists = [](const FileURL&) { return true; };
        f.rename.isDirectory = [](const FileURL&) { return false; };
        const FileURL a("/x/a"), b("/x/b"), c("/x/c");
        f.rename.add({a, b});
        int changes = 0;
        Subscription s = f.rename.urls.observe([&](const auto&) { ++changes; });
        f.rename.add({b, c, a});
        QCOMPARE(f.rename.urls.get(), (std::vector<FileURL>{a, b, c}));
        QCOMPARE(f.rename.preview.get().rows.size(), std::size_t(3));
        f.rename.add({a});
        QCOMPARE(changes, 2);  // an add is an observed change even when it adds nothing
        f.rename.remove({1, 7, -1});
        QCOMPARE(f.rename.urls.get(), (std::vector<FileURL>{a, c}));
        f.rename.remove({0, 1});
        QVERIFY(f.rename.urls.get().empty());
        QVERIFY(f.rename.preview.get().rows.empty());
    }

    // Rename two files, then undo through the application model.
    void applyRecordsReportsAndUndoPutsTheOldNamesBack() {
        Fixture f;
        const FileURL a = f.dir.file("one.txt"), b = f.dir.file("two.txt"), c = f.dir.file("keep.md");
        f.rename.urls.set({a, b, c});
        f.rename.rule.set(replacing("o", "0"));
        f.rename.refreshPreview();
        f.rename.apply();
        QVERIFY(f.model.fileWorkRunning.get());
        QVERIFY(FS::exists(a));  // the renaming waits for the file work
        f.fake.executor.drain();

        const FileURL a2 = f.dir / "0ne.txt", b2 = f.dir / "tw0.txt";
        QVERIFY(FS::exists(a2) && FS::exists(b2) && !FS::exists(a));
        QCOMPARE(f.model.undo.get().last()->title, std::string("Rename 2 Items"));
        QCOMPARE(f.rename.message.get(), std::optional<std::string>("Renamed 2 items."));
        QCOMPARE(f.rename.urls.get(), (std::vector<FileURL>{a2, b2, c}));
        QVERIFY(f.rename.canUndo());

        f.model.undoLast();
        f.fake.executor.drain();
        QVERIFY(FS::exists(a) && FS::exists(b));
        QCOMPARE(f.rename.urls.get(), (std::vector<FileURL>{a, b, c}));
        QCOMPARE(f.rename.message.get(), std::optional<std::string>("Put the old names back."));
        QVERIFY(f.rename.lastMoves.get().empty());
        QVERIFY(!f.rename.canUndo());
        QCOMPARE(f.model.lastNotice.get(), std::optional<std::string>("Undid Rename 2 Items."));
    }

    void oneRenameIsSingular() {
        Fixture f;
        f.rename.urls.set({f.dir.file("one.txt"), f.dir.file("x.txt")});
        f.rename.rule.set(replacing("one", "uno"));
        f.rename.refreshPreview();
        f.rename.apply();
        f.fake.executor.drain();
        QCOMPARE(f.model.undo.get().last()->title, std::string("Rename 1 Item"));
        QCOMPARE(f.rename.message.get(), std::optional<std::string>("Renamed 1 item."));
    }

    void aPreviewWithAProblemIsRefusedAndChangesNothing() {
        Fixture f;
        const FileURL a = f.dir.file("a.txt"), b = f.dir.file("b.txt");
        f.rename.urls.set({a, b});
        f.rename.rule.set(replacing("b", "a"));  // b.txt would become a.txt, which exists
        f.rename.refreshPreview();
        QCOMPARE(f.rename.preview.get().problemCount(), 1);
        f.rename.apply();
        f.fake.executor.drain();
        QCOMPARE(f.rename.message.get(), std::optional<std::string>("1 name has a problem; fix it first."));
        QVERIFY(FS::exists(a) && FS::exists(b));
        QVERIFY(f.model.undo.get().entries.empty());
        QVERIFY(f.rename.lastMoves.get().empty());
    }

    // Another change recorded after the rename: no undo offer; undoing that
    // other change leaves the list and the message alone.
    void anotherUndoEntryEndsTheOfferButNotTheList() {
        Fixture f;
        f.rename.urls.set({f.dir.file("one.txt")});
        f.rename.rule.set(replacing("one", "uno"));
        f.rename.refreshPreview();
        f.rename.apply();
        f.fake.executor.drain();
        const auto listed = f.rename.urls.get();
        f.model.record("New File", FileChange::created({f.dir.file("new.txt")}));
        QVERIFY(!f.rename.canUndo());
        f.model.undoLast();
        f.fake.executor.drain();
        QCOMPARE(f.rename.urls.get(), listed);
        QCOMPARE(f.rename.message.get(), std::optional<std::string>("Renamed 1 item."));
        QCOMPARE(f.rename.lastMoves.get().size(), std::size_t(1));
        QVERIFY(f.rename.canUndo());  // the rename is the newest entry again
    }

    void sortedByNameUsesTheFileNameOrderAndIsStable() {
        std::vector<FileURL> urls{FileURL("/b/file10"), FileURL("/a/file2"), FileURL("/c/File2"), FileURL("/a/apple")};
        std::stable_sort(urls.begin(), urls.end(), RenameModel::sortedByName);
        QCOMPARE(urls, (std::vector<FileURL>{FileURL("/a/apple"), FileURL("/a/file2"), FileURL("/c/File2"),
                                             FileURL("/b/file10")}));
    }
};

HALVANE_TEST_CLASS(RenameModelTests)
#include "RenameModelTests.moc"
