/*
 * Checks how the desktop bridge answers which folder is in front, what is selected there and which
 * window frame it has, and how it shows folders and items, starts renames and posts keys. Most
 * tests script the fake layers with a window list, the tabs of each window and the views reported
 * by the extension, call the bridge or FileManagerShow, then compare the answers and the log of
 * bus calls. The free functions that choose a window, folder or view are also tested on plain
 * values. The bridge and the test share the same fakes, so a change made to a fake between two
 * calls shows in the next answer. Callbacks are expected to run before the call returns, except
 * where a fake is told to defer them.
 */
#include "AppTestSupport.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/Desktop/DesktopFinderBridge.h"
#include "Marrowfen/Desktop/FinderBridge.h"
#include "Marrowfen/Desktop/FileManagerShow.h"
#include "Marrowfen/doubles/FakeFileManagerBus.h"
#include "Marrowfen/doubles/FakeFinderBridge.h"
#include "Marrowfen/doubles/FakeKeyPoster.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Platform/X11Desktop.h"
#include "Platform/FileSystem.h"

#include <QtTest>

using namespace Marrowfen;
using Platform::FileURL;

// The windowFrames table has a QList<WindowInfo> column, and Qt builds the metatype of the list
// from that of its element.
Q_DECLARE_METATYPE(WindowInfo)

namespace {

// A unique connection name, as a window list would give it. It differs from the well-known
// org.gnome.Nautilus, so the logged calls tell which of the two the code addressed.
const std::string busName = ":1.7";
const std::string window1 = "/org/gnome/Nautilus/window/1";
const std::string window2 = "/org/gnome/Nautilus/window/2";

// Process 42 on layer 0 with fixed bounds, so only the identity, the bus address and the focus
// vary between windows. Without a bus name and object path the window can still be recognised as a
// file manager's, but not matched to its tabs.
WindowInfo fileManagerWindow(std::string_view identifier, std::optional<std::string> bus = std::nullopt,
                             std::optional<std::string> path = std::nullopt, bool focused = false) {
    WindowInfo window{42, 0, WindowInfo::Bounds{0, 0, 800, 600}};
    window.applicationId = std::string(identifier);
    window.busName = std::move(bus);
    window.objectPath = std::move(path);
    window.focused = focused;
    return window;
}

// The bridge over fake layers, with GNOME Files' window 1 in front showing
// "/work" (and a second tab on "/other"), the extension having seen both.
struct Rig {
    Rig() {
        // The editor comes first in the list but has no focus, so a rig in its starting state also
        // proves that windows of other programs are passed over.
        fake.runningApps.windows = std::vector<WindowInfo>{
            fileManagerWindow("org.example.editor"),
            fileManagerWindow(gnomeFilesIdentifier, busName, window1, true),
        };
        // The tab on /other is listed before the one on /work on purpose: an answer of /work can
        // then only come from the views, and /other shows that the code fell back to the first
        // tab.
        fake.fileManagers.locations = FileManagerBus::WindowLocations{
            {window1, {"file:///other", "file:///work"}},
            {window2, {"file:///elsewhere"}},
        };
        // Views run from the latest to the earliest, so /work counts as the tab in use. The %20
        // checks that URIs are decoded on the way to a FileURL.
        fake.fileManagers.views = std::vector<FileManagerBus::View>{
            {"file:///work", {"file:///work/a%20b.txt", "file:///work/c"}},
            {"file:///other", {"file:///other/x"}},
        };
    }
    // Must stay declared before the bridge, which is built from its layers: members are
    // initialised in the order they are declared. The constructor body fills the fake only after
    // the bridge exists, which works because the bridge asks its layers at each call.
    FakeLayers fake;
    DesktopFinderBridge bridge{fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster, {}};
    QObject context;

    // The outer optional tells whether the callback ran, the inner one is the answer itself, which
    // may be no folder. If the callback has not run by the time the call returns, value() throws,
    // so a missing answer cannot pass for an empty one.
    std::optional<FileURL> front() {
        std::optional<std::optional<FileURL>> answer;
        bridge.frontFinderFolder(&context, [&](auto url) { answer = url; });
        return answer.value();
    }
    // Works as front() does: an empty vector means that the bridge answered with nothing selected,
    // while no answer at all throws. The callback captures a local by reference, so it must not
    // run after this returns.
    std::vector<FileURL> selection() {
        std::optional<std::vector<FileURL>> answer;
        bridge.finderSelection(&context, [&](auto urls) { answer = urls; });
        return answer.value();
    }
};

}  // namespace

