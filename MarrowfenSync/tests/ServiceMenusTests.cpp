// Dolphin's service menus: the generated files read back by the desktop
// entry rules, grouped as Dolphin shows them, installed executable and
// replaced atomically, and each Exec line run as the file manager runs it,
// delivering the exact command.

#include "DesktopEntryReader.h"
#include "SyncFixture.h"

#include "MarrowfenKit/CommandOrigin.h"
#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenSync/OneShot.h"
#include "MarrowfenSync/ServiceMenus.h"
#include "Platform/CommandChannel.h"
#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace cc = Platform::CommandChannel;
namespace SM = MarrowfenSync::ServiceMenus;
using MarrowfenKit::FinderAction;
using MarrowfenKit::FinderCommand;
using Platform::FileURL;
using namespace std::chrono_literals;

namespace {

const std::string hostPath = std::string(HALVANE_BINARY_DIR) + "/bin/marrowfen-sync-host";

// One action of a service menu, as read back.
struct Action {
    // The part after "Desktop Action " in the group's name; asDolphinShows sorts by it.
    std::string key;
    std::string name;
    // Empty when the group has no Icon.
    std::string icon;
    // The command as one string; DesktopEntryReader::execArguments splits it and adds the paths.
    std::string exec;
};

// The parsed file together with its actions, in the order in which the Actions key lists them.
struct ServiceMenu {
    DesktopEntryReader::Entry entry;
    std::vector<std::optional<Action>> actions;  // nullopt: a separator

    // Leaves the separators out, so a comparison with names() says nothing about grouping.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& a : actions) {
            if (a) out.push_back(a->name);
        }
        return out;
    }
    // Gives the first action of that name. An unknown name fails the test but still returns a
    // valid, empty action, so the caller can go on. The reference otherwise points into this menu
    // and lasts only as long as it does.
    const Action& action(const std::string& name) const {
        for (const auto& a : actions) {
            if (a && a->name == name) return *a;
        }
        ADD_FAILURE() << "no action \"" << name << "\"";
        static const Action none;
        return none;
    }
};

// Uses EXPECT with early returns because the ASSERT macros work only in functions that return
// void. After a failure the caller gets whatever was read so far.
ServiceMenu readServiceMenu(const FileURL& file) {
    ServiceMenu menu;
    auto entry = DesktopEntryReader::parse(Platform::FileSystem::readFile(file));
    EXPECT_TRUE(entry) << file.path() << " does not follow the desktop entry rules";
    if (!entry) return menu;
    menu.entry = *entry;
    const std::string* actions = entry->value("Desktop Entry", "Actions");
    EXPECT_TRUE(actions);
    if (!actions) return menu;
    for (const auto& key : DesktopEntryReader::list(*actions)) {
        // A separator is only a key in the list; no group is looked up for it.
        if (key == "_SEPARATOR_") {
            menu.actions.emplace_back(std::nullopt);
            continue;
        }
        const std::string group = "Desktop Action " + key;
        const std::string* name = entry->value(group, "Name");
        const std::string* exec = entry->value(group, "Exec");
        const std::string* icon = entry->value(group, "Icon");
        // Name and Exec are required and Icon is optional. An action without either of the first
        // two is left out after the failure is noted.
        EXPECT_TRUE(name && exec) << group;
        if (name && exec) menu.actions.push_back(Action{key, *name, icon ? *icon : "", *exec});
    }
    return menu;
}

// The names as Dolphin 22.12 lists them: sorted by key, the separators (key
// "_SEPARATOR_") among them, a separator shown only between two actions and
// never twice in a row; "---" stands for it.
std::vector<std::string> asDolphinShows(const ServiceMenu& menu) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const auto& a : menu.actions) keyed.emplace_back(a ? a->key : "_SEPARATOR_", a ? a->name : "---");
    // Only the keys are compared, and all separators have the same one, so sorting brings them
    // together wherever they were listed. Send To lists two, one after Mail Recipient and one
    // after Downloads; sorted, both stand after Mail Recipient and the loop below keeps one.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> shown;
    for (const auto& [key, name] : keyed) {
        if (name == "---" && (shown.empty() || shown.back() == "---")) continue;
        shown.push_back(name);
    }
    // The loop never leaves two separators in a row, so removing one is enough.
    if (!shown.empty() && shown.back() == "---") shown.pop_back();
    return shown;
}

