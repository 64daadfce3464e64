/*
 * Checks the menu edits on two levels: in MenuBarModel, where groups and items can be read
 * directly, and in the QMenuBar it renders to, where actions are triggered and keys are pressed.
 * Each test starts from the standard model, changes it through plinthset or single edits, and
 * looks menus and actions up by their titles. Tests that need an active or exposed window wait for
 * it, because the window system grants that some time after show().
 */
#include "Suites.h"

#include "Plinthwork/MenuBarModel.h"
#include "Plinthwork/Plinthset.h"

#include "Screenshot.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

using namespace Plinthwork;

namespace {

// The titles of the items of one menu, "-" for a separator.
QStringList titles(const QMenu* menu) {
    QStringList list;
    for (QAction* action : menu->actions()) list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// Titles are compared exactly. The result is null when no menu has the title, which the tests also
// use to show that a menu has gone.
QMenu* findMenu(QMenuBar& bar, const QString& title) {
    for (QAction* action : bar.actions()) {
        if (action->text() == title) return action->menu();
    }
    return nullptr;
}

QAction* findAction(QMenu* menu, const QString& title) {
    // Null is accepted so that the result of findMenu can be passed straight in.
    if (menu == nullptr) return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == title) return action;
    }
    return nullptr;
}

// Groups put in by an insert have an empty name and appear as "".
QStringList groupNames(const Menu& menu) {
    QStringList names;
    for (const auto& group : menu.groups) names << group.name;
    return names;
}

const QKeySequence commandQuestion(Qt::CTRL | Qt::Key_Question);

}  // namespace

class MenuCommandsTests : public QObject {
    Q_OBJECT

public slots:
    // Has to be a slot, because QDesktopServices calls the handler by its name.
    void recordOpened(const QUrl& url) { opened << url; }

private:
    QList<QUrl> opened;

private slots:
    void closeWindowGoesBeforeSaveAndHelpReplacesHelp() {
        // The closures count into these locals by reference, so model and window must not run them
        // after the test returns.
        int closes = 0, helps = 0;
        auto model = MenuBarModel::standard("Halvane");
        plinthset(model, CloseWindowAction([&] { ++closes; }),
                  MenuHelp::action("Halvane", commandQuestion, [&] { ++helps; }));

        const Menu* file = model.menu("File");
        QVERIFY(file);
        // The unnamed second group is the inserted one. It stands directly before saveItem, and
        // index 1 below relies on that.
        QCOMPARE(groupNames(*file), (QStringList{"newItem", "", "saveItem", "importExport", "printItem"}));
        const auto& close = file->groups[1].items;
        QCOMPARE(close.size(), qsizetype(1));
        QCOMPARE(close[0].title, QString("Close Window"));
        QCOMPARE(close[0].shortcut, QKeySequence(Qt::CTRL | Qt::Key_W));

        const CommandGroup* help = model.group(Placement::help);
        // QVERIFY leaves the test on failure, so the lines below can use the pointer.
        QVERIFY(help);
        QCOMPARE(help->items.size(), qsizetype(1));
        QCOMPARE(help->items[0].title, QString("Halvane Help"));
        QCOMPARE(help->items[0].shortcut.toString(), QString("Ctrl+?"));

        // Rendered and triggered through the menu bar.
        QMainWindow window;
        model.render(*window.menuBar());
        QMenu* fileMenu = findMenu(*window.menuBar(), "File");
        QMenu* helpMenu = findMenu(*window.menuBar(), "Help");
        QVERIFY(fileMenu && helpMenu);
        // The close item is the only entry, so the empty groups around it have left no separators
        // behind.
        QCOMPARE(titles(fileMenu), QStringList{"Close Window"});
        QCOMPARE(titles(helpMenu), QStringList{"Halvane Help"});
        QCOMPARE(findAction(fileMenu, "Close Window")->shortcut(), QKeySequence("Ctrl+W"));
        findAction(fileMenu, "Close Window")->trigger();
        findAction(helpMenu, "Halvane Help")->trigger();
        QCOMPARE(closes, 1);
        QCOMPARE(helps, 1);

        // The shortcuts work from the window while the menus are closed.
        window.show();
        window.activateWindow();
        // Shortcuts reach the actions only while their window is active, so keys pressed earlier
        // could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Question, Qt::ControlModifier);
        // Each count was 1 after the triggers above, and one key press each makes it 2.
        QCOMPARE(closes, 2);
        QCOMPARE(helps, 2);
    }

