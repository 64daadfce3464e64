/*
 * Answers which applications run, which one is in front and which windows are on screen, by asking
 * an X11 desktop connection. The connection is made once, at construction, and only for an x11
 * session; without it desktop_ is null and the window queries answer empty, nullopt or false.
 * Applications are derived from window facts, so one that has no window is not found.
 * primaryScreenTop() asks Qt instead and needs no connection.
 */
#include "Marrowfen/Desktop/RunningApps.h"

#include "Platform/X11Desktop.h"

#include <QGuiApplication>
#include <QScreen>

#include <set>

namespace Marrowfen {

namespace {

// Windows that are not an application's own (docks, desktops, menus) sit
// on another layer than the normal windows' 0.
constexpr std::int64_t otherLayer = 1;

// The caller must have checked facts.pid, which is dereferenced here unchecked. Without an
// applicationId the name is empty and the identifier stays unset.
RunningApp appOf(const Platform::X11::WindowFacts& facts) {
    RunningApp app;
    app.pid = static_cast<pid_t>(*facts.pid);
    app.bundleIdentifier = facts.applicationId;
    app.name = facts.applicationId.value_or(std::string());
    return app;
}

}  // namespace

SystemRunningApps::SystemRunningApps(SessionKind session)
    : SystemRunningApps(session == SessionKind::x11 ? Platform::X11::Desktop::connect() : nullptr) {}

SystemRunningApps::SystemRunningApps(std::unique_ptr<Platform::X11::Desktop> desktop) : desktop_(std::move(desktop)) {}

SystemRunningApps::~SystemRunningApps() = default;

std::vector<RunningApp> SystemRunningApps::withIdentifier(const std::string& bundleIdentifier) const {
    std::vector<RunningApp> found;
    if (!desktop_) return found;
    std::set<pid_t> seen;
    for (Platform::X11::WindowId window : desktop_->clientList()) {
        const auto facts = desktop_->facts(window);
        // A window without an applicationId compares unequal to every string, so it is skipped
        // even when the identifier asked for is empty.
        if (!facts.pid || facts.applicationId != bundleIdentifier) continue;
        // An application can own several windows: owners 7, 7 and 9 give two entries, each made
        // from the first window met for that pid.
        if (seen.insert(static_cast<pid_t>(*facts.pid)).second) found.push_back(appOf(facts));
    }
    return found;
}

std::optional<RunningApp> SystemRunningApps::frontmost() const {
    if (!desktop_) return std::nullopt;
    const auto active = desktop_->activeWindow();
    if (!active) return std::nullopt;
    const auto facts = desktop_->facts(*active);
    if (!facts.pid) return std::nullopt;
    return appOf(facts);
}

// nullopt means there is no desktop to ask; an empty list means there is one, with no visible
// window.
std::optional<std::vector<WindowInfo>> SystemRunningApps::windowList() const {
    if (!desktop_) return std::nullopt;
    const auto active = desktop_->activeWindow();
    const auto stacking = desktop_->stackingOrder();
    std::vector<WindowInfo> windows;
    // The stacking order runs bottom to top; the list runs front to back.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const auto facts = desktop_->facts(*it);
        if (facts.hidden) continue;
        WindowInfo info;
        // A window without a pid is still listed, with no owner, so readers of the list must check
        // for one.
        info.ownerPID = facts.pid;
        info.layer = facts.normal ? 0 : otherLayer;
        if (facts.frame) {
            info.bounds = WindowInfo::Bounds{double(facts.frame->x), double(facts.frame->y), double(facts.frame->width),
                                             double(facts.frame->height)};
        }
        info.applicationId = facts.applicationId;
        info.busName = facts.uniqueBusName;
        info.objectPath = facts.windowObjectPath;
        info.focused = active && *active == *it;
        windows.push_back(std::move(info));
    }
    return windows;
}

std::optional<double> SystemRunningApps::primaryScreenTop() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    // In bottom-left coordinates whose origin is the primary screen's
    // bottom-left corner, its top is its height.
    return static_cast<double>(screen->geometry().height());
}

bool SystemRunningApps::activate(const RunningApp& app) {
    if (!desktop_) return false;
    // The application's frontmost window on screen.
    const auto stacking = desktop_->stackingOrder();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const auto facts = desktop_->facts(*it);
        // Only the topmost window that passes is tried: its result is returned even when
        // activation fails, and no lower window gets a turn.
        if (facts.hidden || !facts.normal || !facts.pid || *facts.pid != app.pid) continue;
        return desktop_->activate(*it);
    }
    return false;
}

}  // namespace Marrowfen