// The names as later versions list them: in the listed order with every
// separator.
std::vector<std::string> asListed(const ServiceMenu& menu) {
    std::vector<std::string> listed;
    for (const auto& a : menu.actions) listed.push_back(a ? a->name : "---");
    return listed;
}

// The environment the host itself runs with, but with the settings of a
// temporary home and no drives.
MarrowfenSync::FinderSyncEnvironment environment(const TestSupport::TempDir& home) {
    // Whatever is not replaced below stays as the standard environment has it. The functions hold
    // home by reference, so the folder must outlive the environment returned.
    auto environment = MarrowfenSync::FinderSyncEnvironment::standard();
    environment.home = [&home] { return home.url(); };
    // The file is loaded when this function is called, so settings saved after the environment was
    // made still count.
    environment.settings = [&home] {
        return MarrowfenKit::ConfigFile::load(MarrowfenKit::ConfigFile::standardURL(home.url()));
    };
    // Without drives, Send To holds just its five fixed rows and the favourites, which makes its
    // tags predictable.
    environment.volumes = [] { return std::vector<MarrowfenKit::VolumeInfo>{}; };
    return environment;
}

// Looks at the owner's execute bit only. A file that is missing or cannot be examined counts as
// not executable.
bool executable(const FileURL& file) {
    struct stat st;
    return ::stat(file.path().c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
}

}  // namespace

// Covers two layers of escaping, one for any value and one for a single argument of an Exec line.
// Each text is checked against its exact written form and then read back to the original.
TEST(ServiceMenus, TextsAreEscapedByTheDesktopEntryRules) {
    struct Case {
        std::string text;
        std::string value;
    };
    // Only a space at either end becomes \s; those between words stay. Backslash, line feed, tab
    // and carriage return each become a two-character escape.
    const Case values[] = {
        {"Copy as Path › Path from ~", "Copy as Path › Path from ~"},
        {" lead and trail ", "\\slead and trail\\s"},
        {"a\\b\nc\td\re", "a\\\\b\\nc\\td\\re"},
    };
    for (const auto& c : values) {
        EXPECT_EQ(SM::escapeValue(c.text), c.value);
        EXPECT_EQ(DesktopEntryReader::unescape(SM::escapeValue(c.text)), c.text);
    }

    const Case arguments[] = {
        {"--run", "--run"},
        {"100%", "100%%"},
        {"folder:/srv/Q&A \"x\" 50% $HOME `id` \\", "\"folder:/srv/Q&A \\\"x\\\" 50%% \\$HOME \\`id\\` \\\\\""},
        {"", "\"\""},
    };
    for (const auto& c : arguments) {
        EXPECT_EQ(SM::execArgument(c.text), c.value);
        // With no paths to fill in, the text must come back as exactly one argument, whatever
        // spaces or quotes it holds.
        auto read = DesktopEntryReader::execArguments(SM::execArgument(c.text), {});
        EXPECT_EQ(read, (std::vector<std::string>{c.text}));
    }
}

