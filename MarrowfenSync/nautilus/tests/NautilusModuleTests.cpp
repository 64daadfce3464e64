// The extension module loaded as GNOME Files loads it: dlopen, the three
// entry points, the type it registers, asked for menus about files given as
// a small NautilusFileInfo of our own, and its items activated with the
// commands arriving on a listener of the command channel.

#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/FinderCommand.h"
#include "Platform/CommandChannel.h"
#include "Platform/FileSystem.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"

#include <nautilus-extension.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cc = Platform::CommandChannel;
using MarrowfenKit::FinderAction;
using MarrowfenKit::FinderCommand;
using Platform::FileURL;
using namespace std::chrono_literals;

namespace {

// ---- A NautilusFileInfo that knows only its location ---------------------

struct TestFileInfo {
    // The parent instance has to come first, since GObject and the casts below treat a pointer to
    // this struct as a pointer to a GObject. g_object_new zeroes the rest, so location is null
    // until fileInfo() sets it.
    GObject parent;
    GFile* location;
};

struct TestFileInfoClass {
    GObjectClass parent;
};

GObjectClass* testFileInfoParent = nullptr;

// Gives the caller a reference of its own. The interface's callers expect one to unref, and
// without g_object_ref that unref would take away the one the file info still holds.
GFile* testFileInfoLocation(NautilusFileInfo* info) {
    return G_FILE(g_object_ref(reinterpret_cast<TestFileInfo*>(info)->location));
}

void testFileInfoFinalize(GObject* object) {
    // g_clear_object accepts null, so an info that never got a location can be finalized too. The
    // parent's finalize comes last because the instance must not be touched after it.
    g_clear_object(&reinterpret_cast<TestFileInfo*>(object)->location);
    testFileInfoParent->finalize(object);
}

GType testFileInfoType() {
    // GObject allows a type name to be registered only once in a process, so the static keeps the
    // first result for every later call.
    static GType type = [] {
        GType t = g_type_register_static_simple(
            G_TYPE_OBJECT, "HalvaneTestFileInfo", sizeof(TestFileInfoClass),
            [](gpointer klass, gpointer) {
                testFileInfoParent = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
                G_OBJECT_CLASS(klass)->finalize = testFileInfoFinalize;
            },
            sizeof(TestFileInfo), nullptr, static_cast<GTypeFlags>(0));
        static const GInterfaceInfo info = {[](gpointer iface, gpointer) {
                                                static_cast<NautilusFileInfoInterface*>(iface)->get_location =
                                                    testFileInfoLocation;
                                            },
                                            nullptr, nullptr};
        g_type_add_interface_static(t, NAUTILUS_TYPE_FILE_INFO, &info);
        return t;
    }();
    return type;
}

// A file info for `location`, which it takes over.
NautilusFileInfo* fileInfo(GFile* location) {
    auto* info = static_cast<TestFileInfo*>(g_object_new(testFileInfoType(), nullptr));
    info->location = location;
    return NAUTILUS_FILE_INFO(info);
}

// Owns a GList of file infos in the form the provider's functions take. The list holds one
// reference to each info, and each info one to its location, so freeing the list gives back both.
// Copying is ruled out because two owners would free the same nodes.
class FileList {
public:
    FileList(const std::vector<std::string>& paths) {
        for (const auto& path : paths) add(g_file_new_for_path(path.c_str()));
    }
    ~FileList() { g_list_free_full(list_, g_object_unref); }
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;
    // g_list_append returns the head of the list, which is new when the list was empty (null), so
    // the result has to be stored.
    void add(GFile* location) { list_ = g_list_append(list_, fileInfo(location)); }
    GList* list() const { return list_; }
    // Reads the head node without a check: the list must hold at least one item.
    NautilusFileInfo* first() const { return NAUTILUS_FILE_INFO(list_->data); }

private:
    GList* list_ = nullptr;
};

// ---- The module, loaded as GNOME Files loads its extensions ---------------

using Initialize = void (*)(GTypeModule*);
using Shutdown = void (*)();
using ListTypes = void (*)(const GType**, int*);

struct LoadedModule {
    void* handle = nullptr;
    Initialize initialize = nullptr;
    Shutdown shutdown = nullptr;
    ListTypes listTypes = nullptr;
};

LoadedModule loadedModule;

gboolean moduleLoad(GTypeModule* module) {
    // RTLD_NOW resolves every function the module needs at once, so a missing one fails here and
    // not in the middle of a later test.
    loadedModule.handle = ::dlopen(HALVANE_NAUTILUS_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!loadedModule.handle) return FALSE;
    loadedModule.initialize = reinterpret_cast<Initialize>(::dlsym(loadedModule.handle, "nautilus_module_initialize"));
    loadedModule.shutdown = reinterpret_cast<Shutdown>(::dlsym(loadedModule.handle, "nautilus_module_shutdown"));
    loadedModule.listTypes = reinterpret_cast<ListTypes>(::dlsym(loadedModule.handle, "nautilus_module_list_types"));
    // No entry point is called unless all three were found. FALSE makes g_type_module_use fail,
    // which provider() turns into null.
    if (!loadedModule.initialize || !loadedModule.shutdown || !loadedModule.listTypes) return FALSE;
    // Called from within load, the time at which GTypeModule expects dynamic types to be
    // registered; provider() asks for the list of types only afterwards.
    loadedModule.initialize(module);
    return TRUE;
}

void moduleUnload(GTypeModule*) {
    // GNOME Files keeps its extensions for the life of its process.
}

GType testModuleType() {
    static GType type = g_type_register_static_simple(
        G_TYPE_TYPE_MODULE, "HalvaneTestTypeModule", sizeof(GTypeModuleClass),
        [](gpointer klass, gpointer) {
            G_TYPE_MODULE_CLASS(klass)->load = moduleLoad;
            G_TYPE_MODULE_CLASS(klass)->unload = moduleUnload;
        },
        sizeof(GTypeModule), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

// The module's menu provider, loaded once per process.
NautilusMenuProvider* provider() {
    // The result is kept even when it is null: a failed load isn't tried again, and every later
    // call returns null. The module is not given back with g_type_module_unuse, so it stays loaded
    // and its type stays valid for all tests.
    static NautilusMenuProvider* instance = []() -> NautilusMenuProvider* {
        auto* module = G_TYPE_MODULE(g_object_new(testModuleType(), nullptr));
        if (!g_type_module_use(module)) return nullptr;
        const GType* types = nullptr;
        int count = 0;
        loadedModule.listTypes(&types, &count);
        // Accepts exactly one type, and only if it implements the menu provider interface; count
        // is checked first, so types[0] isn't read from an empty list.
        if (count != 1 || !g_type_is_a(types[0], NAUTILUS_TYPE_MENU_PROVIDER)) return nullptr;
        return NAUTILUS_MENU_PROVIDER(g_object_new(types[0], nullptr));
    }();
    return instance;
}

// ---- Reading the menus back ------------------------------------------------

struct Node {
    // Borrowed: valid only while the Menus it was read from is alive, also in a copy of the Node.
    NautilusMenuItem* item = nullptr;
    std::string name;
    std::string label;
    std::string icon;
    bool sensitive = true;
    std::vector<Node> children;

    // Returns the first child with that label. When there is none, the test is marked as failed
    // but goes on with an empty node, whose item is null; the node is static because the result is
    // a reference.
    const Node& child(const std::string& wanted) const {
        for (const auto& c : children) {
            if (c.label == wanted) return c;
        }
        ADD_FAILURE() << "no item \"" << wanted << "\" under \"" << label << "\"";
        static const Node none;
        return none;
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& c : children) out.push_back(c.label);
        return out;
    }
};

// Copies the text and frees the original, which g_object_get allocated. A property that isn't set
// (null) reads as an empty string.
std::string takeString(char* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// Reads an item and, by calling itself for each entry of its submenu, the whole tree below it. It
// takes no reference to the item, so the caller has to keep it alive.
Node read(NautilusMenuItem* item) {
    Node node;
    node.item = item;
    char *name = nullptr, *label = nullptr, *icon = nullptr;
    gboolean sensitive = TRUE;
    NautilusMenu* menu = nullptr;
    // g_object_get hands out copies of the strings and a new reference to the menu, so the strings
    // are freed through takeString and the menu is unreferenced below. The closing nullptr ends
    // the argument list.
    g_object_get(item, "name", &name, "label", &label, "icon", &icon, "sensitive", &sensitive, "menu", &menu, nullptr);
    node.name = takeString(name);
    node.label = takeString(label);
    node.icon = takeString(icon);
    node.sensitive = sensitive;
    if (menu) {
        GList* items = nautilus_menu_get_items(menu);
        for (GList* i = items; i; i = i->next) node.children.push_back(read(NAUTILUS_MENU_ITEM(i->data)));
        // The submenu, held by its item, keeps its items alive.
        nautilus_menu_item_list_free(items);
        g_object_unref(menu);
    }
    return node;
}

// What one call of the provider gave: the top-level items, kept alive.
class Menus {
public:
    // Takes over the list and its references. A null list is GLib's empty list: it leaves top
    // empty and makes empty() true.
    explicit Menus(GList* list) : list_(list) {
        for (GList* i = list_; i; i = i->next) top.push_back(read(NAUTILUS_MENU_ITEM(i->data)));
    }
    ~Menus() {
        if (list_) nautilus_menu_item_list_free(list_);
    }
    Menus(const Menus&) = delete;
    Menus& operator=(const Menus&) = delete;
    bool empty() const { return list_ == nullptr; }
    // The top-level item with this label.
    const Node& item(const std::string& label) const {
        for (const auto& node : top) {
            if (node.label == label) return node;
        }
        ADD_FAILURE() << "no top-level item \"" << label << "\"";
        static const Node none;
        return none;
    }
    const Node& halvane() const { return item("Halvane"); }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& node : top) out.push_back(node.label);
        return out;
    }
    std::vector<Node> top;

private:
    GList* list_;
};

// Menus can't be copied; returning it straight from the constructor call works because C++17
// builds the object in the caller's place. The list is therefore freed once, when the caller's
// object ends.
Menus fileItems(const FileList& files) {
    return Menus(nautilus_menu_provider_get_file_items(provider(), files.list()));
}
// Only the first entry counts, as a background has one folder; the list must not be empty.
Menus backgroundItems(const FileList& folder) {
    return Menus(nautilus_menu_provider_get_background_items(provider(), folder.first()));
}

// ---- Fixture: a private runtime folder for the command channel ------------

class NautilusModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs once for each test suite, so StoppedMount gets a folder of its own too, while
        // provider() keeps the module that was loaded first. The variable is set before the module
        // is loaded, so the module doesn't start with the user's real runtime folder.
        runtime = new TestSupport::TempDir();
        ::setenv("XDG_RUNTIME_DIR", runtime->path().c_str(), 1);
        ASSERT_NE(provider(), nullptr) << "the module did not load as GNOME Files loads it: " << ::dlerror();
    }
    static void TearDownTestSuite() {
        delete runtime;
        runtime = nullptr;
    }

    static std::optional<cc::Listener> listen() {
        auto socket = cc::standardSocketPath();
        if (!socket) return std::nullopt;
        return cc::Listener::open(*socket);
    }

    // Activates `item` and returns what reached `listener`.
    static cc::Message choose(const Node& item, cc::Listener& listener) {
        nautilus_menu_item_activate(item.item);
        // Waits up to 30 seconds, so a slow machine passes and a lost command still ends the test.
        // A failed expectation doesn't stop here: the message is returned anyway and the caller's
        // checks run.
        auto received = listener.receive(30s);
        EXPECT_EQ(received.status, cc::ReceiveStatus::received);
        return received.message;
    }

    static TestSupport::TempDir* runtime;
    TestSupport::TempDir dir;
};

