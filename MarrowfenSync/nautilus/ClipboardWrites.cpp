#include "ClipboardWrites.h"

#include "GtkFunctions.h"
#include "MarrowfenSync/FileManagerClipboard.h"
#include "Platform/CommandChannel.h"

#include <glib-object.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MarrowfenSync {

namespace {

namespace Clipboard = FileManagerClipboard;
using Clipboard::Format;

using MarrowfenNautilus::Gtk;

// Whether one of GNOME Files' windows has the focus: its most recently
// focused window is active now.
bool hasFocus(const Gtk& gtk) {
    GApplication* application = g_application_get_default();
    GObject* window = application ? gtk.activeWindow(application) : nullptr;
    return window && gtk.isActive(window);
}

// Puts the formats on GNOME Files' clipboard; true when, after a round trip
// to the compositor, the clipboard is still ours and holds them.
bool write(const Gtk& gtk, const std::vector<Format>& formats) {
    if (!gtk.canWriteClipboard() || formats.empty() || !hasFocus(gtk)) return false;
    GObject* display = gtk.defaultDisplay();
    GObject* clipboard = display ? gtk.clipboard(display) : nullptr;
    if (!clipboard) return false;

    std::vector<GObject*> providers;
    for (const Format& format : formats) {
        GBytes* bytes = g_bytes_new(format.bytes.data(), format.bytes.size());
        providers.push_back(gtk.newForBytes(format.type.c_str(), bytes));
        g_bytes_unref(bytes);
    }
    // The union takes the providers.
    GObject* content = gtk.newUnion(providers.data(), providers.size());
    bool written = false;
    if (gtk.setContent(clipboard, content)) {
        // A compositor that refuses the selection cancels it before it
        // answers the round trip, and GTK then gives the clipboard up.
        gtk.sync(display);
        written = gtk.isLocal(clipboard) && gtk.content(clipboard) == content;
    }
    g_object_unref(content);
    return written;
}

// The bytes of an "ay" value.
std::string bytesOf(GVariant* value) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(value, &size, 1));
    return std::string(data ? data : "", data ? size : 0);
}

// The formats a call asks for; nothing for a call this object does not take.
std::optional<std::vector<Format>> formatsOf(const gchar* method, GVariant* parameters) {
    if (Clipboard::setTextMethod == method && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ay)"))) {
        GVariant* text = g_variant_get_child_value(parameters, 0);
        auto formats = Clipboard::textFormats(bytesOf(text));
        g_variant_unref(text);
        return formats;
    }
    if (Clipboard::setCutMethod == method && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(aay)"))) {
        GVariant* list = g_variant_get_child_value(parameters, 0);
        std::vector<std::string> paths;
        const gsize count = g_variant_n_children(list);
        for (gsize i = 0; i < count; ++i) {
            GVariant* path = g_variant_get_child_value(list, i);
            paths.push_back(bytesOf(path));
            g_variant_unref(path);
        }
        g_variant_unref(list);
        return Clipboard::cutFormats(paths);
    }
    return std::nullopt;
}

// How long GNOME Files' main thread may wait for the application's command
// socket to take the connection that names its process. The application
// accepts on a thread of its own, so it answers at once while it runs; one
// that does not is refused rather than left to hold GNOME Files' windows.
constexpr std::chrono::milliseconds applicationAnswerLimit(20);

// A call waiting for the bus to say which process made it.
struct Pending {
    GDBusMethodInvocation* invocation;
    std::vector<Format> formats;
    Gtk gtk;  // a copy: the call may be answered after the object is gone

    ~Pending() { g_object_unref(invocation); }
};

void callerKnown(GObject* bus, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    g_clear_error(&error);
    try {
        std::optional<int> caller;
        if (reply) {
            guint32 pid = 0;
            g_variant_get(reply, "(u)", &pid);
            caller = static_cast<int>(pid);
            g_variant_unref(reply);
        }
        const auto application = Platform::CommandChannel::listenerProcess(std::nullopt, applicationAnswerLimit);
        if (!caller || !application || *caller != *application) {
            g_dbus_method_invocation_return_dbus_error(pending->invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                       "Only the running application may write the clipboard");
            return;
        }
        const bool written = write(pending->gtk, pending->formats);
        g_dbus_method_invocation_return_value(pending->invocation, g_variant_new("(b)", written ? TRUE : FALSE));
    } catch (...) {
        // Boundary of a GIO callback (C) inside the file manager's process:
        // the caller gets the error "No answer" and nothing was written.
        g_dbus_method_invocation_return_dbus_error(pending->invocation, "org.freedesktop.DBus.Error.Failed",
                                                   "No answer");
    }
}

void handleCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer gtk) {
    try {
        auto formats = formatsOf(method, parameters);
        if (!formats || !sender) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                       "Nothing to write");
            return;
        }
        // Which process called is asked of the bus; the answer decides.
        auto* pending = new Pending{G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)), std::move(*formats),
                                    *static_cast<const Gtk*>(gtk)};
        g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetConnectionUnixProcessID", g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
                               G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, callerKnown, pending);
    } catch (...) {
        // Boundary of a D-Bus method handler (a C callback of GLib): the
        // caller gets the error "No answer" and nothing is written.
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "No answer");
    }
}

}  // namespace

ClipboardWrites::~ClipboardWrites() {
    unregister();
}

bool ClipboardWrites::registerOn(GDBusConnection* bus) {
    if (registration_ != 0) return true;
    if (!bus) return false;
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(Clipboard::introspection.data(), nullptr);
    if (!node || !node->interfaces || !node->interfaces[0]) return false;
    static const GDBusInterfaceVTable vtable = {handleCall, nullptr, nullptr, {}};
    const guint id = g_dbus_connection_register_object(bus, Clipboard::objectPath.data(), node->interfaces[0], &vtable,
                                                       const_cast<MarrowfenNautilus::Gtk*>(&gtk_), nullptr, nullptr);
    if (id == 0) return false;
    bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    registration_ = id;
    return true;
}

void ClipboardWrites::unregister() {
    if (registration_ == 0) return;
    g_dbus_connection_unregister_object(bus_, registration_);
    g_clear_object(&bus_);
    registration_ = 0;
}

}  // namespace MarrowfenSync
