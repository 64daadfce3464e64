#include "MarrowfenSync/ViewReport.h"

#include <gtest/gtest.h>

using MarrowfenSync::ViewReport::View;
using MarrowfenSync::ViewReport::ViewLog;

// GNOME Files asks for the selection's items, then for the folder's
// background items, each time a view's menus are rebuilt.
TEST(ViewReport, EachSelectionPairsWithTheFolderAfterIt) {
    ViewLog log;
    log.noteSelection({"file:///a/1", "file:///a/2"});
    log.noteFolder("file:///a");
    log.noteFolder("file:///b");  // no selection noted since: nothing selected there
    EXPECT_EQ(log.views(), (std::deque<View>{{"file:///b", {}}, {"file:///a", {"file:///a/1", "file:///a/2"}}}));

    // A folder seen again moves to the front with its new selection.
    log.noteSelection({"file:///a/3"});
    log.noteFolder("file:///a");
    EXPECT_EQ(log.views(), (std::deque<View>{{"file:///a", {"file:///a/3"}}, {"file:///b", {}}}));
}

TEST(ViewReport, TheOldestViewsGoPastTheLimit) {
    ViewLog log(2);
    for (const char* folder : {"file:///1", "file:///2", "file:///3"}) log.noteFolder(folder);
    EXPECT_EQ(log.views(), (std::deque<View>{{"file:///3", {}}, {"file:///2", {}}}));
}

TEST(ViewReport, TheLatestSelectionOfOneItem) {
    ViewLog log;
    EXPECT_FALSE(log.latestSelectionIs("file:///a/new"));
    log.noteSelection({"file:///a/new"});
    log.noteFolder("file:///a");
    EXPECT_TRUE(log.latestSelectionIs("file:///a/new"));
    EXPECT_FALSE(log.latestSelectionIs("file:///a/other"));
    log.noteSelection({"file:///a/new", "file:///a/other"});
    log.noteFolder("file:///a");
    EXPECT_FALSE(log.latestSelectionIs("file:///a/new"));  // not exactly that item
    log.noteSelection({"file:///a/new"});
    log.noteFolder("file:///a");
    log.noteFolder("file:///b");  // another view came after
    EXPECT_FALSE(log.latestSelectionIs("file:///a/new"));
}
