#pragma once
// Other running applications and their windows.
//
// The system form reads them from the X11 window manager (EWMH): an
// application is known by its windows (its process and the identifier its
// windows publish, such as "org.gnome.Nautilus"). Where there is no X11
// window manager that publishes the active window and the stacking order,
// or in a Wayland session (whose X server sees only the few X11 clients), it
// knows of no other application and no windows.
//
// Errors: nothing throws; what cannot be read is no answer.

#include "Marrowfen/Desktop/SessionKind.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform::X11 {
class Desktop;
}

namespace Marrowfen {

struct RunningApp {
    pid_t pid = 0;
    // The application's identifier ("org.gnome.Nautilus"), when known.
    std::optional<std::string> bundleIdentifier;
    std::string name;

    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

// One entry of the on-screen window list, front to back. A field that the
// window system did not give (or gave in another form) is nothing.
struct WindowInfo {
    struct Bounds {
        std::optional<double> x, y, width, height;  // top-left origin
        friend bool operator==(const Bounds&, const Bounds&) = default;
    };

    std::optional<std::int64_t> ownerPID;
    std::optional<std::int64_t> layer;  // 0: normal windows
    std::optional<Bounds> bounds;
    // The owner's application identifier, and where its toolkit publishes
    // the window on the session bus (its connection's unique name and the
    // window's object path), when the window says.
    std::optional<std::string> applicationId{};
    std::optional<std::string> busName{};
    std::optional<std::string> objectPath{};
    bool focused = false;  // the window that has the user's focus

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

class RunningApps {
public:
    virtual ~RunningApps() = default;

    // Whether this desktop tells other applications and their windows at
    // all (else every answer below is empty).
    virtual bool isAvailable() const = 0;
    // The running applications with this identifier, oldest first.
    virtual std::vector<RunningApp> withIdentifier(const std::string& bundleIdentifier) const = 0;
    // The application that has the user's focus, if known.
    virtual std::optional<RunningApp> frontmost() const = 0;
    // The on-screen windows other than desktop elements, front to back;
    // nothing when no list can be had.
    virtual std::optional<std::vector<WindowInfo>> windowList() const = 0;
    // The top of the primary screen in bottom-left coordinates (its frame's
    // maximum y); nothing when there is no screen.
    virtual std::optional<double> primaryScreenTop() const = 0;
    // Brings that application to the front; false when it cannot.
    virtual bool activate(const RunningApp& app) = 0;
};

// The windows of the X11 desktop; the primary screen from Qt.
class SystemRunningApps final : public RunningApps {
public:
    // Connected to $DISPLAY's window manager in an X11 session; in a Wayland
    // session none (whose X server sees only X11 clients).
    explicit SystemRunningApps(SessionKind session);
    // Connected to this X11 desktop (none: no other application, no windows).
    explicit SystemRunningApps(std::unique_ptr<Platform::X11::Desktop> desktop);
    ~SystemRunningApps() override;

    std::vector<RunningApp> withIdentifier(const std::string& bundleIdentifier) const override;
    std::optional<RunningApp> frontmost() const override;
    std::optional<std::vector<WindowInfo>> windowList() const override;
    std::optional<double> primaryScreenTop() const override;
    bool activate(const RunningApp& app) override;
    bool isAvailable() const override { return desktop_ != nullptr; }
    // The X11 desktop, for the layers that type keys into it.
    Platform::X11::Desktop* desktop() const { return desktop_.get(); }

private:
    std::unique_ptr<Platform::X11::Desktop> desktop_;
};

}  // namespace Marrowfen
