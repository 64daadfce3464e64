// The extension module GNOME Files loads from its extension folder. It
// registers one type that gives GNOME Files the extension's menus: the menu
// on selected items and the menu on a folder's background, each as an item
// named after the extension's toolbar item with the submenus beside it
// (FileManagerMenu.h), built by FinderSync like every other file manager's
// menu. Choosing an item runs FinderSync with the
// item's tag and what the menu was opened on; the command goes to the
// application over the command channel on a thread of its own, so a slow or
// missing application never holds a window.
//
// The module runs inside the file manager's process: no exception leaves
// these functions, it writes nothing to standard output, and its one piece of
// state is the Extension below (FinderSync with its controller and
// workspace), plus the type GLib asks for.

#include "MarrowfenKit/TemplateCatalog.h"
#include "MarrowfenSync/FileManagerMenu.h"
#include "MarrowfenSync/FinderSync.h"
#include "MarrowfenSync/FinderSyncController.h"
#include "Platform/Bundle.h"
#include "Platform/CommandChannel.h"
#include "Platform/FileSystem.h"
#include "Platform/InstallLayout.h"

#include <gio/gio.h>
#include <glib-object.h>
// The header declares the module's entry points without C linkage of its own.
extern "C" {
#include <nautilus-extension.h>
}

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using MarrowfenSync::FileManagerItem;
using MarrowfenSync::MenuRequest;
using Platform::FileURL;

// The folder this module was loaded from. The application and the resource
// bundles are found from it (Platform/InstallLayout.h), not from GNOME Files'
// own program.
std::filesystem::path moduleFolder() {
    static int marker;
    return Platform::InstallLayout::folderOfCodeAt(&marker);
}

// Sends each command on a thread of its own. The thread holds copies of all
// it needs, so it may outlive the menu and the extension.
class ChannelWorkspace : public MarrowfenSync::Workspace {
public:
    void open(const std::string& url, bool activates) override {
        namespace Layout = Platform::InstallLayout;
        Platform::CommandChannel::SendOptions options;
        // The program started when nobody listens, looked up at each send.
        if (auto found = Layout::find(Layout::Folder::programs, Layout::applicationProgram, moduleFolder())) {
            options.applicationPath = found->string();
        }
        std::thread([message = Platform::CommandChannel::Message{url, activates}, options] {
            try {
                Platform::CommandChannel::send(message, options);
            } catch (...) {
                // Fire and forget: nothing is reported inside the file manager.
            }
        }).detach();
    }
};

// The built-in templates without ever stopping the file manager: the core
// library's resource bundle of this module's installation (or build folder);
// without it, the templates that need no bundled file.
MarrowfenSync::FinderSyncEnvironment environment() {
    auto environment = MarrowfenSync::FinderSyncEnvironment::standard();
    environment.builtInTemplates = [] {
        std::optional<FileURL> office;
        if (auto bundle = Platform::Bundle::find("MarrowfenKit_MarrowfenKit", moduleFolder())) {
            FileURL templates = FileURL(bundle->string()).appending("Templates");
            if (Platform::FileSystem::exists(templates)) office = templates;
        }
        return MarrowfenKit::TemplateCatalog::builtIn(office);
    };
    return environment;
}

struct Extension {
    MarrowfenSync::StaticFinderSyncController controller;
    ChannelWorkspace workspace;
    MarrowfenSync::FinderSync finderSync{controller, workspace, environment()};
};

Extension* extension = nullptr;
GType providerType = 0;

constexpr const char* requestKey = "marrowfen-menu-request";

using SharedRequest = std::shared_ptr<const MenuRequest>;

void deleteRequest(gpointer data) { delete static_cast<SharedRequest*>(data); }

// The item's local path; none for a location without one (a network share
// that is not mounted locally). Names are bytes: the path comes from the
// location, never from a display name.
std::optional<FileURL> localPath(NautilusFileInfo* file) {
    GFile* location = nautilus_file_info_get_location(file);
    if (!location) return std::nullopt;
    char* path = g_file_get_path(location);
    g_object_unref(location);
    if (!path) return std::nullopt;
    FileURL url{std::string(path)};
    g_free(path);
    if (url.path().empty() || url.path()[0] != '/') return std::nullopt;
    return url;
}

