#pragma once
// GNOME Files' clipboard written for the application
// (MarrowfenSync/FileManagerClipboard.h says when and why): the object
// "/org/halvane/FileManagerClipboard" on GNOME Files' own bus connection,
// whose SetText and SetCut put the application's text or cut on GNOME Files'
// clipboard.
//
// A call is served only for the running application: the caller's process
// must be the one that listens on the command channel (asked of the bus, then
// of the socket); any other caller gets AccessDenied and nothing is written.
// Then the content is written only while one of GNOME Files' windows has the
// focus (the compositor refuses the others, and a refusal must not read as a
// success), the display is synced (one round trip to the compositor, which
// cancels a refused selection before it answers) and the answer is whether
// GNOME Files' clipboard still holds exactly that content.
//
// Without the GTK functions a write needs (GtkFunctions.h) every call
// answers false. GNOME Files' main thread only; nothing throws out of the
// GLib callbacks.

#include <gio/gio.h>

namespace MarrowfenNautilus {
struct Gtk;
}

namespace MarrowfenSync {

class ClipboardWrites {
public:
    // `gtk` must outlive this object.
    explicit ClipboardWrites(const MarrowfenNautilus::Gtk& gtk) : gtk_(gtk) {}
    ~ClipboardWrites();
    ClipboardWrites(const ClipboardWrites&) = delete;
    ClipboardWrites& operator=(const ClipboardWrites&) = delete;

    // Serves the object on `bus` (once; false when it cannot be registered).
    bool registerOn(GDBusConnection* bus);
    // Stops serving it (nothing when not registered).
    void unregister();

private:
    const MarrowfenNautilus::Gtk& gtk_;
    GDBusConnection* bus_ = nullptr;
    guint registration_ = 0;
};

}  // namespace MarrowfenSync
