// What choosing a menu item sends: the exact command URL per tag, whether it
// brings the application to the front, and the tags that send nothing.

#include "SyncFixture.h"

#include "MarrowfenKit/FinderCommand.h"

#include <gtest/gtest.h>

#include <climits>

using MarrowfenSync::MenuKind;
using SyncTest::Opened;

namespace {

const std::string run = "marrowfen://run?action=";
const std::string target = "&target=/Users/me/Documents";
const std::string items = "&item=/Users/me/Documents/Q%26A%20notes.txt&item=/Users/me/Documents/b.txt";

// A Sync with the menu for two selected items built, so that the Send To
// rows are zip, Mail, Desktop, Documents, Downloads and one
// favourite folder.
struct Selection : SyncTest::Sync {
    Selection() {
        MarrowfenKit::MarrowfenConfig config;
        config.sendToFavorites = {"/Users/me/Work Files"};
        saveSettings(config);
        controller.target = Platform::FileURL("/Users/me/Documents");
        select({"/Users/me/Documents/Q&A notes.txt", "/Users/me/Documents/b.txt"});
        finderSync->menu(MenuKind::contextualMenuForItems);
    }
    std::vector<Opened> choose(int tag, bool optionKey = false) {
        controller.optionKey = optionKey;
        workspace.opened.clear();
        finderSync->run(tag);
        return workspace.opened;
    }
};

}  // namespace

TEST(FinderSyncRun, EachTagSendsItsCommand) {
    struct Case {
        int tag;
        bool optionKey;
        std::string url;
        bool activates;
    };
    const Case cases[] = {
        {100, false, run + "newFile&option=folder" + target, false},
        {104, false, run + "newFile&option=docx" + target, false},
        {110, false, run + "newFile&option=sh" + target, false},
        {199, false, run + "myTemplates" + target, true},
        {200, false, run + "cut" + target + items, false},
        {201, false, run + "pasteHere" + target + items, false},
        {300, false, run + "copyPath&option=posix" + target + items, false},
        {301, false, run + "copyPath&option=tilde" + target + items, false},
        {302, false, run + "copyPath&option=quoted" + target + items, false},
        {303, false, run + "copyPath&option=fileURL" + target + items, false},
        {304, false, run + "copyPath&option=name" + target + items, false},
        {400, false, run + "openTerminal" + target + items, false},
        {401, false, run + "unblock" + target + items, true},
        {402, false, run + "folderSize" + target + items, false},
        {403, false, run + "rename" + target + items, true},
        {404, false, run + "goTo" + target, true},
        {500, false, run + "sendTo&option=zip" + target + items, false},
        {501, false, run + "sendTo&option=mail" + target + items, true},
        {502, false, run + "sendTo&option=desktop" + target + items, false},
        {503, false, run + "sendTo&option=documents" + target + items, false},
        {504, false, run + "sendTo&option=downloads" + target + items, false},
        {505, false, run + "sendTo&option=folder:/Users/me/Work%20Files" + target + items, false},
        // The Option key matters to Send To only.
        {501, true, run + "sendTo&option=mail" + target + "&alt=1" + items, true},
        {502, true, run + "sendTo&option=desktop" + target + "&alt=1" + items, false},
        {505, true, run + "sendTo&option=folder:/Users/me/Work%20Files" + target + "&alt=1" + items, false},
        {200, true, run + "cut" + target + items, false},
        {302, true, run + "copyPath&option=quoted" + target + items, false},
        {404, true, run + "goTo" + target, true},
    };
    Selection sync;
    for (const auto& c : cases) {
        EXPECT_EQ(sync.choose(c.tag, c.optionKey), (std::vector<Opened>{{c.url, c.activates}}))
            << "tag " << c.tag << " option " << c.optionKey;
    }
}

TEST(FinderSyncRun, TagsThatStandForNothingSendNothing) {
    Selection sync;
    // 111: past the eleven templates; 305: past the five styles; 506: past
    // the six Send To rows; the rest lie between or outside the ranges.
    for (int tag :
         {0, 1, 99, 111, 198, 202, 299, 305, 399, 405, 499, 506, 899, 900, 1000, -1, -400, INT_MIN, INT_MAX}) {
        for (bool optionKey : {false, true}) {
            EXPECT_TRUE(sync.choose(tag, optionKey).empty()) << "tag " << tag;
        }
    }

    // Without the office blanks there are eight templates: 108 is nothing.
    SyncTest::Sync plain(false);
    plain.finderSync->run(107);
    plain.finderSync->run(108);
    EXPECT_EQ(plain.workspace.opened, (std::vector<Opened>{{run + "newFile&option=sh", false}}));
}

TEST(FinderSyncRun, SelectionAndTargetAsTheFileManagerGivesThem) {
    Selection sync;
    // Send To needs a selection; the other commands go without one.
    sync.controller.selection = std::vector<Platform::FileURL>{};
    EXPECT_TRUE(sync.choose(502).empty());
    EXPECT_EQ(sync.choose(199), (std::vector<Opened>{{run + "myTemplates" + target, true}}));
    sync.controller.selection.reset();
    EXPECT_TRUE(sync.choose(501).empty());
    EXPECT_EQ(sync.choose(200), (std::vector<Opened>{{run + "cut" + target, false}}));

    // No target: the command goes without one.
    sync.controller.target.reset();
    sync.select({"/srv/a"});
    EXPECT_EQ(sync.choose(502), (std::vector<Opened>{{run + "sendTo&option=desktop&item=/srv/a", false}}));

    // More than 2000 items: the first 2000 go.
    std::vector<std::string> many;
    for (int i = 0; i < 2001; ++i) many.push_back("/srv/item-" + std::to_string(i));
    sync.select(many);
    auto sent = sync.choose(402);
    ASSERT_EQ(sent.size(), 1u);
    std::vector<Platform::FileURL> first2000;
    for (int i = 0; i < 2000; ++i) first2000.emplace_back(many[static_cast<size_t>(i)]);
    EXPECT_EQ(sent[0].url,
              MarrowfenKit::FinderCommand(MarrowfenKit::FinderAction::folderSize, std::nullopt, std::nullopt, first2000)
                  .url());
    EXPECT_EQ(sent[0].url.find("item-2000"), std::string::npos);
}

TEST(FinderSyncRun, SendToNeedsAMenuBuiltFirst) {
    SyncTest::Sync sync;
    sync.select({"/srv/a"});
    sync.finderSync->run(500);
    EXPECT_TRUE(sync.workspace.opened.empty());
    sync.finderSync->menu(MenuKind::contextualMenuForItems);
    sync.finderSync->run(500);
    EXPECT_EQ(sync.workspace.opened, (std::vector<Opened>{{run + "sendTo&option=zip&item=/srv/a", false}}));
}
