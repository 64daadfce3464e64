/*
 * Drives the making of new files against fakes, from the command to the file on disk, the undo
 * entry, the reveal and the rename that follows. The tests step through this by hand: a command
 * queues its file work, drain runs it and delivers the results, and the manual scheduler moves the
 * clock until a delayed follow-up comes due. A check placed before a drain, or one millisecond
 * before a delay ends, therefore shows that nothing happened early. The fakes record posted keys,
 * revealed items, menus and alerts for the assertions to compare.
 */
#include "TestRegistry.h"

#include "ActionsFixture.h"
#include "Platform/FileSystem.h"

#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::FileChange;
using MarrowfenKit::FinderAction;
using Platform::FileURL;
using TestSupport::ActionsFixture;
namespace fs = Platform::FileSystem;

namespace {

// Shared by the fake's running application and the expected key, so renameKey matches only when
// the key was addressed to that very process.
constexpr pid_t finderPID = 4242;

// The file manager in front, running, not editing; the rename setting on and
// the rename key able to reach the file manager.
void readyToRename(ActionsFixture& f) {
    // The rename setting is not touched here: the fixture starts with it on, and the "setting off"
    // case below has to turn it off.
    f.fakes.finder.available.startRename = true;
    f.fakes.finder.frontmost = true;
    f.fakes.finder.finder = RunningApp{finderPID, std::string(gnomeFilesIdentifier), "GNOME Files"};
}

// F2 starts renaming the selected item in GNOME Files and Dolphin.
const std::vector<FakeFinderBridge::PostedKey> renameKey{{KeyCode::f2, 0, finderPID}};

}  // namespace

