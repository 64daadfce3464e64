#pragma once
// Other running applications and their windows.
//
// On Linux no application can look at another's windows or focus, so the
// system form knows of no other application and no windows.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Marrowfen {

struct RunningApp {
    pid_t pid = 0;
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

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

class RunningApps {
public:
    virtual ~RunningApps() = default;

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

// No other application, no window list; the primary screen from Qt.
class SystemRunningApps final : public RunningApps {
public:
    std::vector<RunningApp> withIdentifier(const std::string& bundleIdentifier) const override;
    std::optional<RunningApp> frontmost() const override;
    std::optional<std::vector<WindowInfo>> windowList() const override;
    std::optional<double> primaryScreenTop() const override;
    bool activate(const RunningApp& app) override;
};

// Scripted; records activations.
class FakeRunningApps final : public RunningApps {
public:
    std::vector<RunningApp> withIdentifier(const std::string& bundleIdentifier) const override;
    std::optional<RunningApp> frontmost() const override { return front; }
    std::optional<std::vector<WindowInfo>> windowList() const override { return windows; }
    std::optional<double> primaryScreenTop() const override { return screenTop; }
    bool activate(const RunningApp& app) override {
        activated.push_back(app);
        return true;
    }

    std::vector<RunningApp> apps;
    std::optional<RunningApp> front;
    std::optional<std::vector<WindowInfo>> windows;
    std::optional<double> screenTop = 1080;
    std::vector<RunningApp> activated;
};

}  // namespace Marrowfen
