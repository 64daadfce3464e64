#include "WindowOrder.h"

#include "MarrowfenSync/ViewReport.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <string>

namespace MarrowfenNautilus {

namespace {

// The GTK 4 functions used here, from the process; null where GTK is not
// loaded.
struct GtkWindows {
    using GetWindows = GList* (*)(GApplication* application);
    using WindowType = GType (*)();
    using WindowId = guint (*)(GObject* window);

    GetWindows windows = reinterpret_cast<GetWindows>(dlsym(RTLD_DEFAULT, "gtk_application_get_windows"));
    WindowType applicationWindowType =
        reinterpret_cast<WindowType>(dlsym(RTLD_DEFAULT, "gtk_application_window_get_type"));
    WindowId id = reinterpret_cast<WindowId>(dlsym(RTLD_DEFAULT, "gtk_application_window_get_id"));

    bool available() const { return windows && applicationWindowType && id; }
};

}  // namespace

GVariant* windowsReply() {
    static const GtkWindows gtk;
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE(MarrowfenSync::ViewReport::windowsSignature.data()));
    GApplication* application = g_application_get_default();
    const char* base = application ? g_application_get_dbus_object_path(application) : nullptr;
    if (gtk.available() && base) {
        const GType windowType = gtk.applicationWindowType();
        // The list belongs to GTK; it is read, not kept.
        for (GList* node = gtk.windows(application); node; node = node->next) {
            auto* window = static_cast<GObject*>(node->data);
            // Dialogs are windows of the application too, with no actions
            // of their own on the bus: only application windows have an id.
            if (!window || !G_TYPE_CHECK_INSTANCE_TYPE(window, windowType)) continue;
            const guint id = gtk.id(window);
            if (id == 0) continue;
            const std::string path = std::string(base) + "/window/" + std::to_string(id);
            g_variant_builder_add(&paths, "s", path.c_str());
        }
    }
    return g_variant_new("(as)", &paths);
}

}  // namespace MarrowfenNautilus