TEST(ServiceMenus, FilesReadBackAsTheExtensionsMenus) {
    SyncTest::Sync sync;  // a temporary home
    TestSupport::TempDir folder;
    // A favourite whose name needs every kind of escaping.
    const FileURL odd = sync.home.folder("it's \"50%\" $done \\ here");
    MarrowfenKit::MarrowfenConfig config;
    config.sendToFavorites = {odd.path()};
    // Must come before SM::files, which builds the rows from the saved settings. The favourite
    // follows zip, Mail, Desktop, Documents and Downloads, tags 500 to 504, and so gets 505.
    sync.saveSettings(config);

    // The space makes the path need quoting in Exec. The program need not exist, since this test
    // only reads the lines and runs none of them.
    const std::string host = "/opt/Hal vane/marrowfen-sync-host";
    const auto files = SM::files(host, environment(sync.home));
    std::vector<std::string> fileNames;
    for (const auto& file : files) fileNames.push_back(file.name);
    EXPECT_EQ(fileNames,
              (std::vector<std::string>{std::string(SM::itemsFileName), "marrowfen-items-new-file.desktop",
                                        "marrowfen-items-send-to.desktop", "marrowfen-items-copy-as-path.desktop",
                                        std::string(SM::folderFileName)}));
    SM::install(folder.url(), files);
    EXPECT_TRUE(SM::installed(folder.url()));
    for (const auto& name : fileNames) {
        EXPECT_TRUE(executable(folder / name)) << name;
        // Without the host (the program removed) Dolphin shows no menu.
        auto entry = DesktopEntryReader::parse(Platform::FileSystem::readFile(folder / name));
        // An ASSERT, because the lines below dereference the entry.
        ASSERT_TRUE(entry);
        const std::string* tryExec = entry->value("Desktop Entry", "TryExec");
        ASSERT_TRUE(tryExec) << name;
        // TryExec holds the bare path, space included, without the quoting that an Exec argument
        // gets.
        EXPECT_EQ(*tryExec, host) << name;
    }

    // On items: the plain commands in "Halvane", each submenu a service menu
    // of its own beside it, as GNOME Files shows them inside "Halvane".
    auto items = readServiceMenu(folder / std::string(SM::itemsFileName));
    EXPECT_EQ(*items.entry.value("Desktop Entry", "Type"), "Service");
    EXPECT_EQ(*items.entry.value("Desktop Entry", "MimeType"), "all/all;");
    EXPECT_EQ(*items.entry.value("Desktop Entry", "X-KDE-Submenu"), "Halvane");
    // New File, Send To and Copy as Path do not appear here, since each has a file of its own.
    EXPECT_EQ(items.names(), (std::vector<std::string>{"Cut", "Paste Cut Items Here", "Open Terminal Here",
                                                       "Unblock Download…", "Folder Size", "Batch Rename…"}));
    EXPECT_EQ(items.action("Cut").icon, "edit-cut");

    auto newFile = readServiceMenu(folder / "marrowfen-items-new-file.desktop");
    EXPECT_EQ(*newFile.entry.value("Desktop Entry", "X-KDE-Submenu"), "Halvane: New File");
    EXPECT_EQ(*newFile.entry.value("Desktop Entry", "MimeType"), "all/all;");
    // Only the ends are checked, so the templates between them can change without touching this
    // test.
    EXPECT_EQ(newFile.names().front(), "Folder");
    EXPECT_EQ(newFile.names().back(), "From My Templates…");
    auto sendTo = readServiceMenu(folder / "marrowfen-items-send-to.desktop");
    EXPECT_EQ(*sendTo.entry.value("Desktop Entry", "X-KDE-Submenu"), "Halvane: Send To");
    // Dolphin has no disabled items: the footer is left out.
    EXPECT_EQ(asListed(sendTo),
              (std::vector<std::string>{"Compressed (zip) Folder", "Mail Recipient", "---", "Desktop", "Documents",
                                        "Downloads", "---", "it's \"50%\" $done \\ here"}));
    auto copyPath = readServiceMenu(folder / "marrowfen-items-copy-as-path.desktop");
    EXPECT_EQ(*copyPath.entry.value("Desktop Entry", "X-KDE-Submenu"), "Halvane: Copy as Path");
    EXPECT_EQ(copyPath.names(),
              (std::vector<std::string>{"Path", "Path from ~", "Path for Terminal (quoted)", "File URL", "Name Only"}));

    // Dolphin 22.12 sorts by key and shows one separator, after the first
    // group; later versions keep every group. Both keep the menu's order.
    EXPECT_EQ(asDolphinShows(sendTo),
              (std::vector<std::string>{"Compressed (zip) Folder", "Mail Recipient", "---", "Desktop", "Documents",
                                        "Downloads", "it's \"50%\" $done \\ here"}));
    // names() has no separators, so equality also means that Dolphin 22.12 shows none in this
    // menu.
    EXPECT_EQ(asDolphinShows(items), items.names());
    auto withoutSeparators = [](std::vector<std::string> names) {
        std::erase(names, std::string("---"));
        return names;
    };
    // Keys are compared as text, so any number in them needs a fixed width: "10" would sort before
    // "2" and break the menu's order.
    EXPECT_EQ(withoutSeparators(asDolphinShows(newFile)), newFile.names());

    // The Exec lines: the host, the menu kind, the tag, the option the item
    // sends and the paths.
    struct Case {
        // Points at one of the menus read above, which live until the end of the test.
        const ServiceMenu* menu;
        std::string name;
        std::vector<std::string> arguments;
    };
    // The first path has a space and must still arrive as one argument.
    const std::vector<std::string> paths = {"/srv/a b", "/srv/c"};
    // Builds the full argument list: the host, then the given middle part, then both paths. The
    // "--" that ends each middle part separates the options from the paths.
    auto expected = [&](std::vector<std::string> middle) {
        std::vector<std::string> out = {host};
        out.insert(out.end(), middle.begin(), middle.end());
        out.insert(out.end(), paths.begin(), paths.end());
        return out;
    };
    // Cut sends no option, so its line has no --option. The others carry what their command needs:
    // tag 303 is the fourth path style, fileURL, and tag 505 the favourite, whose whole path is in
    // the option with its quotes, dollar sign and backslash.
    const Case cases[] = {
        {&items, "Cut", expected({"--run", "contextualMenuForItems", "200", "--from", "dolphin", "--"})},
        {&copyPath, "File URL",
         expected({"--run", "contextualMenuForItems", "303", "--from", "dolphin", "--option", "fileURL", "--"})},
        {&newFile, "Folder",
         expected({"--run", "contextualMenuForItems", "100", "--from", "dolphin", "--option", "folder", "--"})},
        {&sendTo, "it's \"50%\" $done \\ here",
         expected({"--run", "contextualMenuForItems", "505", "--from", "dolphin", "--option", "folder:" + odd.path(),
                   "--"})},
    };
    for (const auto& c : cases) {
        // execArguments returns an optional, so a line it cannot split compares as unequal and
        // fails this case alone.
        EXPECT_EQ(DesktopEntryReader::execArguments(c.menu->action(c.name).exec, paths), c.arguments) << c.name;
    }

    // The folder's menu: its plain commands, then its submenus' items with
    // the submenu's title in front.
    auto background = readServiceMenu(folder / std::string(SM::folderFileName));
    EXPECT_EQ(*background.entry.value("Desktop Entry", "MimeType"), "inode/directory;");
    // These commands act on a single folder, so the menu asks for exactly one.
    EXPECT_EQ(*background.entry.value("Desktop Entry", "X-KDE-RequiredNumberOfUrls"), "1");
    EXPECT_EQ(*background.entry.value("Desktop Entry", "X-KDE-Submenu"), "Halvane: This Folder");
    const auto shown = asDolphinShows(background);
    // Guards the slice of six names below, which would run past the end of a shorter list.
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6),
              (std::vector<std::string>{"Paste Cut Items Here", "Open Terminal Here", "Size of This Folder",
                                        "Go to Path…", "---", "New File › Folder"}));
    EXPECT_EQ(shown.back(), "Copy as Path › Name Only");
    // Sorting by key must give the listed order here too, although plain commands and the items of
    // several submenus share one file.
    EXPECT_EQ(withoutSeparators(shown), background.names());
    // These act on selected items, so they have no place in a menu for the folder itself.
    for (const std::string name : {"Cut", "Folder Size", "Batch Rename…", "Send To › Desktop"}) {
        EXPECT_EQ(std::count(shown.begin(), shown.end(), name), 0) << name;
    }
    // The kind is the container's this time, and the folder is the only path. Go to Path sends no
    // option, so "--" follows the origin directly.
    EXPECT_EQ(DesktopEntryReader::execArguments(background.action("Go to Path…").exec, {"/srv/x"}),
              (std::vector<std::string>{host, "--run", "contextualMenuForContainer", "404", "--from", "dolphin", "--",
                                        "/srv/x"}));
}

