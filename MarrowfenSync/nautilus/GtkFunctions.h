#pragma once
// The GTK 4 functions the module calls. GTK is not part of the module API,
// so they are looked up once in GNOME Files' process (which links GTK) when
// the module starts; each is null where GTK is not loaded, and every user
// asks first whether the functions it needs are all there. GdkDisplay,
// GdkClipboard, GdkContentProvider and GtkWindow are GObjects;
// GdkContentFormats is opaque.

#include <gio/gio.h>
#include <glib-object.h>

namespace MarrowfenNautilus {

struct Gtk {
    // The display and its clipboard.
    using GetDefaultDisplay = GObject* (*)();
    using GetClipboard = GObject* (*)(GObject* display);
    using Sync = void (*)(GObject* display);
    // Reading the clipboard.
    using ReadAsync = void (*)(GObject* clipboard, const char** mimeTypes, int priority, GCancellable*,
                               GAsyncReadyCallback, gpointer);
    using ReadFinish = GInputStream* (*)(GObject* clipboard, GAsyncResult*, const char** mimeType, GError**);
    using GetContent = GObject* (*)(GObject* clipboard);
    using IsLocal = gboolean (*)(GObject* clipboard);
    using RefFormats = void* (*)(GObject* provider);
    using FormatTypes = const GType* (*)(const void* formats, gsize* count);
    using UnrefFormats = void (*)(void* formats);
    using FormatsForType = void* (*)(GType type);
    using SerializableFormats = void* (*)(void* formats);
    using HasMimeType = gboolean (*)(const void* formats, const char* mimeType);
    using GetValue = gboolean (*)(GObject* provider, GValue* value, GError**);
    using SerializeAsync = void (*)(GOutputStream*, const char* mimeType, const GValue*, int priority, GCancellable*,
                                    GAsyncReadyCallback, gpointer);
    using SerializeFinish = gboolean (*)(GAsyncResult*, GError**);
    using WriteMimeType = void (*)(GObject* provider, const char* mimeType, GOutputStream*, int priority, GCancellable*,
                                   GAsyncReadyCallback, gpointer);
    using WriteMimeTypeFinish = gboolean (*)(GObject* provider, GAsyncResult*, GError**);
    // Writing the clipboard.
    using NewForBytes = GObject* (*)(const char* mimeType, GBytes* bytes);
    using NewUnion = GObject* (*)(GObject** providers, gsize count);
    using SetContent = gboolean (*)(GObject* clipboard, GObject* provider);
    // The application's windows.
    using ActiveWindow = GObject* (*)(GApplication* application);
    using IsActive = gboolean (*)(GObject* window);
    using ActivateAction = gboolean (*)(GObject* widget, const char* name, GVariant* arguments);
    using GetWindows = GList* (*)(GApplication* application);
    using WindowType = GType (*)();
    using WindowId = guint (*)(GObject* window);

    GetDefaultDisplay defaultDisplay = nullptr;
    GetClipboard clipboard = nullptr;
    Sync sync = nullptr;
    ReadAsync readAsync = nullptr;
    ReadFinish readFinish = nullptr;
    GetContent content = nullptr;
    IsLocal isLocal = nullptr;
    RefFormats refFormats = nullptr;
    FormatTypes formatTypes = nullptr;
    UnrefFormats unrefFormats = nullptr;
    FormatsForType formatsForType = nullptr;
    SerializableFormats serializableFormats = nullptr;
    HasMimeType hasMimeType = nullptr;
    GetValue value = nullptr;
    SerializeAsync serializeAsync = nullptr;
    SerializeFinish serializeFinish = nullptr;
    WriteMimeType writeMimeType = nullptr;
    WriteMimeTypeFinish writeMimeTypeFinish = nullptr;
    NewForBytes newForBytes = nullptr;
    NewUnion newUnion = nullptr;
    SetContent setContent = nullptr;
    ActiveWindow activeWindow = nullptr;
    IsActive isActive = nullptr;
    ActivateAction activateAction = nullptr;
    GetWindows windows = nullptr;
    WindowType applicationWindowType = nullptr;
    WindowId windowId = nullptr;

    // Everything the clipboard watch calls.
    bool canWatchClipboard() const {
        return defaultDisplay && clipboard && readAsync && readFinish && content && refFormats && formatTypes &&
               unrefFormats && formatsForType && serializableFormats && hasMimeType && value && serializeAsync &&
               serializeFinish;
    }
    // Everything a write of the clipboard calls.
    bool canWriteClipboard() const {
        return defaultDisplay && clipboard && newForBytes && newUnion && setContent && sync && isLocal && content &&
               activeWindow && isActive;
    }
    // Everything the list of windows calls.
    bool canListWindows() const { return windows && applicationWindowType && windowId; }

    // The functions as the process has them.
    static Gtk lookUp();
};

}  // namespace MarrowfenNautilus
