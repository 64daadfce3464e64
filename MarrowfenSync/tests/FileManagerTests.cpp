// What the desktop's file managers are given: the menu in their form, the
// host's one-shot form, and whether the extension is in place.

#include "SyncFixture.h"

#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenSync/ExtensionPresence.h"
#include "MarrowfenSync/FileManagerMenu.h"
#include "MarrowfenSync/OneShot.h"
#include "MarrowfenSync/ServiceMenus.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sys/stat.h>

namespace cc = Platform::CommandChannel;
using MarrowfenSync::MenuKind;
using Platform::FileURL;

namespace {

// Walks depth first and appends to the caller's list, so symbols already in it stay and one used
// twice appears twice.
void collectSymbols(const MarrowfenSync::Menu& menu, std::vector<std::string>& symbols) {
    for (const auto& item : menu.items) {
        if (item.symbol) symbols.push_back(*item.symbol);
        if (item.submenu) collectSymbols(*item.submenu, symbols);
    }
}

}  // namespace

TEST(FileManagerMenu, EveryItemKeepsItsPlaceTagAndIcon) {
    SyncTest::Sync sync;
    sync.volumes = {SyncTest::drive("/Volumes/Stick", "Stick")};
    sync.select({"/srv/a"});
    auto menu = sync.finderSync->menu(MenuKind::contextualMenuForItems);
    auto shown = MarrowfenSync::fileManagerMenu(menu, "Halvane");

    // "Halvane" with the plain commands, then each submenu beside it.
    std::vector<std::string> labels;
    for (const auto& item : shown) labels.push_back(item.label);
    // The first entry gathers the commands that have no submenu. The others follow in the order of
    // their submenus in the menu, with the application's name in front of each title.
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Halvane", "Halvane: New File", "Halvane: Send To", "Halvane: Copy as Path"}));
    EXPECT_EQ(shown.front().name, "MarrowfenSync::Halvane");
    for (const auto& item : shown) EXPECT_FALSE(item.tag);
    // Every symbol the menus use has an icon in the table.
    std::vector<std::string> symbols = {"folder.badge.plus"};
    // The menu's own symbols are appended to the one listed by hand, so that one is looked up too,
    // whether or not this menu shows it.
    collectSymbols(menu, symbols);
    for (const auto& symbol : symbols) EXPECT_TRUE(MarrowfenSync::iconName(symbol)) << symbol;
    EXPECT_FALSE(MarrowfenSync::iconName("no.such.symbol"));

    // Separators are gone and nothing else: each keeps the other items in
    // order, command items carry their tags in their names, and every name
    // is unique.
    std::set<std::string> names;
    // Compares one list of the model's items with one group of the file manager's. The set of
    // names lies outside the lambda, so a name repeated in another group fails as well, not just
    // one repeated within a group.
    auto compare = [&](const std::vector<MarrowfenSync::MenuItem>& model, const MarrowfenSync::FileManagerItem& group) {
        EXPECT_TRUE(names.insert(group.name).second) << group.name;
        // Counts the entries matched so far. Separators do not advance it, so after the loop it
        // equals the group's size only if the group holds nothing extra.
        std::size_t next = 0;
        for (const auto& item : model) {
            if (item.isSeparator) continue;
            // A failed ASSERT leaves just this lambda, before the index below can run past the
            // end; the test itself goes on with the next group.
            ASSERT_LT(next, group.submenu.size());
            const auto& entry = group.submenu[next++];
            EXPECT_EQ(entry.label, item.title);
            EXPECT_EQ(entry.sensitive, item.enabled);
            EXPECT_TRUE(entry.submenu.empty()) << entry.label;
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
            if (item.hasAction) {
                EXPECT_EQ(entry.tag, item.tag);
                // The tag has to be readable from the name alone, and an item without an action
                // has to give none.
                EXPECT_EQ(MarrowfenSync::tagOfItemName(entry.name), item.tag);
            } else {
                EXPECT_FALSE(entry.tag);
                EXPECT_FALSE(MarrowfenSync::tagOfItemName(entry.name));
            }
        }
        EXPECT_EQ(next, group.submenu.size());
    };
    // Commands without a submenu are scattered through the menu, so they are collected in order
    // here and compared with the first group once the loop is done.
    std::vector<MarrowfenSync::MenuItem> commands;
    // Starts at 1 because shown[0] is the group of plain commands. Each submenu takes the next
    // place, and the count has to end at the size of the list.
    std::size_t group = 1;
    for (const auto& item : menu.items) {
        if (!item.submenu) {
            commands.push_back(item);
            continue;
        }
        ASSERT_LT(group, shown.size());
        compare(item.submenu->items, shown[group++]);
    }
    compare(commands, shown.front());
    EXPECT_EQ(group, shown.size());

    // Names that must give no tag: no digits, a negative number, a letter after the digits,
    // another prefix, and a number too large for a 32-bit int.
    for (const char* name : {"MarrowfenSync::run-", "MarrowfenSync::run--5", "MarrowfenSync::run-5x", "Other::run-5",
                             "MarrowfenSync::run-99999999999"}) {
        EXPECT_FALSE(MarrowfenSync::tagOfItemName(name)) << name;
    }
}