TestSupport::TempDir* NautilusModule::runtime = nullptr;

}  // namespace

TEST_F(NautilusModule, RegistersOneMenuProvider) {
    const GType* types = nullptr;
    int count = 0;
    loadedModule.listTypes(&types, &count);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(g_type_is_a(types[0], NAUTILUS_TYPE_MENU_PROVIDER));
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(provider(), types[0]));
}

TEST_F(NautilusModule, MenusForItemsAndForABackground) {
    auto a = dir.file("a.txt");
    auto b = dir.folder("b");
    // "Halvane" holds the plain commands; each submenu is an item of its
    // own beside it, one level deep, every label and name its own.
    const std::vector<std::string> topLevel = {"Halvane", "Halvane: New File", "Halvane: Send To",
                                               "Halvane: Copy as Path"};
    const std::vector<std::string> commands = {
        "Cut", "Paste Cut Items Here", "Open Terminal Here", "Unblock Download…", "Folder Size", "Batch Rename…"};

    // One file, then a file together with a folder: the number and kind of items must not change
    // the menus.
    for (const auto& paths : {std::vector<std::string>{a.path()}, std::vector<std::string>{a.path(), b.path()}}) {
        SCOPED_TRACE(paths.size());
        FileList files(paths);
        Menus menus = fileItems(files);
        EXPECT_EQ(menus.labels(), topLevel);
        const Node& top = menus.halvane();
        EXPECT_EQ(top.name, "MarrowfenSync::Halvane");
        EXPECT_EQ(top.labels(), commands);
        std::set<std::string> names;
        // A std::function and not auto, because the lambda calls itself. names is shared by all
        // top-level items, so a name used in two different submenus is found as well.
        std::function<void(const Node&)> collect = [&](const Node& node) {
            EXPECT_TRUE(names.insert(node.name).second) << node.name;
            for (const auto& child : node.children) collect(child);
        };
        for (const auto& node : menus.top) {
            collect(node);
            // No submenu inside a submenu.
            for (const auto& child : node.children) EXPECT_TRUE(child.children.empty()) << child.label;
        }

        // Separators are dropped; the rest keeps the model's order, names
        // carry the tags, symbols become icon names.
        const Node& newFileMenu = menus.item("Halvane: New File");
        auto newFile = newFileMenu.labels();
        ASSERT_GE(newFile.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(newFile.begin(), newFile.begin() + 4),
                  (std::vector<std::string>{"Folder", "Text Document", "Markdown", "Rich Text"}));
        EXPECT_EQ(newFile.back(), "From My Templates…");
        for (const auto& item : newFileMenu.children) EXPECT_FALSE(item.label.empty());
        EXPECT_EQ(newFileMenu.icon, "document-new");
        EXPECT_EQ(top.child("Cut").name, "MarrowfenSync::run-200");
        EXPECT_EQ(top.child("Cut").icon, "edit-cut");
        EXPECT_EQ(
            menus.item("Halvane: Copy as Path").labels(),
            (std::vector<std::string>{"Path", "Path from ~", "Path for Terminal (quoted)", "File URL", "Name Only"}));
        // File URL is the fourth path style, index 3, and the tag is the range's first tag plus
        // that index: 300 + 3 gives run-303.
        EXPECT_EQ(menus.item("Halvane: Copy as Path").child("File URL").name, "MarrowfenSync::run-303");

        const Node& sendTo = menus.item("Halvane: Send To");
        ASSERT_FALSE(sendTo.children.empty());
        EXPECT_EQ(sendTo.children.back().label, "Copies files");
        EXPECT_FALSE(sendTo.children.back().sensitive);
        EXPECT_TRUE(sendTo.child("Desktop").sensitive);
    }

    FileList folder({dir.path()});
    Menus menus = backgroundItems(folder);
    // Without a selection the Send To menu and Cut, Unblock and Batch Rename are gone, the size
    // command has another title, and Go to Path… is added.
    EXPECT_EQ(menus.labels(), (std::vector<std::string>{"Halvane", "Halvane: New File", "Halvane: Copy as Path"}));
    EXPECT_EQ(menus.halvane().labels(), (std::vector<std::string>{"Paste Cut Items Here", "Open Terminal Here",
                                                                  "Size of This Folder", "Go to Path…"}));
    // Go to Path… is the fifth of the consecutive tags that start at 400, so 400 + 4 gives
    // run-404.
    EXPECT_EQ(menus.halvane().child("Go to Path…").name, "MarrowfenSync::run-404");
}