    void withoutHelpTheHelpMenuStays() {
        auto model = MenuBarModel::standard("Halvane");
        // An item of its own in the help group makes a wrong replacement visible: with no help
        // given, "Search" has to survive.
        model.replace(Placement::help, {MenuItem::button("Search", {}, [] {})});
        plinthset(model, CloseWindowAction([] {}), std::nullopt);

        const CommandGroup* help = model.group(Placement::help);
        QCOMPARE(help->items.size(), qsizetype(1));
        QCOMPARE(help->items[0].title, QString("Search"));
        // Sums the items in unnamed groups over all menus. The close item is the only one, so 1
        // shows that nothing else was added anywhere.
        qsizetype added = 0;
        for (const auto& menu : model.menus()) {
            for (const auto& group : menu.groups) added += group.name.isEmpty() ? group.items.size() : 0;
        }
        QCOMPARE(added, qsizetype(1));
    }

    void helpShortcutOnlyWhenGiven() {
        auto model = MenuBarModel::standard("Halvane");
        plinthset(model, CloseWindowAction([] {}), MenuHelp::action("Halvane", std::nullopt, [] {}));
        // The model holds an empty key sequence for a missing shortcut, and the rendered action
        // below must have none either.
        QVERIFY(model.group(Placement::help)->items[0].shortcut.isEmpty());

        QMainWindow window;
        model.render(*window.menuBar());
        QVERIFY(findAction(findMenu(*window.menuBar(), "Help"), "Halvane Help")->shortcut().isEmpty());
    }

    void helpItemsBuiltOnceAndFollowTheHelpItem() {
        int built = 0, extra = 0;
        Plinthset set(CloseWindowAction([] {}), MenuHelp::action("Halvane", commandQuestion, [] {}), [&] {
            ++built;
            return QList<MenuItem>{MenuItem::separatorItem(), MenuItem::button("Release Notes", {}, [&] { ++extra; })};
        });
        // The builder has run in the constructor, before any body() call.
        QCOMPARE(built, 1);

        auto model = MenuBarModel::standard("Halvane");
        // Two calls of body() show that the items are not built again, and replacing the help
        // group twice must leave a single copy of them in the menu.
        model.apply(set.body()).apply(set.body());
        QMainWindow window;
        model.render(*window.menuBar());
        model.render(*window.menuBar());
        QCOMPARE(built, 1);

        QMenu* help = findMenu(*window.menuBar(), "Help");
        // The extra items come after the help item in the order the builder gave them, with its
        // separator kept.
        QCOMPARE(titles(help), (QStringList{"Halvane Help", "-", "Release Notes"}));
        findAction(help, "Release Notes")->trigger();
        QCOMPARE(extra, 1);
    }

    void helpPageOpensItsAddressWithoutShortcut() {
        auto model = MenuBarModel::standard("Halvane");
        plinthset(model, CloseWindowAction([] {}), MenuHelp::page(QUrl("https://example.org/help"), "Halvane"));
        const MenuItem& item = model.group(Placement::help)->items[0];
        QCOMPARE(item.title, QString("Halvane Help"));
        QVERIFY(item.shortcut.isEmpty());
        // The handler takes over https addresses, so opening the page records the address here and
        // starts no browser.
        QDesktopServices::setUrlHandler("https", this, "recordOpened");
        item.action();
        // The handler points to this test object, so it is removed before the object goes away.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(opened, QList<QUrl>{QUrl("https://example.org/help")});
    }