// One instance serves all the tests, so each builds its own fakes and keeps no state in the class.
// A slot ending in _data fills the table of rows for the slot of the same name and is not run as a
// test itself.
class FinderBridgeTests : public QObject {
    Q_OBJECT

private slots:
    // Each row sets seven facts about the desktop and lists the expected abilities as letters. The
    // letters must stand in the order w, f, s, h, r, a, because the test builds its string in that
    // order and compares the two as text.
    void availabilityFollowsTheDesktop_data() {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<bool>("bus");
        QTest::addColumn<bool>("keys");
        QTest::addColumn<bool>("gnomeFiles");
        QTest::addColumn<bool>("extension");
        QTest::addColumn<bool>("dolphin");
        // f front folder, s selection, h show, r rename, a rename by the file
        // manager's action, w windows
        QTest::addColumn<QString>("answers");
        QTest::newRow("X11, GNOME Files with the extension")
            << false << true << true << true << true << true << false << "wfshr";
        // Without the extension only the selection is lost on X11: the front folder can still be
        // taken from the tabs GNOME Files reports.
        QTest::newRow("without the extension") << false << true << true << true << true << false << false << "wfhr";
        QTest::newRow("Dolphin only") << false << true << true << true << false << false << true << "whr";
        // With no window list there is no front window to ask about, so the folder and the
        // selection go even though the extension is there. Showing a folder needs only the bus.
        QTest::newRow("X11 without a window manager")
            << false << false << true << false << true << true << false << "h";
        // The window list and the rename key do not pass through the bus, so they remain when it
        // is missing.
        QTest::newRow("no session bus") << false << true << false << true << true << true << false << "wr";
        QTest::newRow("no file manager") << false << true << true << true << false << false << false << "w";
        // Here the extension's views stand in for the window list, which gives back the front
        // folder and the selection. Renaming works through the extension's action, hence both r
        // and a, though no keys can be posted.
        QTest::newRow("Wayland, GNOME Files with the extension")
            << true << false << true << false << true << true << false << "fshra";
        QTest::newRow("Wayland without the extension")
            << true << false << true << false << true << false << true << "h";
        QTest::newRow("Wayland, Dolphin only") << true << false << true << false << false << false << true << "h";
        QTest::newRow("Wayland, no session bus") << true << false << false << false << true << true << false << "";
    }
    void availabilityFollowsTheDesktop() {
        QFETCH(bool, wayland);
        QFETCH(bool, windows);
        QFETCH(bool, bus);
        QFETCH(bool, keys);
        QFETCH(bool, gnomeFiles);
        QFETCH(bool, extension);
        QFETCH(bool, dolphin);
        QFETCH(QString, answers);
        const SessionKind session = wayland ? SessionKind::wayland : SessionKind::x11;
        const BridgeAvailability a = bridgeAvailability(session, windows, bus, keys, {gnomeFiles, extension, dolphin});
        // Comparing one string instead of six flags makes a failing row print all the abilities it
        // got beside those it should have.
        QString got;
        if (a.windows) got += 'w';
        if (a.frontFolder) got += 'f';
        if (a.selection) got += 's';
        if (a.showFolder) got += 'h';
        if (a.startRename) got += 'r';
        if (a.renameAction) got += 'a';
        QCOMPARE(got, answers);

        // The bridge reads the same facts from its layers.
        FakeLayers fake;
        fake.runningApps.available = windows;
        fake.fileManagers.available = bus;
        fake.keyPoster.available = keys;
        // The installed file managers are passed as a function, not as a layer, and it returns the
        // row's three facts. The session is given outright so that the result does not hang on the
        // desktop the tests run on.
        DesktopFinderBridge bridge(
            fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster,
            [=] {
                return FileManagerInstallation{gnomeFiles, extension, dolphin};
            },
            session);
        // Compares the whole struct, so the bridge has to hand each fact to bridgeAvailability in
        // its right place: swapping two of them would show in the rows where they differ.
        QVERIFY(bridge.availability() == a);
    }

    void frontWindowIsTheFocusedFileManagerElseTheFrontmostOne() {
        const WindowInfo editor = fileManagerWindow("org.example.editor", std::nullopt, std::nullopt, true);
        const WindowInfo files1 = fileManagerWindow(gnomeFilesIdentifier, busName, window1);
        const WindowInfo files2 = fileManagerWindow(gnomeFilesIdentifier, busName, window2, true);
        const WindowInfo dolphin = fileManagerWindow(dolphinIdentifier);
        // The focused GNOME Files window wins though it is last in the list. The editor has focus
        // too, but it is no file manager and does not count.
        QCOMPARE(frontFileManagerWindow({editor, files1, files2})->objectPath, std::optional(window2));
        // With no file manager focused the order of the list decides, front first: window 1 stands
        // before Dolphin here, and the next check swaps the two to get Dolphin.
        QCOMPARE(frontFileManagerWindow({editor, files1, dolphin})->objectPath, std::optional(window1));
        QCOMPARE(frontFileManagerWindow({editor, dolphin, files1})->applicationId,
                 std::optional(std::string(dolphinIdentifier)));
        QVERIFY(!frontFileManagerWindow({editor}));
        QVERIFY(!frontFileManagerWindow({}));
    }

    void windowFolderAndSelection() {
        // Window 1 has two tabs, window 2 has one, and the third is listed with no tabs at all,
        // which must give no folder instead of a read past the end of an empty list.
        const FileManagerBus::WindowLocations locations{
            {window1, {"file:///a", "file:///b"}}, {window2, {"file:///c"}}, {"/empty", {}}};
        // The latest view, /c, belongs to window 2. For window 1 it has to be skipped, and /b is
        // the first view that matches one of its tabs, ahead of /a, which is its first tab but was
        // seen earlier.
        const std::vector<FileManagerBus::View> views{
            {"file:///c", {"file:///c/1"}}, {"file:///b", {"file:///b/1", "file:///b/2"}}, {"file:///a", {}}};
        // The tab seen last among the window's own.
        QCOMPARE(windowFolder(locations, window1, views), std::optional<std::string>("file:///b"));
        // A view of one window must not leak into another: the same views give /c here and /b for
        // window 1.
        QCOMPARE(windowFolder(locations, window2, views), std::optional<std::string>("file:///c"));
        // No view seen: the first tab.
        QCOMPARE(windowFolder(locations, window1, {}), std::optional<std::string>("file:///a"));
        QVERIFY(!windowFolder(locations, "/unknown", views));
        QVERIFY(!windowFolder(locations, "/empty", views));
        QCOMPARE(selectionIn(views, "file:///b"), (std::vector<std::string>{"file:///b/1", "file:///b/2"}));
        // A folder seen with nothing selected and a folder not seen at all give the same empty
        // list, so a caller cannot tell them apart from this result.
        QVERIFY(selectionIn(views, "file:///a").empty());
        QVERIFY(selectionIn(views, "file:///none").empty());
        // Names as bytes; what is not a local file is left out.
        QCOMPARE(localFiles({"file:///w/caf%E9%20x", "trash:///y", "recent:///", "file:///z/"}),
                 (std::vector<FileURL>{FileURL("/w/caf\xE9 x"), FileURL("/z/")}));
    }

