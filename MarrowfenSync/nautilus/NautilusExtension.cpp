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
// user is in, and starts GNOME Files' own rename of a new file when asked
// there (where no keys can be typed into GNOME Files), and empties GNOME
// Files' cut once the application moved its items (CutEnd.h).
//
// On a Wayland display it also watches GNOME Files' clipboard, which the
// application cannot see while it lacks the focus, and reports GNOME Files'
// own cut and its end to the application (CutWatch.h). GTK is not part of
// the module API: its few functions are looked up in the process, which has
// GTK loaded; without them (the module loaded elsewhere) there is no watch
// and no rename.
//
// Where only the focused client may set the clipboard (Wayland), it puts the
// application's copied text or cut on GNOME Files' clipboard when the
// application asks (ClipboardWrites.h).
//
// The module runs inside the file manager's process: no exception leaves
// these functions, it writes nothing to standard output, and its one piece of
// state is the Extension below (FinderSync with its controller and
// workspace, the view log and its bus registration, the cut watch, the
// clipboard writes), plus the type GLib asks for. All of it is used on GNOME
// Files' main thread; sends leave it on the sender's own thread.

#include "ClipboardWrites.h"
#include "CutEnd.h"
#include "GtkFunctions.h"
#include "MarrowfenKit/FileManagerCut.h"
#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "MarrowfenSync/CutWatch.h"
#include "MarrowfenSync/FileManagerMenu.h"
#include "MarrowfenSync/FinderSync.h"
#include "MarrowfenSync/FinderSyncController.h"
#include "MarrowfenSync/ViewReport.h"
#include "Platform/Bundle.h"
#include "Platform/CommandChannel.h"
#include "Platform/FileSystem.h"
#include "Platform/InstallLayout.h"
#include "WindowOrder.h"

#include <gio/gio.h>
#include <glib-object.h>
// The header declares the module's entry points without C linkage of its own.
extern "C" {
#include <nautilus-extension.h>
}

#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

namespace Channel = Platform::CommandChannel;

// One message to send and how.
struct Send {
    Channel::Message message;
    Channel::SendOptions options;
};

// Sends messages in the order they were posted, on a thread of its own
// while there are any, so GNOME Files never waits for the application and a
// report is never overtaken by a later one. The thread holds the queue, so
// it may outlive the extension.
class SendQueue {
public:
    void post(std::vector<Send> sends) {
        std::lock_guard lock(state_->mutex);
        for (auto& send : sends) state_->waiting.push_back(std::move(send));
        if (state_->sending) return;
        state_->sending = true;
        std::thread([state = state_] {
            std::unique_lock lock(state->mutex);
            while (!state->waiting.empty()) {
                Send send = std::move(state->waiting.front());
                state->waiting.pop_front();
                lock.unlock();
                try {
                    Channel::send(send.message, send.options);
                } catch (...) {
                    // Boundary of the sending thread, inside the file manager's
                    // process: nothing may end it. Fire and forget: a message
                    // that was not delivered is reported nowhere.
                }
                lock.lock();
            }
            state->sending = false;
        }).detach();
    }

private:
    struct State {
        std::mutex mutex;
        std::deque<Send> waiting;
        bool sending = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Options that start the application of this module's installation when
// nobody listens (looked up at each send).
Channel::SendOptions startingOptions() {
    namespace Layout = Platform::InstallLayout;
    Channel::SendOptions options;
    if (auto found = Layout::find(Layout::Folder::programs, Layout::applicationProgram, moduleFolder())) {
        options.applicationPath = found->string();
    }
    return options;
}

// Sends each command through the queue, starting the application when
// nobody listens. A Paste Cut Items Here goes right behind the report of the
// cut GNOME Files holds, so the paste moves that cut even when the
// application never saw the clipboard.
class ChannelWorkspace : public MarrowfenSync::Workspace {
public:
    ChannelWorkspace(SendQueue& queue, const MarrowfenSync::CutWatch& cuts) : queue_(queue), cuts_(cuts) {}

