/*
 * Checks renaming and sizing the file manager's selection against fakes. Each test sets what the
 * fake file manager will answer, runs an action, then reads the rename model, the opened windows,
 * the size panel or the notice. With `deferAnswers` set, an answer waits until `releaseAnswers`
 * hands it over and returns how many were delivered, which lets a test look at the state in
 * between.
 */
#include "TestRegistry.h"

#include "ActionsFixture.h"

#include <QtTest>

using namespace Marrowfen;
using Platform::FileURL;
using TestSupport::ActionsFixture;

class FinderSelectionActionTests : public QObject {
    Q_OBJECT

private slots:
    void renameLoadsTheSelectionInNameOrderOnceTheAnswerComes() {
        ActionsFixture f;
        f.fakes.finder.deferAnswers = true;
        f.fakes.finder.selection = {FileURL("/w/b.txt"), FileURL("/w/a10.txt"), FileURL("/w/a2.txt")};
        f.actions.renameFinderSelection();
        QVERIFY(f.fakes.windowOpener.opened.empty());  // waiting for the file manager
        QCOMPARE(f.fakes.finder.releaseAnswers(), 1);
        // Digits compare as numbers: a2 comes before a10, where a plain character sort would put
        // a10 first.
        QCOMPARE(f.model.rename.urls.get(),
                 (std::vector<FileURL>{FileURL("/w/a2.txt"), FileURL("/w/a10.txt"), FileURL("/w/b.txt")}));
        QCOMPARE(f.model.rename.message.get(), std::nullopt);
        QCOMPARE(f.fakes.windowOpener.opened, std::vector<std::string>{"rename"});
    }

    void renameWithNothingSelectedOpensWithTheHint() {
        ActionsFixture f;
        // An old list is put in first, so the empty result proves that the action replaces it
        // instead of leaving it.
        f.model.rename.urls.set({FileURL("/w/old")});
        f.actions.renameFinderSelection();
        QVERIFY(f.model.rename.urls.get().empty());
        QCOMPARE(f.model.rename.message.get(),
                 std::optional<std::string>(
                     "Select files in the file manager, then click Add File Manager Selection (or drop files here)."));
        QCOMPARE(f.fakes.windowOpener.opened, std::vector<std::string>{"rename"});
    }

    void sizeOfTheSelectionElseTheFrontFolderElseANotice() {
        ActionsFixture f;
        const FileURL one("/w/one"), two("/w/two"), documents("/home/me/Documents");
        f.fakes.finder.selection = {one, two};
        f.fakes.finder.frontFolder = documents;
        f.actions.sizeOfFinderSelection();
        f.fakes.finder.selection.clear();
        f.actions.sizeOfFinderSelection();
        QCOMPARE(f.panels.sizePanel.shown, (std::vector<std::vector<FileURL>>{{one, two}, {documents}}));

        f.fakes.finder.frontFolder.reset();
        f.actions.sizeOfFinderSelection();
        QCOMPARE(f.panels.sizePanel.shown.size(), std::size_t(2));
        // Setup's card for control of the file manager is named only where it shows.
        QCOMPARE(f.notice(), std::string("Select something in the file manager first."));
        f.model.automationAvailable.set(true);
        f.actions.sizeOfFinderSelection();
        QCOMPARE(f.notice(), std::string("Select something in the file manager first (Halvane may need file manager "
                                         "control in Setup)."));
        // The front folder is asked for only after an empty selection: the first run makes one
        // call and the other three make two each, seven in all.
        QCOMPARE(f.fakes.finder.calls,
                 (std::vector<std::string>{"finderSelection", "finderSelection", "frontFinderFolder", "finderSelection",
                                           "frontFinderFolder", "finderSelection", "frontFinderFolder"}));
    }

    void answersAfterTheActionsAreGoneAreDropped() {
        ActionsFixture f;
        f.fakes.finder.deferAnswers = true;
        f.fakes.finder.selection = {FileURL("/w/a")};
        // A second `Actions` over the fixture's parts can be destroyed while the fake file manager
        // and the size panel live on to be checked.
        auto actions = std::make_unique<Actions>(ActionContext{f.model, f.keyTap, f.fakes.layers(), f.panels.services(),
                                                               f.menus, f.terminals, f.sharing, f.home, std::nullopt,
                                                               [](auto) { return std::string(); }});
        actions->sizeOfFinderSelection();
        actions.reset();
        // Zero means the waiting answer was not delivered, as its receiver was already destroyed.
        QCOMPARE(f.fakes.finder.releaseAnswers(), 0);
        QVERIFY(f.panels.sizePanel.shown.empty());
    }
};

// The .moc include below supplies the meta-object code of a Q_OBJECT class defined in a .cpp;
// without it the class would not link.
HALVANE_TEST_CLASS(FinderSelectionActionTests)
#include "FinderSelectionActionTests.moc"