    // The front folder and the selection through the window's bus name and
    // object path.
    void frontFolderAndSelectionOfTheFrontWindow() {
        // Window 1 is focused and its tabs are /other and /work. The latest view is /work, so that
        // is the folder, and its two selected items are the selection.
        Rig rig;
        QCOMPARE(rig.front(), std::optional<FileURL>(FileURL("/work")));
        QCOMPARE(rig.selection(), (std::vector<FileURL>{FileURL("/work/a b.txt"), FileURL("/work/c")}));
        // The two questions are each answered from fresh data, so the pair of bus requests appears
        // twice. Both go to :1.7, the name taken from the front window, not to the well-known
        // name.
        QCOMPARE(rig.fake.fileManagers.asked,
                 (std::vector<std::string>{"windowLocations :1.7", "extensionViews :1.7", "windowLocations :1.7",
                                           "extensionViews :1.7"}));
    }

    // Each number picks one change to a rig that would otherwise answer fully, so a row fails for
    // that one reason. Only row 4 still leaves a folder to report.
    void noAnswerWhereTheFileManagerCannotTell_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("Dolphin in front") << 0;
        QTest::newRow("no file-manager window") << 1;
        QTest::newRow("no window list") << 2;
        QTest::newRow("locations not answered") << 3;
        QTest::newRow("extension not answering: folder only") << 4;
        QTest::newRow("a folder that is no local file") << 5;
    }
    void noAnswerWhereTheFileManagerCannotTell() {
        QFETCH(int, change);
        Rig rig;
        bool folderOnly = false;
        switch (change) {
        case 0:
            // Dolphin is added behind the others but focused, and the entry at index 1, the rig's
            // GNOME Files window, loses its focus. Otherwise two file managers would claim it and
            // the earlier one could still be taken.
            rig.fake.runningApps.windows->push_back(fileManagerWindow(dolphinClassIdentifier, {}, {}, true));
            rig.fake.runningApps.windows->at(1).focused = false;
            break;
        case 1:
            // Removes the GNOME Files window, the last entry, and leaves the editor alone in the
            // list.
            rig.fake.runningApps.windows->pop_back();
            break;
        case 2:
            rig.fake.runningApps.windows.reset();
            break;
        case 3:
            // The views are still there, yet they give no answer: without the tabs nothing ties a
            // view to the window in front.
            rig.fake.fileManagers.locations.reset();
            break;
        case 4:
            rig.fake.fileManagers.views.reset();
            folderOnly = true;
            break;
        case 5:
            rig.fake.fileManagers.locations = FileManagerBus::WindowLocations{{window1, {"trash:///"}}};
            break;
        }
        // Without the views the first tab stands for the window.
        QCOMPARE(rig.front(), folderOnly ? std::optional<FileURL>(FileURL("/other")) : std::nullopt);
        // Empty in all six cases, also where the folder is still known: with the views gone there
        // is no source for a selection, and the first tab must not be given one.
        QVERIFY(rig.selection().empty());
    }

    // On Wayland the front window is the view the user worked in last among
    // those GNOME Files still shows, asked of GNOME Files by its bus name.
    void waylandFrontViewIsTheLatestViewStillShown() {
        // Both windows still show their folders, while the view on /closed below has no tab left.
        // That view is the latest, so it has to be passed over for /c, the next one.
        const FileManagerBus::WindowLocations locations{{window1, {"file:///a", "file:///b"}},
                                                        {window2, {"file:///c"}}};
        const std::vector<FileManagerBus::View> views{
            {"file:///closed", {"file:///closed/1"}}, {"file:///c", {"file:///c/1", "file:///c/2"}}, {"file:///a", {}}};
        QCOMPARE(latestShownView(locations, views), std::optional(views[1]));
        // A view alone is no proof that its folder is still open. If no tab shows it, or no tabs
        // are known at all, there is no front view.
        QVERIFY(!latestShownView(locations, {views[0]}));
        QVERIFY(!latestShownView({}, views));

        FakeLayers fake;
        // Without a window list the bridge has to take the path through the views. Leaving windows
        // in the fake could let the test pass by the X11 path.
        fake.runningApps.available = false;
        fake.runningApps.windows.reset();
        fake.fileManagers.locations = locations;
        fake.fileManagers.views = views;
        DesktopFinderBridge bridge(fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster, {},
                                   SessionKind::wayland);
        QObject context;
        std::optional<std::optional<FileURL>> front;
        bridge.frontFinderFolder(&context, [&](auto url) { front = url; });
        using Answer = std::optional<std::optional<FileURL>>;
        QCOMPARE(front, Answer(FileURL("/c")));
        std::optional<std::vector<FileURL>> selection;
        bridge.finderSelection(&context, [&](auto urls) { selection = urls; });
        QCOMPARE(selection, std::optional(std::vector<FileURL>{FileURL("/c/1"), FileURL("/c/2")}));
        // No window list means no unique bus name either, so the request goes to the well-known
        // name of GNOME Files.
        QCOMPARE(fake.fileManagers.asked.front(), std::string("windowLocations org.gnome.Nautilus"));

        // No view shown, no views, GNOME Files not answering: no answer.
        for (int change = 0; change < 3; ++change) {
            // The changes add up over the loop: the first leaves only the closed view, the second
            // takes the views away, and the third takes the locations away as well, with the views
            // still gone.
            if (change == 0) fake.fileManagers.views = std::vector<FileManagerBus::View>{views[0]};
            if (change == 1) fake.fileManagers.views.reset();
            if (change == 2) fake.fileManagers.locations.reset();
            // Cleared before each round, so that an answer left from the round before cannot stand
            // in for a callback that did not run.
            front.reset();
            selection.reset();
            bridge.frontFinderFolder(&context, [&](auto url) { front = url; });
            bridge.finderSelection(&context, [&](auto urls) { selection = urls; });
            // An outer optional holding an empty inner one: the callback ran and reported no
            // folder. Comparing with a plain nullopt would instead accept a bridge that never
            // answered.
            QCOMPARE(front, Answer(std::optional<FileURL>()));
            QCOMPARE(selection, std::optional(std::vector<FileURL>{}));
        }
    }

    // The file manager's own rename goes through our extension on Wayland
    // only; on X11 the rename key stays the way.
    void startRenamingAsksTheExtensionOnWaylandOnly() {
        FakeLayers fake;
        QObject context;
        for (const SessionKind session : {SessionKind::wayland, SessionKind::x11}) {
            DesktopFinderBridge bridge(fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster, {}, session);
            // The fakes serve both rounds, so the log is emptied; otherwise the request from the
            // Wayland round would be counted against X11.
            fake.fileManagers.asked.clear();
            std::optional<bool> started;
            bridge.startRenaming(FileURL("/w/new file.txt"), &context, [&](bool ok) { started = ok; });
            // On X11 the callback still runs, with false, and nothing is sent on the bus. The
            // caller can take that as the sign to use the key instead.
            QCOMPARE(started, std::optional(session == SessionKind::wayland));
            QCOMPARE(fake.fileManagers.asked,
                     session == SessionKind::wayland
                         ? std::vector<std::string>{"startRename org.gnome.Nautilus file:///w/new%20file.txt"}
                         : std::vector<std::string>{});
        }
    }

    void anAnswerForAContextGoneIsDropped() {
        // The rig has a folder and a selection ready, so the silence below comes from the missing
        // context and not from a lack of answers.
        Rig rig;
        bool called = false;
        rig.bridge.frontFinderFolder(nullptr, [&](auto) { called = true; });
        rig.bridge.finderSelection(nullptr, [&](auto) { called = true; });
        rig.bridge.showInFinder(FileURL("/"), FolderLook::folder, nullptr, [&](bool) { called = true; });
        QVERIFY(!called);
    }

    // The bridge goes by the caller's look at the path (made off the UI
    // thread), and asks the file manager only for a folder.
    void showFolderAsksTheFileManagerForAFolderFound() {
        TestSupport::TempDir dir;
        Rig rig;
        // The space in the name makes the expected URI differ from the plain path, so a path sent
        // without escaping would not match.
        const FileURL folder = dir.folder("a folder");
        const std::string uri = folder.urlString();
        std::vector<bool> answers;
        // The front GNOME Files window goes there: no new window.
        rig.bridge.showInFinder(folder, FolderLook::folder, &rig.context, [&](bool ok) { answers.push_back(ok); });
        QCOMPARE(rig.fake.fileManagers.calls, (std::vector<std::string>{"openLocation :1.7 " + window1 + " " + uri}));
        // The fake moves the window's tab when it accepts openLocation. Tests that call it more
        // than once have to set the locations again if they rely on where the window was.
        QCOMPARE((*rig.fake.fileManagers.locations)[window1], (std::vector<std::string>{uri}));
        QVERIFY(rig.fake.fileManagers.shown.empty());
        // A window that does not take it: ShowFolders, which fails too.
        rig.fake.fileManagers.showSucceeds = false;
        rig.bridge.showInFinder(folder, FolderLook::folder, &rig.context, [&](bool ok) { answers.push_back(ok); });
        // This path does not exist, and the next one is a plain file. Both are passed as notFolder
        // and must answer false without a request to the file manager.
        rig.bridge.showInFinder(dir / "missing", FolderLook::notFolder, &rig.context,
                                [&](bool ok) { answers.push_back(ok); });
        rig.bridge.showInFinder(dir.file("plain"), FolderLook::notFolder, &rig.context,
                                [&](bool ok) { answers.push_back(ok); });
        // The answers come in call order: the window took the first, both ways failed for the
        // second, and the last two were turned down by their look.
        QCOMPARE(answers, (std::vector<bool>{true, false, false, false}));
        // A single entry for four calls: the first was served by the open window, the second
        // reached ShowFolders, and the two that are no folders were not sent.
        QCOMPARE(rig.fake.fileManagers.shown, (std::vector<std::vector<std::string>>{{uri}}));
        // Without a GNOME Files window (Wayland, Dolphin alone): ShowFolders.
        rig.fake.fileManagers.showSucceeds = true;
        rig.fake.runningApps.windows = std::nullopt;
        rig.bridge.showInFinder(folder, FolderLook::folder, &rig.context, [&](bool ok) { answers.push_back(ok); });
        QCOMPARE(answers.back(), true);
        QCOMPARE(rig.fake.fileManagers.shown, (std::vector<std::vector<std::string>>{{uri}, {uri}}));
        // Still the two openLocation attempts from before. With no window known the last call went
        // straight to ShowFolders and did not try a window first.
        QCOMPARE(rig.fake.fileManagers.calls.size(), std::size_t(2));
    }

    // Items are shown selected in the window the user has: for a command
    // from Dolphin in the Dolphin that shows their folder, else in GNOME
    // Files' window showing it, else in its front window sent there first.
    void itemsShowInTheWindowTheUserHas() {
        Rig rig;
        FileManagerShow show(rig.fake.runningApps, rig.fake.fileManagers);
        auto& bus = rig.fake.fileManagers;
        // Two items in one folder: Dolphin is sent both, GNOME Files only the last. The space in
        // the first checks the escaping.
        const std::vector<FileURL> items = {FileURL("/work/new file.txt"), FileURL("/work/b")};
        const std::string uris = "file:///work/new%20file.txt file:///work/b";
        std::vector<bool> answers;
        // Clears the log first and returns a copy, so each check sees the calls of its own run
        // only. The answers are not cleared; they gather up to the count compared at the end.
        auto run = [&](MarrowfenKit::CommandOrigin origin) {
            bus.calls.clear();
            show.showItems(items, origin, &rig.context, [&](bool ok) { answers.push_back(ok); });
            return bus.calls;
        };
        using MarrowfenKit::CommandOrigin;

        // From Dolphin: the instance whose views show /work, else the first.
        bus.dolphins = {"org.kde.dolphin-10", "org.kde.dolphin-20"};
        // The second instance is the one showing the folder, so picking the first in the list
        // would be noticed.
        bus.dolphinsShowing = {"org.kde.dolphin-20"};
        QCOMPARE(run(CommandOrigin::dolphin),
                 (std::vector<std::string>{"dolphinShowItems org.kde.dolphin-20 " + uris}));
        bus.dolphinsShowing.clear();
        QCOMPARE(run(CommandOrigin::dolphin),
                 (std::vector<std::string>{"dolphinShowItems org.kde.dolphin-10 " + uris}));

        // Not from Dolphin: GNOME Files' window 1 shows /other: it goes to
        // /work, then GNOME Files selects the last item there (the one it
        // would pick of several; several in one call upset GNOME Files 43).
        const std::string last = "file:///work/b";
        // Neither window shows /work, so the front one is used. The order matters: it must be sent
        // to the folder before the item in it can be selected.
        bus.locations = FileManagerBus::WindowLocations{{window1, {"file:///other"}}, {window2, {"file:///x"}}};
        QCOMPARE(
            run(CommandOrigin::unknown),
            (std::vector<std::string>{"openLocation :1.7 " + window1 + " file:///work", "showItems :1.7 " + last}));
        // A window that shows /work already is the one.
        bus.locations = FileManagerBus::WindowLocations{{window1, {"file:///other"}}, {window2, {"file:///work"}}};
        // Window 2 shows the folder although window 1 is in front, so no window is moved and only
        // the selection is sent.
        QCOMPARE(run(CommandOrigin::unknown), (std::vector<std::string>{"showItems :1.7 " + last}));
        // Dolphin gone: as for any command.
        bus.dolphins.clear();
        // The origin is a preference, not a demand: with no Dolphin on the bus, the command takes
        // the same way as one of unknown origin.
        QCOMPARE(run(CommandOrigin::dolphin), (std::vector<std::string>{"showItems :1.7 " + last}));
        // No GNOME Files window known: whoever owns FileManager1.
        rig.fake.runningApps.windows = std::nullopt;
        // The dash in the log stands where the bus name would be: the call is addressed to no
        // particular window's owner.
        QCOMPARE(run(CommandOrigin::unknown), (std::vector<std::string>{"showItems - " + last}));
        // Six runs, six answers, all true: each way of showing items reports its result exactly
        // once.
        QCOMPARE(answers, std::vector<bool>(6, true));
    }

    // Where no window list tells (Wayland), the window the user worked in:
    // the one showing the latest view, else the most recently focused.
    void workedInWindowFollowsTheLatestViewThenTheFocus_data() {
        // The windows are listed with the most recently focused first and the views with the
        // latest first. An empty expected text means that no window is chosen.
        QTest::addColumn<QStringList>("byFocus");
        QTest::addColumn<QStringList>("viewFolders");
        QTest::addColumn<QString>("expected");
        const QString w1 = QString::fromStdString(window1), w2 = QString::fromStdString(window2);
        // window 1 shows /a and /b (tabs), window 2 shows /c.
        QTest::newRow("latest view's window, though focused earlier")
            << QStringList{w2, w1} << QStringList{"file:///b", "file:///c"} << w1;
        QTest::newRow("a view no window shows is passed over")
            << QStringList{w1, w2} << QStringList{"file:///gone", "file:///c"} << w2;
        QTest::newRow("no view: the most recently focused") << QStringList{w2, w1} << QStringList{} << w2;
        QTest::newRow("a window GNOME Files does not list is no choice")
            << QStringList{"/org/gnome/Nautilus/window/9", w1} << QStringList{"file:///gone"} << w1;
        // The latest view is on /c, which window 2 shows, but window 2 is not among the windows
        // given by focus. A window has to be known to both lists to be chosen.
        QTest::newRow("no listed window")
            << QStringList{"/org/gnome/Nautilus/window/9"} << QStringList{"file:///c"} << QString();
        QTest::newRow("no window") << QStringList{} << QStringList{"file:///c"} << QString();
    }
    void workedInWindowFollowsTheLatestViewThenTheFocus() {
        QFETCH(QStringList, byFocus);
        QFETCH(QStringList, viewFolders);
        QFETCH(QString, expected);
        const FileManagerBus::WindowLocations locations{{window1, {"file:///a", "file:///b"}},
                                                        {window2, {"file:///c"}}};
        std::vector<std::string> windows;
        for (const QString& window : byFocus) windows.push_back(window.toStdString());
        std::vector<FileManagerBus::View> views;
        // The selections stay empty because only the folder of a view takes part in the choice.
        for (const QString& folder : viewFolders) views.push_back({folder.toStdString(), {}});
        const auto window = workedInWindow(windows, locations, views);
        // No window becomes an empty text to match the table. An object path is not empty, so the
        // two cannot be mixed up.
        QCOMPARE(window.value_or(""), expected.toStdString());
        // Two windows on the latest view's folder: the more recently focused.
        const FileManagerBus::WindowLocations both{{window1, {"file:///a"}}, {window2, {"file:///a"}}};
        // Both windows show /a, so the view alone cannot decide and the focus order does. Window 2
        // is named first there but comes second in the locations, which rules out a choice by
        // their order.
        QCOMPARE(workedInWindow({window2, window1}, both, {{"file:///a", {}}}), std::optional(window2));
    }

    // Without a window list GNOME Files' window the user worked in goes to
    // the folder (no new window); GNOME Files without our extension, or
    // with no window open, gets ShowFolders / ShowItems as before.
    void waylandShowsInTheWindowWorkedIn() {
        FakeLayers fake;
        fake.runningApps.windows = std::nullopt;
        auto& bus = fake.fileManagers;
        bus.locations = FileManagerBus::WindowLocations{{window1, {"file:///work"}}, {window2, {"file:///x"}}};
        bus.views = std::vector<FileManagerBus::View>{{"file:///work", {"file:///work/a"}}};
        // Window 2 was focused last, yet window 1 shows the folder of the latest view. The calls
        // below must therefore go to window 1.
        bus.windowsByFocus = std::vector<std::string>{window2, window1};
        FileManagerShow show(fake.runningApps, bus);
        QObject context;
        std::vector<bool> answers;
        // Clears both logs, since ShowFolders is recorded in shown and not in calls. The asked log
        // is left alone, so its first entry is still the very first request.
        auto run = [&](auto&& call) {
            bus.calls.clear();
            bus.shown.clear();
            call();
            return bus.calls;
        };
        auto folder = [&] {
            show.showFolder(FileURL("/else/"), MarrowfenKit::CommandOrigin::unknown, &context,
                            [&](bool ok) { answers.push_back(ok); });
        };
        auto items = [&] {
            show.showItems({FileURL("/else/n 1.txt")}, MarrowfenKit::CommandOrigin::unknown, &context,
                           [&](bool ok) { answers.push_back(ok); });
        };
        const std::string nautilus = "org.gnome.Nautilus ";
        // The trailing slash of /else/ is dropped in the URI that is sent, as in the locations
        // GNOME Files reports.
        QCOMPARE(run(folder), (std::vector<std::string>{"openLocation " + nautilus + window1 + " file:///else"}));
        QVERIFY(bus.shown.empty());
        // The run before moved window 1 to /else. Putting it back makes the items go through both
        // steps again, first the folder and then the selection.
        bus.locations = FileManagerBus::WindowLocations{{window1, {"file:///work"}}, {window2, {"file:///x"}}};
        QCOMPARE(run(items), (std::vector<std::string>{"openLocation " + nautilus + window1 + " file:///else",
                                                       "showItems " + nautilus + "file:///else/n%201.txt"}));
        QCOMPARE(bus.asked.front(), std::string("extensionWindows org.gnome.Nautilus"));

        // Two cases that look alike but differ: no answer, as without the extension, and an answer
        // listing no windows. Both must end in the general requests, even though the locations are
        // still known.
        for (const auto& order :
             {std::optional<std::vector<std::string>>{}, std::optional(std::vector<std::string>{})}) {
            bus.windowsByFocus = order;
            QCOMPARE(run(folder), std::vector<std::string>{});
            QCOMPARE(bus.shown, (std::vector<std::vector<std::string>>{{"file:///else"}}));
            QCOMPARE(run(items), (std::vector<std::string>{"showItems - file:///else/n%201.txt"}));
        }
        // Two runs with a window and two for each of the two orders make six, and each of them has
        // to succeed.
        QCOMPARE(answers, std::vector<bool>(6, true));
    }

    // A go from Dolphin's menus shows the folder in the Dolphin that shows
    // it (that view becomes the active one), else in the first; the
    // locations go as Dolphin writes them, or it would open a second tab.
    void dolphinShowsAFolderInTheViewThatShowsIt() {
        FakeLayers fake;
        auto& bus = fake.fileManagers;
        bus.dolphins = {"org.kde.dolphin-10", "org.kde.dolphin-20"};
        // As with items, the instance showing the folder is deliberately not the first, so that
        // the search can be told from the fallback.
        bus.dolphinsShowing = {"org.kde.dolphin-20"};
        FileManagerShow show(fake.runningApps, bus);
        QObject context;
        std::vector<bool> answers;
        // The name holds one character of each kind that matters: the space and # are escaped,
        // while the parentheses and the comma stay as they are. The slash at the end is dropped.
        const FileURL folder("/w/a (1),#/");
        const std::string dolphinForm = "file:///w/a%20(1),%23";
        QCOMPARE(dolphinURI(folder), dolphinForm);
        auto run = [&] {
            bus.calls.clear();
            show.showFolder(folder, MarrowfenKit::CommandOrigin::dolphin, &context,
                            [&](bool ok) { answers.push_back(ok); });
            return bus.calls;
        };
        QCOMPARE(run(), (std::vector<std::string>{"dolphinShowFolder org.kde.dolphin-20 " + dolphinForm}));
        // The question has to use Dolphin's form as well as the request. The search ends with the
        // instance that said yes.
        QCOMPARE(bus.asked.back(), "dolphinShowsFolder org.kde.dolphin-20 " + dolphinForm);
        bus.dolphinsShowing.clear();
        QCOMPARE(run(), (std::vector<std::string>{"dolphinShowFolder org.kde.dolphin-10 " + dolphinForm}));
        // Items from Dolphin go in the same form.
        bus.calls.clear();
        // The semicolon stays unescaped too, and the item is sent to the first instance because
        // none shows the folder any more.
        show.showItems({folder.appending("b;c.txt")}, MarrowfenKit::CommandOrigin::dolphin, &context,
                       [&](bool ok) { answers.push_back(ok); });
        QCOMPARE(bus.calls,
                 (std::vector<std::string>{"dolphinShowItems org.kde.dolphin-10 " + dolphinForm + "/b;c.txt"}));
        // Dolphin gone: GNOME Files' front window.
        bus.dolphins.clear();
        bus.locations = FileManagerBus::WindowLocations{{window1, {"file:///other"}}};
        fake.runningApps.windows = std::vector<WindowInfo>{fileManagerWindow(gnomeFilesIdentifier, busName, window1)};
        // The fallback changes the form along with the program: GNOME Files gets the URL in our
        // own escaping, without the trailing slash, and not the text made for Dolphin.
        QCOMPARE(run(),
                 (std::vector<std::string>{"openLocation :1.7 " + window1 + " " + folder.standardized().urlString()}));
        QCOMPARE(answers, std::vector<bool>(4, true));
    }

    // GNOME Files leaves delimiters unescaped where our URLs escape them: a
    // window showing the folder is found all the same.
    void locationsCompareAsPaths() {
        QVERIFY(sameLocation("file:///w/a%20(1)", "file:///w/a%20%281%29"));
        QVERIFY(sameLocation("file:///w/a/", "file:///w/a"));
        QVERIFY(!sameLocation("file:///w/a", "file:///w/b"));
        QVERIFY(sameLocation("trash:///", "trash:///"));
        QVERIFY(!sameLocation("trash:///a", "file:///a"));
        // The folder is found in the second tab and under the other escaping, so each tab is
        // looked at and none is compared as raw text.
        QVERIFY(showsFolder({{window1, {"file:///x", "file:///w/a%20(1)"}}}, FileURL("/w/a (1)").urlString()));
    }

    // Window lists measure y downwards from the top of the screen, while the frame wanted has its
    // origin at the bottom. So y is the screen height less the window's top and height: 1080 - 50
    // - 500 = 530 in the first row.
    void windowFrames_data() {
        QTest::addColumn<QList<WindowInfo>>("windows");
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        auto window = [](std::int64_t pid, std::int64_t layer, double x, double y, double w, double h) {
            return WindowInfo{pid, layer, WindowInfo::Bounds{x, y, w, h}};
        };
        // Wide enough and of the right process, so it fails only for the missing height. The
        // search must go on to the next window and not give up there.
        WindowInfo noHeight = window(42, 0, 0, 0, 900, 0);
        noHeight.bounds->height.reset();
        // A window whose layer is unknown is not taken for one on layer 0.
        WindowInfo noLayer = window(42, 0, 0, 0, 900, 100);
        noLayer.layer.reset();
        QTest::newRow("the example") << QList<WindowInfo>{window(42, 0, 100, 50, 800, 500)} << true << true << 100.0
                                     << 530.0 << 800.0 << 500.0;
        QTest::newRow("200 wide is skipped")
            << QList<WindowInfo>{window(42, 0, 0, 0, 200, 100)} << true << false << 0.0 << 0.0 << 0.0 << 0.0;
        // The width has to be above 200, not equal to it: 200 is skipped in the row before and 201
        // is taken here, with y = 1080 - 0 - 100 = 980.
        QTest::newRow("201 wide is taken")
            << QList<WindowInfo>{window(42, 0, 0, 0, 201, 100)} << true << true << 0.0 << 980.0 << 201.0 << 100.0;
        QTest::newRow("missing key: next one") << QList<WindowInfo>{noHeight, window(42, 0, 1, 2, 300, 400)} << true
                                               << true << 1.0 << 678.0 << 300.0 << 400.0;
        QTest::newRow("other process, other layer, no layer")
            << QList<WindowInfo>{window(7, 0, 0, 0, 900, 100), window(42, 3, 0, 0, 900, 100), noLayer} << true << false
            << 0.0 << 0.0 << 0.0 << 0.0;
        // With no screen the height counts as 0, so y turns negative: 0 - 20 - 40 = -60. The frame
        // is still returned.
        QTest::newRow("no screen: top 0")
            << QList<WindowInfo>{window(42, 0, 10, 20, 300, 40)} << false << true << 10.0 << -60.0 << 300.0 << 40.0;
        // Cut down to 32 bits this process id would be 42 and match. It has to be compared at its
        // full width.
        QTest::newRow("pid beyond 32 bits") << QList<WindowInfo>{window(42 + (std::int64_t(1) << 32), 0, 0, 0, 900, 9)}
                                            << true << false << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void windowFrames() {
        QFETCH(QList<WindowInfo>, windows);
        QFETCH(bool, hasScreen);
        QFETCH(bool, found);
        const auto frame = finderFrameFromWindowList(std::vector<WindowInfo>(windows.begin(), windows.end()), 42,
                                                     hasScreen ? std::optional<double>(1080) : std::nullopt);
        QCOMPARE(frame.has_value(), found);
        // Rows without a frame carry zeros only to fill their columns, so the comparison stops
        // before reading them. Reading the frame here would also mean using an empty optional.
        if (!found) return;
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, width);
        QFETCH(double, height);
        QCOMPARE(*frame, (WindowFrame{x, y, width, height}));
    }

    void frameNeedsARunningFileManagerAndAWindowList() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster, {});
        // The window list alone is not enough: until an app with process id 42 is running there is
        // no file manager whose windows could be looked up.
        fake.runningApps.windows = std::vector<WindowInfo>{WindowInfo{42, 0, WindowInfo::Bounds{100, 50, 800, 500}}};
        QVERIFY(!bridge.finderApp());
        QVERIFY(!bridge.finderWindowFrame());
        fake.runningApps.apps = {RunningApp{42, std::string(gnomeFilesIdentifier), "GNOME Files"}};
        QCOMPARE(bridge.finderWindowFrame(), std::optional<WindowFrame>(WindowFrame{100, 530, 800, 500}));
        // The app is still running, so this shows that the frame needs the list as well and is not
        // kept from the call before.
        fake.runningApps.windows.reset();
        QVERIFY(!bridge.finderWindowFrame());
    }

    // The file manager in front is the one asked; else the first running.
    void runningFileManagerPrefersTheOneInFront() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster, {});
        const RunningApp files{42, std::string(gnomeFilesIdentifier), "GNOME Files"};
        const RunningApp dolphin{43, std::string(dolphinIdentifier), "Dolphin"};
        // Dolphin is listed first, yet GNOME Files is chosen: with nothing in front, the order of
        // the running apps does not decide.
        fake.runningApps.apps = {dolphin, files};
        QCOMPARE(bridge.finderApp(), std::optional(files));
        fake.runningApps.front = dolphin;
        QCOMPARE(bridge.finderApp(), std::optional(dolphin));
    }

    void frontmostMeansExactlyAFileManagersIdentifier() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster, {});
        QVERIFY(!bridge.isFinderFrontmost());
        // An app may come without an identifier. Its name must not be used in its place, and the
        // missing value must not be read.
        fake.runningApps.front = RunningApp{1, std::nullopt, "Nameless"};
        QVERIFY(!bridge.isFinderFrontmost());
        // Differs from the real identifier by one capital letter, so a comparison that ignores
        // case would wrongly accept it.
        fake.runningApps.front = RunningApp{1, std::string("org.gnome.nautilus"), "Case"};
        QVERIFY(!bridge.isFinderFrontmost());
        for (std::string_view identifier : fileManagerIdentifiers) {
            fake.runningApps.front = RunningApp{1, std::string(identifier), "file manager"};
            QVERIFY(bridge.isFinderFrontmost());
        }
    }

    void rolesThatTakeText() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster, {});
        for (const char* role : {"AXTextField", "AXTextArea", "AXComboBox"}) {
            fake.focus.role = role;
            QVERIFY2(bridge.isFinderEditingText(42), role);
        }
        // Near misses of the accepted roles: another case, a trailing space, an empty text. The
        // role is compared whole, without trimming or folding.
        for (const char* role : {"AXList", "axtextfield", "AXTextField ", ""}) {
            fake.focus.role = role;
            QVERIFY2(!bridge.isFinderEditingText(42), role);
        }
        fake.focus.role.reset();  // no focused element
        QVERIFY(!bridge.isFinderEditingText(42));
        // The query is limited to 150 ms, so an app that does not respond cannot hold up the
        // caller for longer. The process id goes through unchanged.
        QCOMPARE(fake.focus.lastTimeout, std::chrono::milliseconds(150));
        QCOMPARE(fake.focus.asked.back(), pid_t(42));
    }

    void postKeySendsDownThenUpWithExactlyTheFlagsAndTheMarker() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.runningApps, fake.fileManagers, fake.focus, fake.keyPoster, {});
        QVERIFY(bridge.postKey(finderMoveItemHereKeystroke, 42));
        QVERIFY(bridge.postKey(startRenameKeystroke, 42));
        using Phase = SyntheticKeyEvent::Phase;
        // Each keystroke must give a down and an up event with the same key, flags and marker,
        // sent to the same process. The second one has no flags, so those of the first must not
        // carry over.
        const std::vector<FakeKeyPoster::Posted> expected{
            {{9, Phase::down, 0x180000, syntheticEventMarker}, 42},
            {{9, Phase::up, 0x180000, syntheticEventMarker}, 42},
            {{120, Phase::down, 0, syntheticEventMarker}, 42},
            {{120, Phase::up, 0, syntheticEventMarker}, 42},
        };
        QVERIFY(fake.keyPoster.posted == expected);

        // An event that cannot be made is skipped; the other still goes.
        fake.keyPoster.posted.clear();
        fake.keyPoster.failing = {Phase::down};
        // The result is false as soon as one of the two events fails, even though the other went
        // out. False therefore does not mean that nothing was posted.
        QVERIFY(!bridge.postKey(finderCopyKeystroke, 7));  // the key-down was not posted
        QCOMPARE(fake.keyPoster.posted.size(), std::size_t(1));
        QVERIFY(fake.keyPoster.posted[0].event == (SyntheticKeyEvent{8, Phase::up, 0x100000, syntheticEventMarker}));
    }

    void systemLayersWithoutADesktopAnswerNothing() {
        // The system layers are built on a null desktop, as when there is no display to connect
        // to. The calls below have to return empty or false without reaching through that pointer.
        SystemRunningApps apps(nullptr);
        SystemFocusInspector focus;
        SystemKeyPoster keys(nullptr, apps);
        FakeFileManagerBus bus;
        DesktopFinderBridge bridge(apps, bus, focus, keys, {});
        QVERIFY(!bridge.availability().windows);
        QVERIFY(!bridge.finderApp());
        QVERIFY(!bridge.isFinderFrontmost());
        QVERIFY(!bridge.finderWindowFrame());
        QVERIFY(!bridge.isFinderEditingText(1));
        QVERIFY(!bridge.postKey(finderCopyKeystroke, 1));  // nothing posted
    }

    // Tests the double itself, since other tests lean on it: the call is logged, but a deferred
    // answer waits until it is released.
    void fakeBridgeScriptsAnswersAndLogs() {
        FakeFinderBridge fake;
        QObject context;
        fake.selection = {FileURL("/a"), FileURL("/b")};
        fake.deferAnswers = true;
        std::vector<FileURL> got;
        fake.finderSelection(&context, [&](auto urls) { got = urls; });
        QVERIFY(got.empty());
        // The return value counts the answers let go. One request was waiting, and its callback
        // has run by the time this returns.
        QCOMPARE(fake.releaseAnswers(), 1);
        QCOMPARE(got, fake.selection);
        QCOMPARE(fake.calls, (std::vector<std::string>{"finderSelection"}));
    }
};

HALVANE_TEST_CLASS(FinderBridgeTests)
#include "FinderBridgeTests.moc"