TEST_F(NautilusModule, ANetworkLocationGetsNoMenu) {
    FileList remote({});
    // Names under .invalid are reserved and don't resolve, so no server is contacted and the
    // location has no local path.
    remote.add(g_file_new_for_uri("sftp://files.example.invalid/share/report.txt"));
    EXPECT_TRUE(fileItems(remote).empty());
    EXPECT_TRUE(backgroundItems(remote).empty());

    // One item without a local path leaves the whole menu out.
    FileList mixed({dir.file("local.txt").path()});
    // The remote item comes last, so a check of the first item alone would not be enough.
    mixed.add(g_file_new_for_uri("sftp://files.example.invalid/share/report.txt"));
    EXPECT_TRUE(fileItems(mixed).empty());
}

TEST_F(NautilusModule, ChosenItemsSendTheirCommands) {
    auto listener = listen();
    ASSERT_TRUE(listener);

    // Names are bytes: spaces, quotes, "%" and bytes that are not UTF-8.
    const std::string odd = dir.path() + "/it's \"100%\" done \xff\xfe.txt";
    Platform::FileSystem::createFile(FileURL(odd), "");
    const auto plain = dir.file("plain.txt");

    FileList files({odd, plain.path()});
    Menus items = fileItems(files);
    FileList folder({dir.path()});
    Menus background = backgroundItems(folder);

    // item refers into items and background, whose nodes point to live menu items; both have to
    // outlive the cases.
    struct Case {
        const char* what;
        const Node& item;
        FinderCommand command;
        bool activates;
    };
    const std::vector<FileURL> selection = {FileURL(odd), plain};
    const Case cases[] = {
        {"New File › Folder", background.item("Halvane: New File").child("Folder"),
         FinderCommand(FinderAction::newFile, "folder", dir.url()), false},
        {"Copy as Path › Path", items.item("Halvane: Copy as Path").child("Path"),
         FinderCommand(FinderAction::copyPath, "posix", dir.url(), selection), false},
        {"Send To › Desktop", items.item("Halvane: Send To").child("Desktop"),
         FinderCommand(FinderAction::sendTo, "desktop", dir.url(), selection), false},
        {"Send To › Mail Recipient", items.item("Halvane: Send To").child("Mail Recipient"),
         FinderCommand(FinderAction::sendTo, "mail", dir.url(), selection), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sends and receives one command at a time, so the message belongs to this case. Of the
        // four only Mail Recipient asks for activation, as FinderSync::run decides.
        auto message = choose(c.item, *listener);
        EXPECT_TRUE(message.url == c.command.url()) << message.url << "\nexpected\n" << c.command.url();
        EXPECT_EQ(message.activate, c.activates);
    }
    // The bytes that are not UTF-8 travel as they are, percent-encoded.
    EXPECT_NE(cases[1].command.url().find("%FF%FE.txt"), std::string::npos);
}

TEST_F(NautilusModule, AnAbsentApplicationDoesNotHoldTheCaller) {
    // Nobody listens, and the program started in the application's place
    // never does: the send keeps trying for a while. The item's activation
    // must come back before that, so the listener opened only afterwards
    // still gets the command.
    const FileURL application(HALVANE_NAUTILUS_TEST_APPLICATION);
    Platform::FileSystem::createDirectories(application.deletingLastPathComponent());
    // A script that exits at once: it can be started, but it never opens the socket.
    Platform::FileSystem::writeFileAtomically(application, "#!/bin/sh\nexit 0\n", 0755);

    FileList folder({dir.path()});
    Menus background = backgroundItems(folder);
    nautilus_menu_item_activate(background.halvane().child("Go to Path…").item);

    auto listener = listen();
    ASSERT_TRUE(listener);
    auto received = listener->receive(30s);
    ASSERT_EQ(received.status, cc::ReceiveStatus::received);
    EXPECT_EQ(received.message, (cc::Message{FinderCommand(FinderAction::goTo, std::nullopt, dir.url()).url(), true}));
}

// Run by scripts/hung-mount-test only (left out of CTest's list): a drive
// whose FUSE daemon is stopped, so that anything touching its file system
// never returns, and a read-only drive stopped alike. Every menu, also one
// opened on the drive itself, comes back and lists the drive and a favourite
// folder on it, and leaves the read-only drive out.
class StoppedMount : public NautilusModule {};

TEST_F(StoppedMount, MenusAnswerAndListTheDrive) {
    const char* drive = std::getenv("HALVANE_STOPPED_DRIVE");
    const char* readOnly = std::getenv("HALVANE_STOPPED_READ_ONLY_DRIVE");
    if (!drive || !readOnly) GTEST_SKIP() << "scripts/hung-mount-test runs this with a stopped drive";
    const FileURL stick(drive);
    const std::string sealed = FileURL(readOnly).lastPathComponent();

    MarrowfenKit::MarrowfenConfig settings;
    settings.sendToFavorites = {stick.appending("Photos").path()};
    MarrowfenKit::ConfigFile::save(settings, MarrowfenKit::ConfigFile::inConfigFolder(dir / "config"));
    // The settings file is written and the variable set before a menu is asked for, since
    // sendToMenu() reads the settings while it builds the rows.
    TestSupport::ScopedEnvironment env("XDG_CONFIG_HOME", (dir / "config").path());

    const FileList local({dir.file("local.txt").path()});
    const FileList onDrive({stick.appending("report.txt").path()});
    // The selection is once in the test's own folder and once on the stopped drive, where even a
    // look at the file's type would hang.
    for (const FileList* files : {&local, &onDrive}) {
        Menus menus = fileItems(*files);
        const auto rows = menus.item("Halvane: Send To").labels();
        for (const char* row : {"Photos", "Desktop"}) {
            EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
        }
        EXPECT_NE(std::find(rows.begin(), rows.end(), stick.lastPathComponent()), rows.end());
        EXPECT_EQ(std::find(rows.begin(), rows.end(), sealed), rows.end());
    }
    // Coming back at all is most of the test: a call that touched the drive would not return.
    const FileList driveFolder({stick.path()});
    EXPECT_FALSE(backgroundItems(driveFolder).empty());
}