TEST(FileManagerMenu, ItemsAreTheSelectionAndTheirFolderTheTarget) {
    auto items = MarrowfenSync::itemsRequest({FileURL("/srv/x/a b"), FileURL("/srv/y/c")});
    ASSERT_TRUE(items);
    EXPECT_EQ(items->kind, MenuKind::contextualMenuForItems);
    // The two items lie in different folders; the parent of the first one, /srv/x, becomes the
    // target.
    EXPECT_EQ(items->target, FileURL("/srv/x"));
    EXPECT_EQ(items->selection.size(), 2u);
    // Without an item there is no parent folder to take as the target, so no request is made.
    EXPECT_FALSE(MarrowfenSync::itemsRequest({}));
    auto folder = MarrowfenSync::containerRequest(FileURL("/srv/x"));
    EXPECT_EQ(folder.kind, MenuKind::contextualMenuForContainer);
    EXPECT_EQ(folder.target, FileURL("/srv/x"));
    EXPECT_TRUE(folder.selection.empty());
}

TEST(OneShot, ArgumentsAreCheckedBeforeAnythingIsSent) {
    struct Case {
        std::vector<std::string> arguments;
        bool valid;
    };
    // The accepted form is the menu kind, a tag in digits, an optional "--from", an optional
    // "--option", then "--" and absolute paths. An items menu needs at least one path, and the
    // container cases take exactly one.
    const Case cases[] = {
        {{"contextualMenuForItems", "200", "--", "/srv/a", "/srv/b"}, true},
        {{"contextualMenuForContainer", "404", "--", "/srv"}, true},
        {{"contextualMenuForItems", "303", "--option", "fileURL", "--", "/srv/a"}, true},
        {{"contextualMenuForItems", "200", "--"}, false},                  // no items
        {{"contextualMenuForContainer", "404", "--", "/a", "/b"}, false},  // two folders
        {{"contextualMenuForItems", "200", "--", "relative"}, false},
        {{"contextualMenuForItems", "2x0", "--", "/a"}, false},
        {{"contextualMenuForItems", "", "--", "/a"}, false},
        {{"menuForNothing", "200", "--", "/a"}, false},
        {{"contextualMenuForItems", "200", "/a"}, false},  // no "--"
        {{"contextualMenuForItems", "200", "--option"}, false},
        {{"contextualMenuForItems", "303", "--from", "dolphin", "--option", "posix", "--", "/a"}, true},
        {{"contextualMenuForItems", "200", "--from", "nautilus", "--", "/a"}, false},
        {{"contextualMenuForItems", "200", "--from"}, false},
        {{"contextualMenuForItems", "303", "--option", "posix", "--from", "dolphin", "--", "/a"}, false},  // order
        {{}, false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto request = MarrowfenSync::OneShot::parse(c.arguments, error);
        EXPECT_EQ(request.has_value(), c.valid) << testing::PrintToString(c.arguments);
        // An error text has to come with each refusal and stay empty on success.
        EXPECT_EQ(error.empty(), c.valid);
    }
}

TEST(OneShot, SendsTheMenusCommandUnlessTheItemChanged) {
    SyncTest::Sync sync;
    // The callbacks hold sync by reference and read it when they are called, so a change to
    // sync.volumes between two runs reaches the next menu.
    auto environment = [&] {
        MarrowfenSync::FinderSyncEnvironment e;
        e.builtInTemplates = [] { return MarrowfenKit::TemplateCatalog::builtIn(std::nullopt); };
        e.home = [&] { return sync.home.url(); };
        e.settings = [&] {
            return MarrowfenKit::ConfigFile::load(MarrowfenKit::ConfigFile::standardURL(sync.home.url()));
        };
        e.volumes = [&] { return sync.volumes; };
        return e;
    };
    std::vector<std::string> sent;
    // Stands in for the channel to the application: it records the URL and reports delivery, so
    // "sent" shows whether a run got as far as sending.
    auto deliver = [&](const std::string& url, bool) {
        sent.push_back(url);
        return cc::SendResult::delivered;
    };
    // EXPECT only records a failed parse, and the request is dereferenced right after it, so the
    // arguments passed here have to be valid ones.
    auto run = [&](std::vector<std::string> arguments) {
        std::string error;
        auto request = MarrowfenSync::OneShot::parse(arguments, error);
        EXPECT_TRUE(request) << error;
        return MarrowfenSync::OneShot::run(*request, deliver, environment());
    };

    // Written while a drive was there: its row was 505.
    sync.volumes = {SyncTest::drive("/Volumes/Stick", "Stick")};
    // The fixed Send To rows take 500 to 504, so the only drive gets 505. The option names the
    // folder the tag stood for when the command was written.
    auto result = run({"contextualMenuForItems", "505", "--option", "folder:/Volumes/Stick", "--", "/srv/a"});
    EXPECT_EQ(result.outcome, MarrowfenSync::OneShot::Outcome::sent);
    // The target is the parent folder of the item, /srv, and the option is passed on unchanged.
    EXPECT_EQ(result.url, "marrowfen://run?action=sendTo&option=folder:/Volumes/Stick&target=/srv&item=/srv/a");

    // The drive is gone and another took its row: nothing is sent.
    sync.volumes = {SyncTest::drive("/Volumes/Other", "Other")};
    // Emptied so that the check below sees only what this run sends.
    sent.clear();
    result = run({"contextualMenuForItems", "505", "--option", "folder:/Volumes/Stick", "--", "/srv/a"});
    // Tag 505 still finds a row, but that row now leads to /Volumes/Other. Comparing it with the
    // option is what keeps the files from going to the wrong drive.
    EXPECT_EQ(result.outcome, MarrowfenSync::OneShot::Outcome::menuChanged);
    EXPECT_TRUE(sent.empty());

    // A tag that stands for nothing: past the Send To rows.
    result = run({"contextualMenuForItems", "520", "--", "/srv/a"});
    // With one drive the rows end at 505, so 520 finds none. That is a different outcome from a
    // row whose meaning has changed.
    EXPECT_EQ(result.outcome, MarrowfenSync::OneShot::Outcome::nothingToSend);
    EXPECT_TRUE(sent.empty());
}

TEST(ExtensionPresence, AvailableWithAFileManagerEnabledWithOurFilesInPlace) {
    TestSupport::TempDir dir;
    // In order: the folder for the extension module, the folder for the service menus, and the
    // list of folders searched for programs.
    MarrowfenSync::ExtensionPresence::Places places{dir / "extensions-4", dir / "servicemenus", {dir / "bin"}};
    using State = MarrowfenSync::ExtensionPresence::State;
    // Looks at the disk anew on each call and reads places by reference, so the same lambda serves
    // after places is reassigned below.
    auto state = [&] { return MarrowfenSync::ExtensionPresence::state(places); };
    EXPECT_EQ(state(), (State{false, false}));

    // A program that cannot be run does not count.
    auto nautilus = dir.file("bin/nautilus", "#!/bin/sh\n");
    EXPECT_EQ(state(), (State{false, false}));
    ::chmod(nautilus.path().c_str(), 0755);
    // The first value turns true once a file manager can be run; the second waits for the files
    // that belong to it.
    EXPECT_EQ(state(), (State{true, false}));
    // An empty file is enough here, since the module's presence is what counts.
    dir.file("extensions-4/" + std::string(MarrowfenSync::ExtensionPresence::moduleFileName), "");
    EXPECT_EQ(state(), (State{true, true}));

    // Dolphin alone, with the service menus.
    TestSupport::TempDir other;
    places = {other / "extensions-4", other / "servicemenus", {other / "bin"}};
    ::chmod(other.file("bin/dolphin", "#!/bin/sh\n").path().c_str(), 0755);
    // A second, empty directory keeps Nautilus and its module out of the way, so the result rests
    // on Dolphin alone.
    EXPECT_EQ(state(), (State{true, false}));
    MarrowfenSync::ServiceMenus::install(places.serviceMenuFolder,
                                         MarrowfenSync::ServiceMenus::files("/usr/bin/marrowfen-sync-host"));
    // Installing the service menus completes the state for Dolphin, with no extension module
    // present.
    EXPECT_EQ(state(), (State{true, true}));
}
