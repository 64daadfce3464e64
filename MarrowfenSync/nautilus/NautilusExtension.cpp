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
// It also keeps a log of GNOME Files' views (each folder with its selected
// items, ViewReport), fed by the menu requests GNOME Files makes whenever a
// view's selection changes, and answers it on GNOME Files' own session-bus
// connection, so the application can ask for the selection of the window the
// user is in.
//
// The module runs inside the file manager's process: no exception leaves
// these functions, it writes nothing to standard output, and its one piece of
// state is the Extension below (FinderSync with its controller and
// workspace, the view log and its bus registration), plus the type GLib asks
// for. All of it is used on GNOME Files' main thread.

#include "MarrowfenKit/TemplateCatalog.h"
#include "MarrowfenSync/FileManagerMenu.h"
#include "MarrowfenSync/FinderSync.h"
#include "MarrowfenSync/FinderSyncController.h"
#include "MarrowfenSync/ViewReport.h"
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
                // Boundary of the sending thread, inside the file manager's
                // process: nothing may end it. Fire and forget: a command that
                // was not delivered is reported nowhere.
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

namespace ViewReport = MarrowfenSync::ViewReport;

struct Extension {
    MarrowfenSync::StaticFinderSyncController controller;
    ChannelWorkspace workspace;
    MarrowfenSync::FinderSync finderSync{controller, workspace, environment()};
    ViewReport::ViewLog views;
    // The view log's object on GNOME Files' connection, once registered.
    GDBusConnection* bus = nullptr;
    guint registration = 0;
};

Extension* extension = nullptr;
GType providerType = 0;

// Answers Views() from the log: a(sas), most recent first.
void handleViewsCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                     GDBusMethodInvocation* invocation, gpointer) {
    try {
        if (!extension || ViewReport::viewsMethod != method) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                       "No such method");
            return;
        }
        GVariantBuilder views;
        g_variant_builder_init(&views, G_VARIANT_TYPE(ViewReport::viewsSignature.data()));
        for (const ViewReport::View& view : extension->views.views()) {
            GVariantBuilder selection;
            g_variant_builder_init(&selection, G_VARIANT_TYPE("as"));
            for (const std::string& uri : view.selection) g_variant_builder_add(&selection, "s", uri.c_str());
            g_variant_builder_add(&views, "(sas)", view.folder.c_str(), &selection);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(sas))", &views));
    } catch (...) {
        // Boundary of a D-Bus method handler (a C callback of GLib): the
        // caller gets the error "No answer".
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "No answer");
    }
}

// Registers the log's object on the connection of GNOME Files' application,
// once it has one (not while the module is loaded elsewhere).
void registerViews() {
    if (!extension || extension->registration != 0) return;
    GApplication* application = g_application_get_default();
    GDBusConnection* bus = application ? g_application_get_dbus_connection(application) : nullptr;
    if (!bus) return;
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(ViewReport::introspection.data(), nullptr);
    if (!node || !node->interfaces || !node->interfaces[0]) return;
    static const GDBusInterfaceVTable vtable = {handleViewsCall, nullptr, nullptr, {}};
    const guint id = g_dbus_connection_register_object(bus, ViewReport::objectPath.data(), node->interfaces[0], &vtable,
                                                       nullptr, nullptr, nullptr);
    if (id == 0) return;
    extension->bus = G_DBUS_CONNECTION(g_object_ref(bus));
    extension->registration = id;
}

void unregisterViews() {
    if (!extension || extension->registration == 0) return;
    g_dbus_connection_unregister_object(extension->bus, extension->registration);
    g_clear_object(&extension->bus);
    extension->registration = 0;
}

// A location's URI as GNOME Files gives it (names percent-encoded).
std::string uriOf(NautilusFileInfo* file) {
    char* uri = nautilus_file_info_get_uri(file);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

constexpr const char* requestKey = "marrowfen-menu-request";

using SharedRequest = std::shared_ptr<const MenuRequest>;

void deleteRequest(gpointer data) {
    delete static_cast<SharedRequest*>(data);
}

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
        // Boundary of a menu item's C callback: nothing crosses into the file
        // manager; the command is not run, and nothing reports it there.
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
        std::vector<std::string> uris;
        for (GList* node = files; node; node = node->next) uris.push_back(uriOf(NAUTILUS_FILE_INFO(node->data)));
        extension->views.noteSelection(std::move(uris));
        std::vector<FileURL> paths;
        for (GList* node = files; node; node = node->next) {
            auto path = localPath(NAUTILUS_FILE_INFO(node->data));
            if (!path) return nullptr;
            paths.push_back(std::move(*path));
        }
        auto request = MarrowfenSync::itemsRequest(std::move(paths));
        return request ? menuFor(*request) : nullptr;
    } catch (...) {
        // Boundary of the menu provider's C entry point: the file manager
        // shows its menu without ours.
        return nullptr;
    }
}

GList* getBackgroundItems(NautilusMenuProvider*, NautilusFileInfo* folder) {
    try {
        if (!extension || !folder) return nullptr;
        extension->views.noteFolder(uriOf(folder));
        registerViews();
        auto path = localPath(folder);
        return path ? menuFor(MarrowfenSync::containerRequest(std::move(*path))) : nullptr;
    } catch (...) {
        // Boundary of the menu provider's C entry point, as above.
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
        static const GTypeInfo typeInfo = {sizeof(MenuProviderClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                                           sizeof(MenuProvider),      0,       nullptr, nullptr};
        static const GInterfaceInfo menuProviderInfo = {initializeMenuProvider, nullptr, nullptr};
        providerType = g_type_module_register_type(module, G_TYPE_OBJECT, "MarrowfenSyncMenuProvider", &typeInfo,
                                                   static_cast<GTypeFlags>(0));
        g_type_module_add_interface(module, providerType, NAUTILUS_TYPE_MENU_PROVIDER, &menuProviderInfo);
        if (!extension) extension = new Extension();
    } catch (...) {
        // Boundary of the module's C entry point: with no type registered the
        // file manager runs without our menus.
        providerType = 0;
    }
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) {
    try {
        unregisterViews();
        delete extension;
    } catch (...) {
        // Boundary of the module's C entry point: the module is let go of
        // either way.
    }
    extension = nullptr;
}

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* num_types) {
    *types = &providerType;
    *num_types = providerType ? 1 : 0;
}

}  // extern "C"