    // Names are shown as typed: "&" is no mnemonic marker.
    void titlesArePlainText() {
        auto model = MenuBarModel::standard("Salt & Pepper");
        plinthset(model, CloseWindowAction([] {}), MenuHelp::action("Salt & Pepper", std::nullopt, [] {}));
        QMainWindow window;
        model.render(*window.menuBar());
        QMenu* help = findMenu(*window.menuBar(), "Help");
        QVERIFY(help);
        // Qt reads a single "&" as the mark of a mnemonic. Rendering doubles it, and the menu then
        // shows one "&".
        QCOMPARE(titles(help), QStringList{"Salt && Pepper Help"});
    }

    void performCloseClosesTheActiveWindowOnly() {
        // A second visible window is there to show that only the active one is closed.
        QWidget other;
        other.show();
        QMainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto model = MenuBarModel::standard("Halvane");
        // performClose holds no window; it asks for the active one each time it is triggered.
        plinthset(model, CloseWindowAction::performClose, std::nullopt);
        model.render(*window.menuBar());
        QAction* close = findAction(findMenu(*window.menuBar(), "File"), "Close Window");
        close->trigger();
        QVERIFY(!window.isVisible());
        QVERIFY(other.isVisible());

        // With no active window it does nothing.
        other.close();
        // The other window has to be closed too, or it could become active and be closed by the
        // trigger. The change of activation may arrive late, so the test waits for it.
        QTRY_VERIFY(QApplication::activeWindow() == nullptr);
        // Closing has only hidden the window, so its menu bar and this action still exist and can
        // be triggered.
        close->trigger();
    }

    void editsOfTheModel() {
        auto model = MenuBarModel::standard("Halvane");
        // Edits report by their result whether the named group was found.
        QVERIFY(!model.replace("noSuchGroup", {}));
        // The empty name, which inserted groups carry, is not accepted as a place for an edit.
        QVERIFY(!model.insertBefore("", {}));
        QVERIFY(model.insertAfter(Placement::newItem, {MenuItem::button("Undo File Change", {}, {})}));
        model.addMenu("Go", {MenuItem::button("Setup", QKeySequence(Qt::CTRL | Qt::Key_1), {})});
        QStringList menuTitles;
        for (const auto& menu : model.menus()) menuTitles << menu.title;
        // The added menu goes before Window and not to the end of the bar.
        QCOMPARE(menuTitles, (QStringList{"Halvane", "File", "Edit", "View", "Go", "Window", "Help"}));
        QCOMPARE(groupNames(*model.menu("File")),
                 (QStringList{"newItem", "", "saveItem", "importExport", "printItem"}));
        QCOMPARE(model.menuOf(Placement::saveItem), std::optional<QString>("File"));

        // Empty menus are left out of the menu bar; groups are separated.
        model.replace(Placement::saveItem, {MenuItem::button("Save", {}, {})});
        QMenuBar bar;
        model.render(bar);
        QStringList shown;
        for (QAction* action : bar.actions()) shown << action->text();
        // Of the seven menus only File and Go hold items, so only these two are shown.
        QCOMPARE(shown, (QStringList{"File", "Go"}));
        // File has two groups with items and several without. One separator stands between the
        // two, and the empty groups add none.
        QCOMPARE(titles(findMenu(bar, "File")), (QStringList{"Undo File Change", "-", "Save"}));
    }

    // Rendering again changes the shown menus in place: an open menu stays
    // open on the same entry, entries that stay keep their actions, and an
    // entry may render the menus from its own action.
    void renderingAgainKeepsWhatStays() {
        int undos = 0;
        auto model = MenuBarModel::standard("Halvane");
        model.replace(Placement::saveItem, {MenuItem::button("Save", QKeySequence(Qt::CTRL | Qt::Key_S), {})});
        model.replace(Placement::undoRedo, {MenuItem::button("Undo", {}, {})});
        model.replace(Placement::pasteboard, {MenuItem::button("Cut", {}, {}), MenuItem::button("Copy", {}, {})});
        QMainWindow window;
        model.render(*window.menuBar());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu* edit = findMenu(*window.menuBar(), "Edit");
        // popup() returns at once, unlike exec(), so the test can go on changing the model while
        // the menu is open.
        edit->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(edit));
        // Weak pointers read as null if rendering deletes an action, so replaced actions make the
        // comparisons below fail instead of leaving dangling pointers.
        QPointer<QAction> copy = findAction(edit, "Copy");
        QPointer<QAction> undo = findAction(edit, "Undo");
        edit->setActiveAction(copy);