class NewFileActionTests : public QObject {
    Q_OBJECT

private slots:
    void newFileTakesTheNextFreeNameThenTheRenameKeyStartsRenaming() {
        ActionsFixture f;
        readyToRename(f);
        auto folder = f.dir.folder("work");
        // With the plain name taken, numbering starts at 2. The content "mine" shows later that
        // the existing file was left alone.
        f.dir.file("work/Untitled.txt", "mine");

        f.perform(FinderAction::newFile, "txt", folder);
        QVERIFY(!fs::exists(folder.appending("Untitled 2.txt")));  // created as file work
        f.drain();
        const FileURL made = folder.appending("Untitled 2.txt");
        QCOMPARE(fs::readFile(made), std::string());
        QCOMPARE(fs::readFile(folder.appending("Untitled.txt")), std::string("mine"));
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"New Text Document"});
        QVERIFY(f.lastChange() == FileChange::created({made}));
        QCOMPARE(f.fakes.workspace.revealed, std::vector<std::vector<FileURL>>{{made}});

        // The rename key goes to the file manager 0.6 s later, not before.
        f.fakes.scheduler.advance(std::chrono::milliseconds(599));
        // Draining here too rules out a key that is merely waiting behind unfinished file work.
        f.drain();
        QVERIFY(f.fakes.finder.postedKeys.empty());
        // 599 + 1 reaches the 600 ms. That only starts a check that the item is still there, which
        // is file work itself, so the key is posted during the drain that follows.
        f.fakes.scheduler.advance(std::chrono::milliseconds(1));
        f.drain();  // the look at the new item
        QCOMPARE(f.fakes.finder.postedKeys, renameKey);

        // For a file shown in Dolphin, which selects it once it has read the
        // folder again, the key goes later.
        f.fakes.finder.postedKeys.clear();
        // Called on the actions directly so that an origin can be passed along. "Untitled.txt" and
        // "Untitled 2.txt" both exist by now, so this run makes "Untitled 3.txt".
        f.actions.perform(MarrowfenKit::FinderCommand(FinderAction::newFile, "txt", folder),
                          MarrowfenKit::CommandOrigin::dolphin);
        f.drain();
        QCOMPARE(f.fakes.workspace.revealedFrom.back(), MarrowfenKit::CommandOrigin::dolphin);
        // For this origin the wait is 1999 + 1 = 2000 ms instead of 600.
        f.fakes.scheduler.advance(std::chrono::milliseconds(1999));
        QVERIFY(f.fakes.finder.postedKeys.empty());
        f.fakes.scheduler.advance(std::chrono::milliseconds(1));
        f.drain();  // the look at the new item
        QCOMPARE(f.fakes.finder.postedKeys, renameKey);
        // The file and its undo entry both go, so that undoLast below acts on the first creation
        // and not on this one.
        fs::removeItem(folder.appending("Untitled 3.txt"));
        f.model.undo.modify([](MarrowfenKit::UndoLog& log) { log.popLast(); });

        // The user names it; Undo then puts the named file in the Trash.
        fs::renameNoReplace(made, folder.appending("Plan.txt"));
        // The entry was recorded for "Untitled 2.txt", yet "Plan.txt" is what lands in the Trash:
        // undo has to follow the file through a rename instead of relying on its old path.
        f.model.undoLast();
        f.drain();
        QCOMPARE(f.fakes.trash.trashed, std::vector<FileURL>{folder.appending("Plan.txt")});
        QCOMPARE(f.model.lastNotice.get(), std::optional<std::string>("Undid New Text Document."));
    }

    void renameKeyIsSentOnlyWhenRenamingCanStart() {
        using Change = std::function<void(ActionsFixture&, const FileURL& made)>;
        const Change nothing = [](ActionsFixture&, const FileURL&) {};
        // In each case just one of the two steps changes anything, so a failure points at a single
        // condition. The name is the message QVERIFY2 prints, which tells the cases apart.
        struct Case {
            const char* name;
            Change before;  // before the file is made
            Change during;  // while the follow-up waits
        };
        const std::vector<Case> cases = {
            {"setting off",
             [](ActionsFixture& f, const FileURL&) {
                 f.model.config.modify([](auto& c) { c.renameNewFiles = false; });
             },
             nothing},
            {"no key reaches the file manager here",
             [](ActionsFixture& f, const FileURL&) { f.fakes.finder.available.startRename = false; }, nothing},
            {"another application came to the front", nothing,
             [](ActionsFixture& f, const FileURL&) {
                 // Focus is lost 300 ms into the 600 ms wait. A check made only when the file was
                 // created would still send the key, so the state has to be read again when the
                 // wait ends.
                 f.fakes.scheduler.advance(std::chrono::milliseconds(300));
                 f.fakes.finder.frontmost = false;
             }},
            {"file manager not running", nothing,
             [](ActionsFixture& f, const FileURL&) { f.fakes.finder.finder.reset(); }},
            {"new item already gone", nothing, [](ActionsFixture&, const FileURL& made) { fs::removeItem(made); }},
            {"a name is being edited", nothing,
             [](ActionsFixture& f, const FileURL&) { f.fakes.finder.editingText = true; }},
        };
        for (const auto& c : cases) {
            ActionsFixture f;
            readyToRename(f);
            auto folder = f.dir.folder("work");
            // The folder is empty, so the name can be worked out before the file exists: the first
            // one carries no number.
            const FileURL made = folder.appending("Untitled.md");
            c.before(f, made);
            f.actions.newFile("md", folder);
            f.drain();
            // Whatever blocks the rename must not block the creation.
            QVERIFY2(fs::exists(made), c.name);
            c.during(f, made);
            // One second is well past the 600 ms, so an empty key list means the key was held
            // back, not that it is still to come.
            f.fakes.scheduler.advance(std::chrono::seconds(1));
            f.drain();
            QVERIFY2(f.fakes.finder.postedKeys.empty(), c.name);
        }
    }

    // Where no key reaches the file manager (Wayland), its own rename action
    // is asked for instead, 0.6 s later, for an item still there.
    void whereNoKeyReachesTheFileManagerItsRenameActionStarts() {
        for (const bool gone : {false, true}) {
            ActionsFixture f;
            f.fakes.finder.available.startRename = true;
            f.fakes.finder.available.renameAction = true;
            auto folder = f.dir.folder("work");
            f.actions.newFile("md", folder);
            f.drain();
            const FileURL made = folder.appending("Untitled.md");
            QVERIFY(fs::exists(made));
            f.fakes.scheduler.advance(std::chrono::milliseconds(599));
            QVERIFY(f.fakes.finder.renamedItems.empty());
            // Removed in the last millisecond of the wait, after the file was made and revealed,
            // so only a check at the end of the wait can notice.
            if (gone) fs::removeItem(made);
            f.fakes.scheduler.advance(std::chrono::milliseconds(1));
            f.drain();  // the look at the new item
            QCOMPARE(f.fakes.finder.renamedItems, gone ? std::vector<FileURL>{} : std::vector<FileURL>{made});
            QVERIFY(f.fakes.finder.postedKeys.empty());
        }
    }

    void unknownTemplateAndBadFolderCreateNothing() {
        ActionsFixture f;
        auto folder = f.dir.folder("work");
        // The prefix "user:" is followed by the file name of a template in the user's own
        // Templates folder.
        f.perform(FinderAction::newFile, "user:Gone.docx", folder);
        f.drain();
        QCOMPARE(f.notice(), std::string("That template isn't there any more."));

        auto file = f.dir.file("plain.txt");
        f.actions.newFile("txt", file);
        f.drain();
        // Exactly one alert in total also shows that the missing template above gave a notice and
        // no alert.
        QCOMPARE(f.fakes.alerts.shown.size(), std::size_t(1));
        QCOMPARE(f.fakes.alerts.shown[0].message, std::string("Couldn't create the file"));
        QCOMPARE(f.fakes.alerts.shown[0].informativeText, std::string("“plain.txt” isn't a folder."));
        QVERIFY(f.undoTitles().empty());
        QVERIFY(f.fakes.workspace.revealed.empty());
    }

    void templatesMenuListsVisibleTemplatesInNameOrderAndPicks() {
        ActionsFixture f;
        const FileURL templates = *f.model.templatesFolder();
        f.dir.file("support/Marrowfen/Templates/Letter.docx", "letter");
        f.dir.file("support/Marrowfen/Templates/a10.txt");
        f.dir.file("support/Marrowfen/Templates/a2.txt");
        f.dir.file("support/Marrowfen/Templates/.hidden");
        auto folder = f.dir.folder("work");
        // Takes the name the copy would get, which is why the result below is "Letter 2.docx".
        f.dir.file("work/Letter.docx", "taken");

        // Set before the command, because the fake menu answers as soon as it is shown. Index 2 is
        // "Letter.docx", after "a2.txt" at 0 and "a10.txt" at 1.
        f.menus.choice = 2;
        f.perform(FinderAction::myTemplates, std::nullopt, folder);
        QVERIFY(f.menus.shown.empty());  // until the listing comes back
        f.drain();
        QCOMPARE(f.menus.shown.size(), std::size_t(1));
        const PopUpMenu& menu = f.menus.shown[0];
        QCOMPARE(menu.title, std::string("My Templates"));
        std::vector<std::string> titles;
        for (const auto& item : menu.items) titles.push_back(item.title);
        // Numbers sort by value and case is ignored: plain byte order would give "Letter.docx",
        // "a10.txt", "a2.txt". The hidden file is left out, and the empty title belongs to the
        // separator.
        QCOMPARE(titles, (std::vector<std::string>{"a2.txt", "a10.txt", "Letter.docx", "", "Open Templates Folder"}));
        QCOMPARE(menu.items[2].icon->file, templates.appending("Letter.docx"));
        QVERIFY(!menu.items[2].icon->names.folder);
        QVERIFY(menu.items[2].enabled);
        QCOMPARE(menu.items[3].kind, PopUpMenuItem::Kind::separator);
        QCOMPARE(menu.items[4].icon, std::nullopt);
        QCOMPARE(f.actions.menuTarget().folder, std::optional(folder));

        f.drain();
        QCOMPARE(fs::readFile(folder.appending("Letter 2.docx")), std::string("letter"));
        // The undo title uses the template's name without its extension.
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"New Letter"});
    }

    void emptyTemplatesMenuAndOpenTemplatesFolder() {
        ActionsFixture f;
        auto folder = f.dir.folder("work");
        const FileURL templates = *f.model.templatesFolder();
        QVERIFY(!fs::exists(templates));

        // Without templates the list is the placeholder at 0, the separator at 1 and "Open
        // Templates Folder" at 2, so the same index that picked a template above now opens the
        // folder.
        f.menus.choice = 2;
        // A command that comes while the menu is open waits for it to close.
        f.menus.whileOpen = [&] { f.perform(FinderAction::folderSize, std::nullopt, folder); };
        f.actions.showTemplatesMenu(folder);
        f.drain();
        // The folder was missing at the start, so showing the menu and opening the folder must
        // leave it created.
        QVERIFY(fs::isDirectory(templates));
        const PopUpMenu& menu = f.menus.shown.at(0);
        QCOMPARE(menu.items.size(), std::size_t(3));
        QCOMPARE(menu.items[0].title, std::string("No templates yet: put files in the Templates folder"));
        QVERIFY(!menu.items[0].enabled);
        QCOMPARE(menu.items[1].kind, PopUpMenuItem::Kind::separator);
        QCOMPARE(menu.items[2].title, std::string("Open Templates Folder"));
        QCOMPARE(f.fakes.workspace.opened, std::vector<std::string>{templates.urlString()});
        QVERIFY(f.panels.sizePanel.shown.empty());
        // The held folder size command has not shown its panel after the drain alone. QTRY_COMPARE
        // keeps processing Qt events until it does, or fails at its timeout.
        QTRY_COMPARE(f.panels.sizePanel.shown.size(), std::size_t(1));
        QCOMPARE(f.drain(), 0);  // nothing created

        // Choosing nothing, or the disabled item, does nothing.
        f.menus.whileOpen = nullptr;
        // No value stands for a dismissed menu. Index 0 is the disabled placeholder, which the
        // fake can hand back even so.
        for (auto choice : {std::optional<std::size_t>(), std::optional<std::size_t>(0)}) {
            f.menus.choice = choice;
            f.actions.showTemplatesMenu(folder);
            f.drain();
        }
        // Still the one opening from the first pick.
        QCOMPARE(f.fakes.workspace.opened.size(), std::size_t(1));
    }

    void noSettingsFileMeansNoTemplatesMenu() {
        ActionsFixture f(ActionsFixture::Settings::none);
        auto folder = f.dir.folder("work");
        f.perform(FinderAction::myTemplates, std::nullopt, folder);
        QVERIFY(f.menus.shown.empty());
        // Without a settings file, a user template is answered like one that has been deleted.
        f.perform(FinderAction::newFile, "user:Letter.docx", folder);
        f.drain();
        QCOMPARE(f.notice(), std::string("That template isn't there any more."));
    }
};

HALVANE_TEST_CLASS(NewFileActionTests)
#include "NewFileActionTests.moc"
#include "Marrowfen/doubles/FakeFinderBridge.h"