    void open(const std::string& url, bool activates) override {
        const Channel::SendOptions options = startingOptions();
        std::vector<Send> sends;
        const auto command = MarrowfenKit::FinderCommand::fromURL(url);
        if (command && command->action == MarrowfenKit::FinderAction::pasteHere && cuts_.latest()) {
            sends.push_back(Send{Channel::Message{cuts_.latest()->url(), false}, options});
        }
        sends.push_back(Send{Channel::Message{url, activates}, options});
        queue_.post(std::move(sends));
    }

private:
    SendQueue& queue_;
    const MarrowfenSync::CutWatch& cuts_;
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

using MarrowfenNautilus::Gtk;

// GNOME Files' clipboard mark of copied and cut files.
constexpr const char* gnomeCopiedFilesType = "x-special/gnome-copied-files";

struct Extension {
    // The GTK functions, looked up once.
    const Gtk gtk = Gtk::lookUp();
    MarrowfenSync::StaticFinderSyncController controller;
    SendQueue sends;
    MarrowfenSync::CutWatch cuts;
    ChannelWorkspace workspace{sends, cuts};
    MarrowfenSync::FinderSync finderSync{controller, workspace, environment()};
    ViewReport::ViewLog views;
    // GNOME Files' clipboard written for the application, served beside the
    // view log.
    MarrowfenSync::ClipboardWrites clipboardWrites{gtk};
    // The view log's object on GNOME Files' connection, once registered.
    GDBusConnection* bus = nullptr;
    guint registration = 0;
    // The watched clipboard, its "changed" handler, and the number of the
    // latest change (an older read's result is dropped).
    GObject* clipboard = nullptr;
    gulong clipboardHandler = 0;
    std::uint64_t clipboardChange = 0;
};

Extension* extension = nullptr;
GType providerType = 0;

// Views() from the log: a(sas), most recent first.
GVariant* viewsReply() {
    GVariantBuilder views;
    g_variant_builder_init(&views, G_VARIANT_TYPE(ViewReport::viewsSignature.data()));
    for (const ViewReport::View& view : extension->views.views()) {
        GVariantBuilder selection;
        g_variant_builder_init(&selection, G_VARIANT_TYPE("as"));
        for (const std::string& uri : view.selection) g_variant_builder_add(&selection, "s", uri.c_str());
        g_variant_builder_add(&views, "(sas)", view.folder.c_str(), &selection);
    }
    return g_variant_new("(a(sas))", &views);
}

// StartRename(item): GNOME Files' own rename of the selection of its active
// window's view, only while the latest view selected exactly that item.
bool startRename(const std::string& itemURI) {
    const Gtk& gtk = extension->gtk;
    if (!gtk.activeWindow || !gtk.activateAction) return false;
    if (!extension->views.latestSelectionIs(itemURI)) return false;
    GApplication* application = g_application_get_default();
    if (!application) return false;
    GObject* window = gtk.activeWindow(application);
    return window && gtk.activateAction(window, "view.rename", nullptr);
}

// GNOME Files' clipboard as the end of its cut needs it (below).
MarrowfenNautilus::OwnClipboard ownClipboard();

void handleViewsCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    try {
        if (extension && ViewReport::viewsMethod == method) {
            g_dbus_method_invocation_return_value(invocation, viewsReply());
            return;
        }
        if (extension && ViewReport::windowsMethod == method) {
            g_dbus_method_invocation_return_value(invocation, MarrowfenNautilus::windowsReply(extension->gtk));
            return;
        }
        if (extension && ViewReport::startRenameMethod == method &&
            g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
            const gchar* item = nullptr;
            g_variant_get(parameters, "(&s)", &item);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", startRename(item) ? TRUE : FALSE));
            return;
        }
        if (extension && ViewReport::endCutMethod == method &&
            g_variant_is_of_type(parameters, G_VARIANT_TYPE("(as)"))) {
            const gchar** uris = nullptr;
            g_variant_get(parameters, "(^a&s)", &uris);
            std::vector<std::string> items(uris, uris + g_strv_length(const_cast<gchar**>(uris)));
            g_free(uris);
            // Answered once the clipboard's text was read.
            MarrowfenNautilus::endCut(ownClipboard(), items, [invocation, items](bool ended) {
                if (ended && extension) extension->cuts.movedAway(MarrowfenNautilus::cutItems(items));
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", ended ? TRUE : FALSE));
            });
            return;
        }
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "No such method");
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
    extension->clipboardWrites.registerOn(bus);
}

void unregisterViews() {
    if (!extension || extension->registration == 0) return;
    extension->clipboardWrites.unregister();
    g_dbus_connection_unregister_object(extension->bus, extension->registration);
    g_clear_object(&extension->bus);
    extension->registration = 0;
}

// ---- GNOME Files' clipboard ----------------------------------------------

// Hands the clipboard's text (nothing when it could not be read whole) to
// the cut watch and sends the report it asks for, without starting the
// application: a cut nobody listens to is told again ahead of a paste.
void clipboardRead(std::uint64_t change, std::optional<std::string_view> text, MarrowfenSync::ClipboardHolder holder) {
    if (!extension || change != extension->clipboardChange) return;
    if (auto report = extension->cuts.changed(text, holder)) {
        extension->sends.post({Send{{report->url(), false}, {}}});
    }
}

// Reads a stream to its end, at most CutWatch::maxTextBytes, then hands the
// text on.
struct TextRead {
    std::uint64_t change;
    GInputStream* stream;
    std::string text;
};

void readChunk(TextRead* read);

void chunkRead(GObject*, GAsyncResult* result, gpointer data) {
    auto* read = static_cast<TextRead*>(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(read->stream, result, &error);
    bool done = true;
    std::optional<std::string_view> text;
    try {
        if (bytes && g_bytes_get_size(bytes) == 0) {
            text = read->text;
        } else if (bytes && read->text.size() + g_bytes_get_size(bytes) <= MarrowfenSync::CutWatch::maxTextBytes) {
            gsize size = 0;
            const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
            read->text.append(chunk, size);
            done = false;
        }
        if (done) clipboardRead(read->change, text, MarrowfenSync::ClipboardHolder::another);
    } catch (...) {
        // Boundary of a GIO callback (C): the read ends here, and the cut is
        // not reported to the application.
        done = true;
    }
    if (bytes) g_bytes_unref(bytes);
    g_clear_error(&error);
    if (done) {
        g_input_stream_close(read->stream, nullptr, nullptr);
        g_object_unref(read->stream);
        delete read;
    } else {
        readChunk(read);
    }
}

void readChunk(TextRead* read) {
    g_input_stream_read_bytes_async(read->stream, 64 * 1024, G_PRIORITY_DEFAULT, nullptr, chunkRead, read);
}

void clipboardStreamOpened(GObject* clipboard, GAsyncResult* result, gpointer data) {
    const auto change = static_cast<std::uint64_t>(reinterpret_cast<guintptr>(data));
    if (!extension || !extension->gtk.readFinish) return;
    GError* error = nullptr;
    GInputStream* stream = extension->gtk.readFinish(clipboard, result, nullptr, &error);
    g_clear_error(&error);
    if (!stream) {
        try {
            clipboardRead(change, std::nullopt, MarrowfenSync::ClipboardHolder::another);
        } catch (...) {
            // Boundary of a GTK callback (C): the change is not reported.
        }
        return;
    }
    readChunk(new TextRead{change, stream, {}});
}

// GNOME Files' own contents: its value of the type that serializes to
// GNOME Files' mark, written into memory. (Reading our own process's
// clipboard through GTK would serialize it into a pipe on this thread and
// wait for a reader that never comes.)
struct Serializing {
    MarrowfenNautilus::OwnClipboard::MarkedText done;
    GOutputStream* memory;
};

// Hands the serialized text on (nothing when it failed).
void finishSerializing(Serializing* serializing, bool written) {
    try {
        auto* memory = G_MEMORY_OUTPUT_STREAM(serializing->memory);
        if (written) {
            const auto* bytes = static_cast<const char*>(g_memory_output_stream_get_data(memory));
            const gsize size = g_memory_output_stream_get_data_size(memory);
            serializing->done(std::string_view(bytes ? bytes : "", bytes ? size : 0));
        } else {
            serializing->done(std::nullopt);
        }
    } catch (...) {
        // Boundary of a GTK callback (C): whoever asked for the text gets
        // nothing more.
    }
    g_object_unref(serializing->memory);
    delete serializing;
}

// GTK gives the serialization's result without a source object.
void serialized(GObject*, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    const bool done = extension && extension->gtk.serializeFinish(result, &error);
    g_clear_error(&error);
    finishSerializing(static_cast<Serializing*>(data), done);
}

// The same for contents that carry GNOME Files' mark as bytes (a cut the
// application had written, ClipboardWrites.h).
void bytesWritten(GObject* provider, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    const bool done = extension && extension->gtk.writeMimeTypeFinish(provider, result, &error);
    g_clear_error(&error);
    finishSerializing(static_cast<Serializing*>(data), done);
}

// Whether `provider` offers GNOME Files' mark as bytes of its own.
bool offersMarkAsBytes(const Gtk& gtk, GObject* provider) {
    if (!gtk.writeMimeType || !gtk.writeMimeTypeFinish) return false;
    void* formats = gtk.refFormats(provider);
    if (!formats) return false;
    const bool offered = gtk.hasMimeType(formats, gnomeCopiedFilesType);
    gtk.unrefFormats(formats);
    return offered;
}

// The type of `provider`'s values that serializes to GNOME Files' mark;
// 0 when there is none.
GType markedType(const Gtk& gtk, GObject* provider) {
    void* formats = gtk.refFormats(provider);
    if (!formats) return 0;
    gsize count = 0;
    const GType* types = gtk.formatTypes(formats, &count);
    GType found = 0;
    for (gsize i = 0; types && i < count && !found; ++i) {
        void* serializable = gtk.serializableFormats(gtk.formatsForType(types[i]));
        if (serializable && gtk.hasMimeType(serializable, gnomeCopiedFilesType)) found = types[i];
        if (serializable) gtk.unrefFormats(serializable);
    }
    gtk.unrefFormats(formats);
    return found;
}

void readOwnContents(GObject* provider, MarrowfenNautilus::OwnClipboard::MarkedText done) {
    const Gtk& gtk = extension->gtk;
    const GType type = markedType(gtk, provider);
    if (!type && offersMarkAsBytes(gtk, provider)) {
        GOutputStream* memory = g_memory_output_stream_new_resizable();
        gtk.writeMimeType(provider, gnomeCopiedFilesType, memory, G_PRIORITY_DEFAULT, nullptr, bytesWritten,
                          new Serializing{std::move(done), memory});
        return;
    }
    GValue value = G_VALUE_INIT;
    GError* error = nullptr;
    if (type) g_value_init(&value, type);
    if (!type || !gtk.value(provider, &value, &error)) {
        g_clear_error(&error);
        if (type) g_value_unset(&value);
        done(std::nullopt);
        return;
    }
    GOutputStream* memory = g_memory_output_stream_new_resizable();
    gtk.serializeAsync(memory, gnomeCopiedFilesType, &value, G_PRIORITY_DEFAULT, nullptr, serialized,
                       new Serializing{std::move(done), memory});
    g_value_unset(&value);
}

MarrowfenNautilus::OwnClipboard ownClipboard() {
    // The display's clipboard, on X11 as on Wayland.
    auto clipboard = []() -> GObject* {
        if (!extension || !extension->gtk.canWatchClipboard() || !extension->gtk.setContent) return nullptr;
        GObject* display = extension->gtk.defaultDisplay();
        return display ? extension->gtk.clipboard(display) : nullptr;
    };
    return {
        [clipboard]() -> GObject* {
            GObject* own = clipboard();
            return own ? extension->gtk.content(own) : nullptr;
        },
        readOwnContents,
        [clipboard] {
            if (GObject* own = clipboard()) extension->gtk.setContent(own, nullptr);
        },
    };
}

void clipboardChanged(GObject* clipboard, gpointer) {
    try {
        if (!extension || !extension->gtk.canWatchClipboard()) return;
        const std::uint64_t change = ++extension->clipboardChange;
        if (GObject* provider = extension->gtk.content(clipboard)) {
            readOwnContents(provider, [change](std::optional<std::string_view> text) {
                clipboardRead(change, text, MarrowfenSync::ClipboardHolder::fileManager);
            });
            return;
        }
        static const char* types[] = {gnomeCopiedFilesType, nullptr};
        extension->gtk.readAsync(clipboard, types, G_PRIORITY_DEFAULT, nullptr, clipboardStreamOpened,
                                 reinterpret_cast<gpointer>(static_cast<guintptr>(change)));
    } catch (...) {
        // Boundary of a GObject signal handler (C): the change is not read.
    }
}

// Watches the clipboard of GNOME Files' display once there is one, on a
// Wayland display only: on X11 the application watches the clipboard itself.
void watchClipboard() {
    if (!extension || extension->clipboard) return;
    const Gtk& gtk = extension->gtk;
    if (!gtk.canWatchClipboard()) return;
    GObject* display = gtk.defaultDisplay();
    if (!display || std::strncmp(G_OBJECT_TYPE_NAME(display), "GdkWayland", 10) != 0) return;
    GObject* clipboard = gtk.clipboard(display);
    if (!clipboard) return;
    extension->clipboard = G_OBJECT(g_object_ref(clipboard));
    extension->clipboardHandler = g_signal_connect(clipboard, "changed", G_CALLBACK(clipboardChanged), nullptr);
}

void unwatchClipboard() {
    if (!extension || !extension->clipboard) return;
    g_signal_handler_disconnect(extension->clipboard, extension->clipboardHandler);
    g_clear_object(&extension->clipboard);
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
        watchClipboard();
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
        unwatchClipboard();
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