void activate(NautilusMenuItem* item, gpointer) {
    try {
        if (!extension) return;
        auto* request = static_cast<SharedRequest*>(g_object_get_data(G_OBJECT(item), requestKey));
        char* name = nullptr;
        g_object_get(item, "name", &name, nullptr);
        auto tag = name ? MarrowfenSync::tagOfItemName(name) : std::nullopt;
        g_free(name);
        if (!request || !*request || !tag) return;
        MarrowfenSync::present(**request, extension->controller);
        extension->finderSync.run(*tag);
    } catch (...) {
        // Nothing crosses into the file manager.
    }
}

NautilusMenuItem* makeItem(const FileManagerItem& entry, const SharedRequest& request) {
    // Labels are shown by the toolkit, which takes UTF-8 only (a drive's
    // name may hold other bytes).
    char* label = g_utf8_make_valid(entry.label.c_str(), static_cast<gssize>(entry.label.size()));
    NautilusMenuItem* item =
        nautilus_menu_item_new(entry.name.c_str(), label, nullptr, entry.icon ? entry.icon->c_str() : nullptr);
    g_free(label);
    if (!entry.sensitive) g_object_set(item, "sensitive", FALSE, nullptr);
    if (entry.tag) {
        g_object_set_data_full(G_OBJECT(item), requestKey, new SharedRequest(request), deleteRequest);
        g_signal_connect(item, "activate", G_CALLBACK(activate), nullptr);
    }
    if (!entry.submenu.empty()) {
        NautilusMenu* menu = nautilus_menu_new();
        for (const auto& child : entry.submenu) {
            NautilusMenuItem* childItem = makeItem(child, request);
            nautilus_menu_append_item(menu, childItem);
            g_object_unref(childItem);
        }
        nautilus_menu_item_set_submenu(item, menu);
        g_object_unref(menu);
    }
    return item;
}

GList* menuFor(const MenuRequest& request) {
    MarrowfenSync::present(request, extension->controller);
    auto menu = extension->finderSync.menu(request.kind);
    const auto shared = std::make_shared<const MenuRequest>(request);
    GList* items = nullptr;
    for (const auto& entry : MarrowfenSync::fileManagerMenu(menu, extension->finderSync.toolbarItemName())) {
        items = g_list_append(items, makeItem(entry, shared));
    }
    return items;
}

GList* getFileItems(NautilusMenuProvider*, GList* files) {
    try {
        if (!extension) return nullptr;
        std::vector<FileURL> paths;
        for (GList* node = files; node; node = node->next) {
            auto path = localPath(NAUTILUS_FILE_INFO(node->data));
            if (!path) return nullptr;
            paths.push_back(std::move(*path));
        }
        auto request = MarrowfenSync::itemsRequest(std::move(paths));
        return request ? menuFor(*request) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

GList* getBackgroundItems(NautilusMenuProvider*, NautilusFileInfo* folder) {
    try {
        if (!extension || !folder) return nullptr;
        auto path = localPath(folder);
        return path ? menuFor(MarrowfenSync::containerRequest(std::move(*path))) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void initializeMenuProvider(gpointer interface, gpointer) {
    auto* provider = static_cast<NautilusMenuProviderInterface*>(interface);
    provider->get_file_items = getFileItems;
    provider->get_background_items = getBackgroundItems;
}

struct MenuProvider {
    GObject parent;
};

struct MenuProviderClass {
    GObjectClass parent;
};

}  // namespace

extern "C" {

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module) {
    try {
        static const GTypeInfo typeInfo = {
            sizeof(MenuProviderClass), nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(MenuProvider), 0, nullptr,
            nullptr};
        static const GInterfaceInfo menuProviderInfo = {initializeMenuProvider, nullptr, nullptr};
        providerType = g_type_module_register_type(module, G_TYPE_OBJECT, "MarrowfenSyncMenuProvider", &typeInfo,
                                                   static_cast<GTypeFlags>(0));
        g_type_module_add_interface(module, providerType, NAUTILUS_TYPE_MENU_PROVIDER, &menuProviderInfo);
        if (!extension) extension = new Extension();
    } catch (...) {
        providerType = 0;
    }
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) {
    try {
        delete extension;
    } catch (...) {
    }
    extension = nullptr;
}

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* num_types) {
    *types = &providerType;
    *num_types = providerType ? 1 : 0;
}

}  // extern "C"
