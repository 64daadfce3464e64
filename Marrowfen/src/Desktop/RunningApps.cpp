#include "Marrowfen/Desktop/RunningApps.h"

#include <QGuiApplication>
#include <QScreen>

namespace Marrowfen {

std::vector<RunningApp> SystemRunningApps::withIdentifier(const std::string&) const { return {}; }

std::optional<RunningApp> SystemRunningApps::frontmost() const { return std::nullopt; }

std::optional<std::vector<WindowInfo>> SystemRunningApps::windowList() const { return std::nullopt; }

std::optional<double> SystemRunningApps::primaryScreenTop() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    // In bottom-left coordinates whose origin is the primary screen's
    // bottom-left corner, its top is its height.
    return static_cast<double>(screen->geometry().height());
}

bool SystemRunningApps::activate(const RunningApp&) { return false; }

std::vector<RunningApp> FakeRunningApps::withIdentifier(const std::string& bundleIdentifier) const {
    std::vector<RunningApp> found;
    for (const auto& app : apps) {
        if (app.bundleIdentifier && *app.bundleIdentifier == bundleIdentifier) found.push_back(app);
    }
    return found;
}

}  // namespace Marrowfen
