// The menus the extension builds: their items per menu kind, the New File,
// Copy as Path and Send To submenus, and the cap on Send To rows.

#include "SyncFixture.h"

#include <gtest/gtest.h>

using MarrowfenSync::FinderSync;
using MarrowfenSync::Menu;
using MarrowfenSync::MenuItem;
using MarrowfenSync::MenuKind;
using Lines = std::vector<std::string>;

namespace {

// One line per item: "title #tag @symbol", "(disabled)" for a disabled item,
// ">" for one with a submenu, "---" for a separator. An item without an
// action shows no tag.
std::string describe(const MenuItem& item) {
    // Returns before the other fields are looked at, so a separator reads the same whatever its
    // title or tag holds.
    if (item.isSeparator) return "---";
    // The parts are added in a fixed order, which the expected lines have to follow: title, tag,
    // symbol, disabled, submenu. "Cut" with tag 200 and symbol "scissors" gives "Cut #200
    // @scissors".
    std::string line = item.title;
    if (item.hasAction) line += " #" + std::to_string(item.tag);
    if (item.symbol) line += " @" + *item.symbol;
    if (!item.enabled) line += " (disabled)";
    if (item.submenu) line += " >";
    return line;
}

// Describes one level only. A submenu shows as ">" on its parent's line, and a test passes the
// submenu in again to see its rows.
Lines describe(const Menu& menu) {
    Lines lines;
    for (const auto& item : menu.items) lines.push_back(describe(item));
    return lines;
}

// Gives the bare titles, for tests where the choice and order of items matter but tags and symbols
// do not.
Lines titles(const Menu& menu) {
    Lines lines;
    for (const auto& item : menu.items) lines.push_back(item.title);
    return lines;
}

// Returns the first match as a reference into the menu, so the caller has to keep the menu in a
// variable rather than pass a temporary.
const MenuItem& itemTitled(const Menu& menu, const std::string& title) {
    for (const auto& item : menu.items) {
        if (item.title == title) return item;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so a value still has to be
    // returned. The static item gives the reference something that outlives the call.
    ADD_FAILURE() << "no item " << title;
    static MenuItem none;
    return none;
}

}  // namespace

TEST(FinderSyncMenu, TopLevelItemsPerMenuKind) {
    const Lines selectionMenu = {
        "New File",           "Send To",           "Cut",         "Paste Cut Items Here", "Copy as Path",
        "Open Terminal Here", "Unblock Download…", "Folder Size", "Batch Rename…"};
    const Lines containerMenu = {"New File",           "Paste Cut Items Here", "Copy as Path",
                                 "Open Terminal Here", "Size of This Folder",  "Go to Path…"};
    // Differs from the container menu by lacking "Go to Path…", and from the selection menu by
    // lacking the commands that act on chosen items.
    const Lines emptyItemsMenu = {"New File", "Paste Cut Items Here", "Copy as Path", "Open Terminal Here",
                                  "Size of This Folder"};
    struct Case {
        MenuKind kind;
        bool selected;
        Lines expected;
    };
    // Sidebar menus follow the items menus and the toolbar menu follows the container's. A
    // selection changes the first pair and makes no difference to the second.
    const Case cases[] = {
        {MenuKind::contextualMenuForItems, true, selectionMenu},
        {MenuKind::contextualMenuForSidebar, true, selectionMenu},
        {MenuKind::contextualMenuForItems, false, emptyItemsMenu},
        {MenuKind::contextualMenuForSidebar, false, emptyItemsMenu},
        // The selection commands belong to the items menus only.
        {MenuKind::contextualMenuForContainer, true, containerMenu},
        {MenuKind::contextualMenuForContainer, false, containerMenu},
        {MenuKind::toolbarItemMenu, true, containerMenu},
        {MenuKind::toolbarItemMenu, false, containerMenu},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case, so a selection made for one does not carry over to the
        // next.
        SyncTest::Sync sync;
        if (c.selected) sync.select({"/srv/a.txt"});
        auto menu = sync.finderSync->menu(c.kind);
        EXPECT_EQ(menu.title, "");
        EXPECT_EQ(titles(menu), c.expected) << MarrowfenSync::rawValue(c.kind) << " selected=" << c.selected;
    }

    // An empty list from the file manager is no selection either.
    SyncTest::Sync sync;
    // Sets a list that is present but empty, unlike the cases above that never set one; both have
    // to give the shorter menu.
    sync.controller.selection = std::vector<Platform::FileURL>{};
    EXPECT_EQ(titles(sync.finderSync->menu(MenuKind::contextualMenuForItems)), emptyItemsMenu);
}

TEST(FinderSyncMenu, TopLevelTagsAndSymbols) {
    SyncTest::Sync sync;
    sync.select({"/srv/a.txt"});
    // Items that open a submenu show no tag because they have no action of their own.
    EXPECT_EQ(describe(sync.finderSync->menu(MenuKind::contextualMenuForItems)),
              (Lines{"New File @doc.badge.plus >", "Send To @paperplane >", "Cut #200 @scissors",
                     "Paste Cut Items Here #201 @arrow.right.doc.on.clipboard", "Copy as Path @link >",
                     "Open Terminal Here #400 @apple.terminal", "Unblock Download… #401 @lock.open",
                     "Folder Size #402 @internaldrive", "Batch Rename… #403 @character.cursor.ibeam"}));
    // Tag 402 appears in both menus under different titles, "Folder Size" and "Size of This
    // Folder", so the tag alone does not tell which of them was shown.
    EXPECT_EQ(describe(sync.finderSync->menu(MenuKind::toolbarItemMenu)),
              (Lines{"New File @doc.badge.plus >", "Paste Cut Items Here #201 @arrow.right.doc.on.clipboard",
                     "Copy as Path @link >", "Open Terminal Here #400 @apple.terminal",
                     "Size of This Folder #402 @internaldrive", "Go to Path… #404 @arrow.right.circle"}));
    // Just the root folder is registered with the controller.
    EXPECT_EQ(sync.controller.directoryURLs, std::set<Platform::FileURL>{Platform::FileURL("/")});
}

TEST(FinderSyncMenu, NewFileSubmenuWithAndWithoutOfficeTemplates) {
    // Tags count up from 100 in row order and separators use none. The last row stands outside the
    // count with its fixed 199.
    const Lines withOffice = {
        "Folder #100 @folder",
        "---",
        "Text Document #101 @doc.plaintext",
        "Markdown #102 @text.document",
        "Rich Text #103 @doc.richtext",
        "---",
        "Word Document #104 @doc.text",
        "Excel Workbook #105 @tablecells",
        "PowerPoint Presentation #106 @rectangle.on.rectangle",
        "---",
        "CSV Table #107 @tablecells.badge.ellipsis",
        "Web Page (HTML) #108 @chevron.left.forwardslash.chevron.right",
        "Python Script #109 @terminal",
        "Shell Script #110 @apple.terminal",
        "---",
        "From My Templates… #199 @doc.on.doc",
    };
    // The three Office rows and their separator are gone and the later rows close up: "CSV Table"
    // moves from 107 to 104. A tag from 104 up therefore means something only together with the
    // set of templates in use.
    const Lines withoutOffice = {
        "Folder #100 @folder",
        "---",
        "Text Document #101 @doc.plaintext",
        "Markdown #102 @text.document",
        "Rich Text #103 @doc.richtext",
        "---",
        "CSV Table #104 @tablecells.badge.ellipsis",
        "Web Page (HTML) #105 @chevron.left.forwardslash.chevron.right",
        "Python Script #106 @terminal",
        "Shell Script #107 @apple.terminal",
        "---",
        "From My Templates… #199 @doc.on.doc",
    };
    for (bool office : {true, false}) {
        SyncTest::Sync sync(office);
        auto menu = sync.finderSync->menu(MenuKind::contextualMenuForContainer);
        const auto& newFile = itemTitled(menu, "New File");
        // The submenu is dereferenced below, so the test has to stop here if it is missing.
        ASSERT_TRUE(newFile.submenu);
        EXPECT_FALSE(newFile.hasAction);
        EXPECT_EQ(newFile.submenu->title, "New File");
        EXPECT_EQ(describe(*newFile.submenu), office ? withOffice : withoutOffice);
    }
}

TEST(FinderSyncMenu, CopyAsPathSubmenu) {
    SyncTest::Sync sync;
    auto menu = sync.finderSync->menu(MenuKind::contextualMenuForContainer);
    const auto& copyPath = itemTitled(menu, "Copy as Path");
    ASSERT_TRUE(copyPath.submenu);
    EXPECT_EQ(copyPath.submenu->title, "Copy as Path");
    EXPECT_EQ(describe(*copyPath.submenu), (Lines{"Path #300", "Path from ~ #301", "Path for Terminal (quoted) #302",
                                                  "File URL #303", "Name Only #304"}));
}

TEST(FinderSyncMenu, SendToSubmenuFromSettingsAndVolumes) {
    // These rows take 500 to 504 in every case below, so the first favourite or drive always
    // starts at 505.
    const Lines fixedRows = {
        "Compressed (zip) Folder #500 @doc.zipper",
        "Mail Recipient #501 @envelope",
        "---",
        "Desktop #502 @menubar.dock.rectangle",
        "Documents #503 @doc.text",
        "Downloads #504 @arrow.down.circle",
    };
    // No AirDrop here, and no key that turns a copy into a move.
    const std::string copies = "Copies files (disabled)";
    const std::string moves = "Moves files (disabled)";
    // Builds the expected submenu as fixed rows, the case's own rows, a separator and the footer.
    // A case passes the separators between its own rows itself, and with no extra rows a single
    // separator remains before the footer.
    auto with = [&](Lines more, const std::string& footer) {
        Lines lines = fixedRows;
        lines.insert(lines.end(), more.begin(), more.end());
        lines.push_back("---");
        lines.push_back(footer);
        return lines;
    };

    struct Case {
        std::string name;
        std::function<void(SyncTest::Sync&)> setUp;
        Lines expected;
    };
    const Case cases[] = {
        {"no settings file, no drives", [](SyncTest::Sync&) {}, with({}, copies)},
        {"favourites, a drive, moving by default",
         [](SyncTest::Sync& s) {
             // Two favourites end in "Projects", so each gets its parent folder in brackets to
             // tell them apart. The relative path is dropped without using up a tag, which is why
             // the drive follows at 507.
             MarrowfenKit::MarrowfenConfig config;
             config.sendToFavorites = {"/Users/me/Work/Projects", "/Users/me/Home/Projects", "relative/ignored"};
             config.sendToMoves = true;
             s.saveSettings(config);
             s.volumes = {SyncTest::drive("/Volumes/Stick", "Stick")};
         },
         with({"---", "Projects (Work) #505 @folder", "Projects (Home) #506 @folder", "---",
               "Stick #507 @externaldrive"},
              moves)},
        {"a drive without favourites",
         [](SyncTest::Sync& s) { s.volumes = {SyncTest::drive("/Volumes/Stick", "Stick")}; },
         with({"---", "Stick #505 @externaldrive"}, copies)},
        {"a settings file that does not decode",
         [](SyncTest::Sync& s) { s.writeSettingsText(R"({"sendToMoves": 1, "sendToFavorites": ["/Users/me/Work"]})"); },
         with({}, copies)},
        {"a settings file that cannot be read",
         [](SyncTest::Sync& s) {
             // Puts a directory where the settings file belongs, so that reading it fails. The
             // menu then has to fall back to the defaults, as it does with no file.
             Platform::FileSystem::createDirectories(MarrowfenKit::ConfigFile::standardURL(s.home.url()));
         },
         with({}, copies)},
    };
    for (const auto& c : cases) {
        SyncTest::Sync sync;
        c.setUp(sync);
        sync.select({"/srv/a.txt"});
        auto menu = sync.finderSync->menu(MenuKind::contextualMenuForItems);
        const auto& sendTo = itemTitled(menu, "Send To");
        ASSERT_TRUE(sendTo.submenu) << c.name;
        EXPECT_FALSE(sendTo.hasAction);
        EXPECT_EQ(sendTo.submenu->title, "Send To");
        EXPECT_EQ(describe(*sendTo.submenu), c.expected) << c.name;
        // Counts the rows with an action, leaving out separators and the disabled footer. Each
        // such row needs its own entry, since tags are looked up in that list.
        size_t rows = 0;
        for (const auto& item : sendTo.submenu->items) rows += item.hasAction ? 1 : 0;
        EXPECT_EQ(sync.finderSync->sendToEntries().size(), rows) << c.name;
    }
}

TEST(FinderSyncMenu, SendToKeepsAtMostFourHundredRows) {
    SyncTest::Sync sync;
    MarrowfenKit::MarrowfenConfig config;
    // With the 5 fixed rows this would make 449, well over the cap of 400.
    for (int i = 0; i < 444; ++i) config.sendToFavorites.push_back("/srv/favourite-" + std::to_string(i));
    sync.saveSettings(config);
    sync.select({"/srv/a.txt"});

    auto menu = sync.finderSync->menu(MenuKind::contextualMenuForItems);
    const auto& sendTo = itemTitled(menu, "Send To");
    ASSERT_TRUE(sendTo.submenu);
    std::vector<int> tags;
    for (const auto& item : sendTo.submenu->items) {
        if (item.hasAction) tags.push_back(item.tag);
    }
    ASSERT_EQ(tags.size(), 400u);
    EXPECT_EQ(tags.front(), 500);
    // 400 rows starting at 500 end at 899.
    EXPECT_EQ(tags.back(), 899);
    // The cap applies to the rows with an action; the footer is still added after them.
    EXPECT_EQ(sendTo.submenu->items.back().title, "Copies files");
    ASSERT_EQ(sync.finderSync->sendToEntries().size(), 400u);
    // The fixed rows take 5 of the 400 places and leave 395 for favourites, numbered 0 to 394.
    EXPECT_EQ(sync.finderSync->sendToEntries().back().title, "favourite-394");
    EXPECT_EQ(sync.finderSync->sendEntry(899)->title, "favourite-394");
    // The first tag past the last row gives no entry rather than reading beyond the list.
    EXPECT_FALSE(sync.finderSync->sendEntry(900));
}

TEST(FinderSyncMenu, SendToRowsStayUntilTheNextSendToSubmenu) {
    SyncTest::Sync sync;
    sync.select({"/srv/a.txt"});
    sync.volumes = {SyncTest::drive("/Volumes/Stick", "Stick")};
    // Called for its effect alone: building the items menu fills the rows that sendToEntries and
    // sendEntry read.
    sync.finderSync->menu(MenuKind::contextualMenuForItems);
    // Five fixed rows and the drive, which gets 505.
    ASSERT_EQ(sync.finderSync->sendToEntries().size(), 6u);

    // A menu without the selection commands leaves the rows alone.
    sync.volumes.clear();
    sync.finderSync->menu(MenuKind::contextualMenuForContainer);
    // The drive has already gone from the volumes, yet its row still answers, because the
    // container menu did not rebuild the list.
    EXPECT_EQ(sync.finderSync->sendEntry(505)->title, "Stick");

    sync.finderSync->menu(MenuKind::contextualMenuForItems);
    // Building the items menu again replaces the rows, leaving the five fixed ones with tags up to
    // 504.
    EXPECT_EQ(sync.finderSync->sendToEntries().size(), 5u);
    EXPECT_FALSE(sync.finderSync->sendEntry(505));
    // Only Send To tags index the rows, whatever a smaller tag would give.
    for (int tag : {499, 404, 100, 0, -1, -500, INT_MIN}) EXPECT_FALSE(sync.finderSync->sendEntry(tag)) << tag;

    // The templates are read once for the life of the extension.
    EXPECT_EQ(sync.templateReads, 1);
}
