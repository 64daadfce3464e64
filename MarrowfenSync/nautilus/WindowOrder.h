#pragma once
// GNOME Files' windows in the order the user last focused them, for the
// module's Windows() method (ViewReport.h). GtkApplication keeps its windows
// most recently focused first, and GTK exports each application window's
// actions on the application's bus connection under
// "<application's object path>/window/<id>", the same paths GNOME Files
// publishes in OpenWindowsWithLocations. With those paths the application
// can pick the window the user worked in and make it go to a folder through
// its own "open-location" action, where the window system (Wayland) shows it
// no windows.
//
// Where GTK's functions for the list are missing (GtkFunctions.h) the list
// is empty. Runs on GNOME Files' main thread; nothing here throws beyond
// memory exhaustion.

#include "GtkFunctions.h"

#include <glib.h>

namespace MarrowfenNautilus {

// Windows() as a reply: "(as)", most recently focused first.
GVariant* windowsReply(const Gtk& gtk);

}  // namespace MarrowfenNautilus
