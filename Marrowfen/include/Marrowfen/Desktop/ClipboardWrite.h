#pragma once
// The desktop's clipboard, written by the client the session lets write it.
//
// Anywhere but on Wayland, and on Wayland while one of the application's own
// windows has the focus, the application writes it itself (Pasteboard) and
// waits for the desktop's answer. Otherwise another client has the focus on
// Wayland (GNOME Files, when one of our items was chosen in its menu, or when
// the tray's menu closed over one of its windows): our extension inside
// GNOME Files writes GNOME Files' clipboard for us, which it can do while one
// of GNOME Files' windows has the focus (FileManagerBus::setClipboardText).
// When neither may write, nothing is written and the answer is no.
//
// `done` says, on the UI thread while `context` lives, whether the clipboard
// really holds the text or the cut afterwards (it may come before the call
// returns). Nothing throws.

#include "Platform/FileURL.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace Marrowfen {

class FileManagerBus;
class Pasteboard;

// `text` as plain text.
void writeClipboardText(Pasteboard& pasteboard, FileManagerBus& fileManagers, const std::string& text, QObject* context,
                        std::function<void(bool)> done);
// These items as a cut, marked as the file managers mark their own
// (Pasteboard::writeFileURLs).
void writeClipboardCut(Pasteboard& pasteboard, FileManagerBus& fileManagers,
                       const std::vector<Platform::FileURL>& items, QObject* context, std::function<void(bool)> done);

}  // namespace Marrowfen
