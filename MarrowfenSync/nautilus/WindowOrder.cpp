#include "WindowOrder.h"

#include "MarrowfenSync/ViewReport.h"

#include <gio/gio.h>

#include <string>

namespace MarrowfenNautilus {

GVariant* windowsReply(const Gtk& gtk) {
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE(MarrowfenSync::ViewReport::windowsSignature.data()));
    GApplication* application = g_application_get_default();
    const char* base = application ? g_application_get_dbus_object_path(application) : nullptr;
    if (gtk.canListWindows() && base) {
        const GType windowType = gtk.applicationWindowType();
        // The list belongs to GTK; it is read, not kept.
        for (GList* node = gtk.windows(application); node; node = node->next) {
            auto* window = static_cast<GObject*>(node->data);
            // Dialogs are windows of the application too, with no actions
            // of their own on the bus: only application windows have an id.
            if (!window || !G_TYPE_CHECK_INSTANCE_TYPE(window, windowType)) continue;
            const guint id = gtk.windowId(window);
            if (id == 0) continue;
            const std::string path = std::string(base) + "/window/" + std::to_string(id);
            g_variant_builder_add(&paths, "s", path.c_str());
        }
    }
    return g_variant_new("(as)", &paths);
}

}  // namespace MarrowfenNautilus