// Uses short made-up contents, since install writes the texts as given and installed looks at
// whether the files are in place and executable.
TEST(ServiceMenus, InstallingReplacesOnlyWhatChanged) {
    TestSupport::TempDir dir;
    // None of these folders exists yet, so installed must cope with that and install must create
    // the whole path.
    const FileURL folder = dir / "share/kio/servicemenus";
    EXPECT_FALSE(SM::installed(folder));
    std::vector<SM::File> files = {{std::string(SM::itemsFileName), "one\n"},
                                   {std::string(SM::folderFileName), "two\n"}};
    SM::install(folder, files);
    EXPECT_TRUE(SM::installed(folder));

    // A file made not executable is made executable again; new texts replace
    // the old ones, and no temporary file is left behind.
    ::chmod(folder.appending(SM::itemsFileName).path().c_str(), 0644);
    // Both files are still there with their texts; the lost execute bit alone is enough to count
    // as not installed.
    EXPECT_FALSE(SM::installed(folder));
    // Only the second file gets a new text. The first keeps its own and needs just its mode
    // restored, so one call covers both cases.
    files[1].contents = "three\n";
    SM::install(folder, files);
    EXPECT_TRUE(SM::installed(folder));
    EXPECT_EQ(Platform::FileSystem::readFile(folder.appending(SM::itemsFileName)), "one\n");
    EXPECT_EQ(Platform::FileSystem::readFile(folder.appending(SM::folderFileName)), "three\n");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
    // Two files were installed, so a leftover temporary file would make this three.
    EXPECT_EQ(entries, 2u);

    // A folder where the service-menu folder should be is an error, not a
    // silent success.
    TestSupport::TempDir other;
    // "blocked" is a plain file, so no folder can be created below it.
    other.file("blocked", "a file");
    EXPECT_THROW(SM::install(other / "blocked/servicemenus", files), std::system_error);
}

