/*
 * Fills a table of function pointers by looking up each GTK and GDK function by name in the
 * running process. Nothing is loaded or linked here, so a name the process lacks leaves its
 * pointer null. The can... checks in the header then tell callers which groups of functions are
 * complete.
 */
#include "GtkFunctions.h"

#include <dlfcn.h>

namespace MarrowfenNautilus {

namespace {

// The cast is unchecked: the compiler cannot compare Function with the real C signature, so the
// alias and the name passed in must be kept in step by hand.
template <class Function>
Function symbol(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

Gtk Gtk::lookUp() {
    Gtk gtk;
    gtk.defaultDisplay = symbol<GetDefaultDisplay>("gdk_display_get_default");
    gtk.clipboard = symbol<GetClipboard>("gdk_display_get_clipboard");
    // A missing function disables only what depends on it: with sync null, canWriteClipboard() is
    // false, while canWatchClipboard() can still be true.
    gtk.sync = symbol<Sync>("gdk_display_sync");
    gtk.readAsync = symbol<ReadAsync>("gdk_clipboard_read_async");
    gtk.readFinish = symbol<ReadFinish>("gdk_clipboard_read_finish");
    gtk.content = symbol<GetContent>("gdk_clipboard_get_content");
    gtk.isLocal = symbol<IsLocal>("gdk_clipboard_is_local");
    gtk.refFormats = symbol<RefFormats>("gdk_content_provider_ref_formats");
    gtk.formatTypes = symbol<FormatTypes>("gdk_content_formats_get_gtypes");
    gtk.unrefFormats = symbol<UnrefFormats>("gdk_content_formats_unref");
    gtk.formatsForType = symbol<FormatsForType>("gdk_content_formats_new_for_gtype");
    gtk.serializableFormats = symbol<SerializableFormats>("gdk_content_formats_union_serialize_mime_types");
    gtk.hasMimeType = symbol<HasMimeType>("gdk_content_formats_contain_mime_type");
    gtk.value = symbol<GetValue>("gdk_content_provider_get_value");
    gtk.serializeAsync = symbol<SerializeAsync>("gdk_content_serialize_async");
    gtk.serializeFinish = symbol<SerializeFinish>("gdk_content_serialize_finish");
    gtk.writeMimeType = symbol<WriteMimeType>("gdk_content_provider_write_mime_type_async");
    gtk.writeMimeTypeFinish = symbol<WriteMimeTypeFinish>("gdk_content_provider_write_mime_type_finish");
    gtk.newForBytes = symbol<NewForBytes>("gdk_content_provider_new_for_bytes");
    gtk.newUnion = symbol<NewUnion>("gdk_content_provider_new_union");
    gtk.setContent = symbol<SetContent>("gdk_clipboard_set_content");
    gtk.activeWindow = symbol<ActiveWindow>("gtk_application_get_active_window");
    gtk.isActive = symbol<IsActive>("gtk_window_is_active");
    // No can... check covers this pointer, so whoever calls it has to test it for null first.
    gtk.activateAction = symbol<ActivateAction>("gtk_widget_activate_action_variant");
    gtk.windows = symbol<GetWindows>("gtk_application_get_windows");
    gtk.applicationWindowType = symbol<WindowType>("gtk_application_window_get_type");
    gtk.windowId = symbol<WindowId>("gtk_application_window_get_id");
    return gtk;
}

}  // namespace MarrowfenNautilus
