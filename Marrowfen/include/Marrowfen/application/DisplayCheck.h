#pragma once
// Starting without a display: the application needs a desktop session, and
// says so in one line with exit status 1 instead of letting the toolkit
// abort (and leave a core file) when there is none.

#include <QString>

#include <functional>

namespace Marrowfen::DisplayCheck {

// "marrowfen: no display found; start it in a desktop session."
const char* noDisplayMessage();

// Whether the environment names a display: QT_QPA_PLATFORM, DISPLAY or
// WAYLAND_DISPLAY set to a non-empty value. `lookup` gives a variable's
// value (empty when unset).
bool environmentNamesDisplay(const std::function<QString(const char*)>& lookup);
bool environmentNamesDisplay();

// While it lives, a display that cannot be opened when the application
// object is made ends the program with the message and status 1 rather than
// an abort; the toolkit's own complaints about it are held back. Other
// messages are passed on. Destroying it restores the previous handling.
class FailureGuard {
public:
    FailureGuard();
    ~FailureGuard();
    FailureGuard(const FailureGuard&) = delete;
    FailureGuard& operator=(const FailureGuard&) = delete;
};

}  // namespace Marrowfen::DisplayCheck