        auto undoItem = [&](const QString& title) {
            // The title is captured by value because the parameter is gone when the item runs. The
            // running entry replaces itself in the model and renders, so its own QAction is
            // changed while it is being triggered.
            return MenuItem::button(title, {}, [&, title] {
                ++undos;
                model.replace(Placement::undoRedo, {MenuItem::button("Undo", {}, {})});
                model.render(*window.menuBar());
            });
        };
        model.replace(Placement::undoRedo, {undoItem("Undo Rename")});
        // Cut goes, Copy moves to the front and Paste is new, so Copy must be recognized by more
        // than its position.
        model.replace(Placement::pasteboard, {MenuItem::button("Copy", {}, {}), MenuItem::button("Paste", {}, {})});
        model.render(*window.menuBar());
        QCOMPARE(findMenu(*window.menuBar(), "Edit"), edit);
        QCOMPARE(titles(edit), (QStringList{"Undo Rename", "-", "Copy", "Paste"}));
        QVERIFY(edit->isVisible());
        // The highlighted entry is still the same action, although it now has another place in its
        // group.
        QCOMPARE(edit->activeAction(), copy.data());
        // The entry with the new title uses the action that "Undo" had, so a changed title does
        // not lead to a new action.
        QCOMPARE(findAction(edit, "Undo Rename"), undo.data());

        undo->trigger();
        QCOMPARE(undos, 1);
        QCOMPARE(titles(edit), (QStringList{"Undo", "-", "Copy", "Paste"}));
        QCOMPARE(findAction(edit, "Undo"), undo.data());
        undo->trigger();  // its action is the new one now
        // The new "Undo" item has an empty function, so the count stays at 1. A closure left over
        // from the earlier item would have made it 2.
        QCOMPARE(undos, 1);

        // A menu that empties goes; the others stay.
        QPointer<QMenu> file = findMenu(*window.menuBar(), "File");
        // Save was the only item in File, so this empties the whole menu.
        model.replace(Placement::saveItem, {});
        model.render(*window.menuBar());
        QVERIFY(findMenu(*window.menuBar(), "File") == nullptr);
        QCOMPARE(findMenu(*window.menuBar(), "Edit"), edit);
        // The menu leaves the bar at once, but its deletion may come later from the event loop, so
        // this check waits.
        QTRY_VERIFY(file.isNull());
        edit->hide();
    }

    void screenshotOfTheMenus() {
        auto model = MenuBarModel::standard("Halvane");
        // Gives the save group an item, so the picture shows the close item in its place above
        // Save.
        model.replace(Placement::saveItem, {MenuItem::button("Save", QKeySequence(Qt::CTRL | Qt::Key_S), {})});
        plinthset(model, CloseWindowAction([] {}), MenuHelp::action("Halvane", commandQuestion, [] {}));
        QMainWindow window;
        window.setWindowTitle("Halvane");
        window.resize(420, 220);
        model.render(*window.menuBar());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPointer<QMenu> file = findMenu(*window.menuBar(), "File");
        // Opens the menu where a click would, at the lower left corner of its title. That corner
        // is in menu bar coordinates and is mapped through the window, whose top left the bar
        // shares.
        file->popup(window.mapToGlobal(window.menuBar()->actionGeometry(file->menuAction()).bottomLeft()));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        const QString path = TestSupport::saveScreenshot(window, "Plinthwork-menus", {file});
        file->hide();
        QVERIFY(!path.isEmpty());
        // Reading the file back shows that it holds an image Qt can decode, not just that a path
        // was returned.
        QVERIFY(!QImage(path).isNull());
    }
};

int runMenuCommandsTests(int argc, char** argv) {
    MenuCommandsTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "MenuCommandsTests.moc"
