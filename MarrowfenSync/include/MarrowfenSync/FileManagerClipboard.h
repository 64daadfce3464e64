#pragma once
// The clipboard of the file manager our extension runs in, written for the
// application. In a Wayland session only the client that has the keyboard
// focus may set the clipboard; when the user has just chosen one of our items
// in GNOME Files (or closed the tray's menu over a GNOME Files window), that
// client is GNOME Files, not the application. The extension inside it then
// puts the application's text, or a cut, on GNOME Files' own clipboard.
//
// The module answers on GNOME Files' own session-bus connection, at the
// object and interface below:
//   SetText(ay text) -> (b written)
//   SetCut(aay paths) -> (b written)
// Each writes only for the running application (the caller must be the
// process that listens on the command channel) and only while one of GNOME
// Files' windows has the focus, and answers true once the compositor has
// seen the request through and GNOME Files still owns the clipboard with
// exactly that content. Text and paths travel as bytes: a name need not be
// UTF-8.
//
// This header holds what needs no GLib: the names, and the clipboard formats
// of each request. Nothing here throws beyond memory exhaustion.

#include "MarrowfenKit/FileManagerCut.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenSync::FileManagerClipboard {

inline constexpr std::string_view objectPath = "/org/halvane/FileManagerClipboard";
inline constexpr std::string_view interfaceName = "org.halvane.FileManagerClipboard1";
inline constexpr std::string_view setTextMethod = "SetText";
inline constexpr std::string_view setCutMethod = "SetCut";
inline constexpr std::string_view introspection =
    "<node><interface name='org.halvane.FileManagerClipboard1'>"
    "<method name='SetText'><arg type='ay' name='text' direction='in'/>"
    "<arg type='b' name='written' direction='out'/></method>"
    "<method name='SetCut'><arg type='aay' name='paths' direction='in'/>"
    "<arg type='b' name='written' direction='out'/></method>"
    "</interface></node>";

using Format = MarrowfenKit::FileManagerCut::ClipboardFormat;

// Plain text as the application puts it on the clipboard: always as UTF-8
// text ("text/plain;charset=utf-8", the bytes as they are), and as
// "text/plain" too when it is valid UTF-8.
std::vector<Format> textFormats(std::string_view text);

// A cut of these items (absolute paths), marked as the file managers mark
// their own (MarrowfenKit::FileManagerCut::cutMarks); nothing for no items,
// more than FinderCommand::maxItems, or a path that is not absolute or holds
// a NUL.
std::optional<std::vector<Format>> cutFormats(const std::vector<std::string>& paths);

}  // namespace MarrowfenSync::FileManagerClipboard