// Runs the real host once for each action in each installed file, and compares the message that
// reaches the listener with what OneShot produces in this process from the same arguments.
TEST(ServiceMenus, EachExecLineRunAsDolphinRunsItDeliversTheCommand) {
    TestSupport::TempDir runtime;
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    const std::optional<std::string> savedRuntime = oldRuntime ? std::optional<std::string>(oldRuntime) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // Must follow setenv. The host processes inherit the variable and so look for the socket in
    // the same temporary folder, away from an application that may be running.
    auto socket = cc::standardSocketPath();
    ASSERT_TRUE(socket);
    // Open before the first host starts and kept open to the end, so that each run finds a
    // listener.
    auto listener = cc::Listener::open(*socket);

    SyncTest::Sync sync;
    TestSupport::TempDir dir;
    // The real program's path this time, since the lines are going to be run.
    const auto files = SM::files(hostPath, environment(sync.home));
    SM::install(dir.url(), files);

    TestSupport::TempDir work;
    // A folder and a file in the same parent; the first has a space, an apostrophe and double
    // quotes in its name, which must survive both the Exec line and the URL.
    const std::vector<std::string> two = {work.folder("it's a \"quoted\" name").path(), work.file("plain.txt").path()};
    const std::vector<std::string> one = {work.path()};

    struct Run {
        std::string file;
        MarrowfenSync::MenuKind kind;
        std::vector<std::string> paths;
    };
    std::vector<Run> runs;
    for (const auto& file : files) {
        // The folder's menu is given one path, the folder itself; each of the others gets the two
        // items.
        const bool folderMenu = file.name == SM::folderFileName;
        runs.push_back({file.name,
                        folderMenu ? MarrowfenSync::MenuKind::contextualMenuForContainer
                                   : MarrowfenSync::MenuKind::contextualMenuForItems,
                        folderMenu ? one : two});
    }
    // Keyed by file and action name, such as "marrowfen-items-send-to.desktop: Desktop". Looking
    // up a missing key below yields an empty message, which then fails its comparison.
    std::map<std::string, cc::Message> delivered;
    for (const auto& run : runs) {
        auto menu = readServiceMenu(dir / run.file);
        for (const auto& action : menu.actions) {
            if (!action) continue;
            SCOPED_TRACE(run.file + ": " + action->name);
            auto argv = DesktopEntryReader::execArguments(action->exec, run.paths);
            ASSERT_TRUE(argv);
            // The first argument is the program and the rest are handed over as a list.
            auto result =
                Platform::Process::run(argv->front(), std::vector<std::string>(argv->begin() + 1, argv->end()));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->exitStatus, 0) << result->standardError;
            EXPECT_EQ(result->standardOutput, "");
            // The host has already ended by now, so its message is waiting at the socket. Taking
            // it before the next run keeps messages and actions paired.
            auto received = listener.receive(10s);
            ASSERT_EQ(received.status, cc::ReceiveStatus::received);

            // The command the same menu item sends in this process.
            std::vector<std::string> oneShotArguments(argv->begin() + 2, argv->end());
            std::string error;
            // The arguments start after the host's path and "--run", the first two elements of
            // argv.
            auto request = MarrowfenSync::OneShot::parse(oneShotArguments, error);
            ASSERT_TRUE(request) << error;
            // The sender passed in only reports success, so this second run puts nothing on the
            // socket that the next receive could pick up.
            auto expected = MarrowfenSync::OneShot::run(
                *request, [](const std::string&, bool) { return cc::SendResult::delivered; }, environment(sync.home));
            EXPECT_EQ(received.message, (cc::Message{expected.url, expected.activates}));
            delivered[run.file + ": " + action->name] = received.message;
        }
    }

    // A few written out in full: each says it came from Dolphin.
    const FileURL folder(work.path());
    // In the same order as the paths on the command line, because the URL lists them in that
    // order.
    const std::vector<FileURL> items = {FileURL(two[0]), FileURL(two[1])};
    const std::string itemsFile(SM::itemsFileName), folderFile(SM::folderFileName);
    // The caller states whether the application comes to the front: Batch Rename and Go to Path do
    // that, the others here do not.
    auto fromDolphin = [](const FinderCommand& command, bool activates) {
        return cc::Message{MarrowfenKit::withOrigin(command.url(), MarrowfenKit::CommandOrigin::dolphin), activates};
    };
    // The Exec line names only the two items. The target expected here is the folder that holds
    // them, so the host has to work it out from the paths.
    EXPECT_EQ(delivered["marrowfen-items-copy-as-path.desktop: Path"],
              fromDolphin(FinderCommand(FinderAction::copyPath, "posix", folder, items), false));
    EXPECT_EQ(delivered["marrowfen-items-send-to.desktop: Desktop"],
              fromDolphin(FinderCommand(FinderAction::sendTo, "desktop", folder, items), false));
    EXPECT_EQ(delivered[itemsFile + ": Batch Rename…"],
              fromDolphin(FinderCommand(FinderAction::rename, std::nullopt, folder, items), true));
    // In the folder's menu the given path is the target itself, and the command has no items.
    EXPECT_EQ(delivered[folderFile + ": New File › Folder"],
              fromDolphin(FinderCommand(FinderAction::newFile, "folder", folder), false));
    EXPECT_EQ(delivered[folderFile + ": Go to Path…"],
              fromDolphin(FinderCommand(FinderAction::goTo, std::nullopt, folder), true));
    // Checks the encoding in plain text: a space becomes %20 and a double quote %22, while the
    // apostrophe stays as it is.
    EXPECT_NE(delivered[itemsFile + ": Cut"].url.find("it's%20a%20%22quoted%22%20name"), std::string::npos);

    // The menus on items also show on a folder's background, which Dolphin
    // gives as the folder alone: what is made or pasted goes into that
    // folder, not beside it.
    const FileURL inner(work.folder("inner").path());
    // Does what the loop above does, for one action and one path. It returns a value, so it uses
    // EXPECT, and gives an empty message when the line cannot be split.
    auto runOn = [&](const std::string& file, const std::string& name, const FileURL& path) {
        SCOPED_TRACE(file + ": " + name);
        // The menu is a temporary, and action returns a reference into it; that holds because exec
        // is used within this same statement.
        auto argv = DesktopEntryReader::execArguments(readServiceMenu(dir / file).action(name).exec, {path.path()});
        EXPECT_TRUE(argv);
        if (!argv) return cc::Message{};
        auto result = Platform::Process::run(argv->front(), std::vector<std::string>(argv->begin() + 1, argv->end()));
        EXPECT_TRUE(result && result->exitStatus == 0);
        auto received = listener.receive(10s);
        EXPECT_EQ(received.status, cc::ReceiveStatus::received);
        return received.message;
    };
    // The target is inner itself; with its parent as target the new folder would be made beside
    // it.
    EXPECT_EQ(runOn("marrowfen-items-new-file.desktop", "Folder", inner),
              fromDolphin(FinderCommand(FinderAction::newFile, "folder", inner), false));
    // Here inner is both the target and the single item.
    EXPECT_EQ(runOn(itemsFile, "Paste Cut Items Here", inner),
              fromDolphin(FinderCommand(FinderAction::pasteHere, std::nullopt, inner, {inner}), false));
    // One file is still beside its folder.
    const FileURL file(work.file("lone.txt").path());
    // The same menu item as for inner, but the path is a file, so the target is its parent.
    EXPECT_EQ(runOn("marrowfen-items-new-file.desktop", "Folder", file),
              fromDolphin(FinderCommand(FinderAction::newFile, "folder", folder), false));

    // A variable that was not set before is removed again, since an empty value would not be the
    // same as none.
    if (savedRuntime) {
        ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}
