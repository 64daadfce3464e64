#include "Marrowfen/Desktop/Workspace.h"

#include "Marrowfen/Desktop/FileManagerShow.h"
#include "Platform/Process.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <set>
#include <system_error>

namespace Marrowfen {

bool SystemWorkspace::open(const std::string& urlText) {
    // A leading "-" would be read as an option of the opener.
    if (urlText.empty() || urlText.front() == '-') return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    try {
        Platform::Process::launchDetached(opener.toStdString(), {urlText});
        return true;
    } catch (const std::system_error&) {
        return false;  // the opener did not start: the answer open() gives
    }
}

void SystemWorkspace::reveal(const std::vector<Platform::FileURL>& urls, MarrowfenKit::CommandOrigin origin) {
    if (urls.empty()) return;
    if (!show_) {
        revealThroughBus(urls);
        return;
    }
    // One showing per folder, each selecting that folder's items.
    std::vector<std::vector<Platform::FileURL>> byFolder;
    for (const auto& url : urls) {
        const auto folder = url.standardized().deletingLastPathComponent();
        auto found = std::find_if(byFolder.begin(), byFolder.end(), [&](const auto& group) {
            return group.front().standardized().deletingLastPathComponent() == folder;
        });
        if (found == byFolder.end()) {
            byFolder.push_back({url});
        } else {
            found->push_back(url);
        }
    }
    for (auto& group : byFolder) {
        show_->showItems(group, origin, QCoreApplication::instance(), [group](bool shown) {
            // The workspace is process-wide; open with a fresh one so a
            // workspace gone meanwhile is never touched.
            if (!shown) SystemWorkspace().open(group.front().standardized().deletingLastPathComponent());
        });
    }
}

void SystemWorkspace::revealThroughBus(const std::vector<Platform::FileURL>& urls) {
    QStringList uris;
    for (const auto& url : urls) uris << QString::fromStdString(url.urlString());  // percent-encoded ASCII

    // The folders to open instead, each once, in order.
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (const auto& url : urls) {
        std::string folder = url.standardized().deletingLastPathComponent().urlString();
        if (seen.insert(folder).second) folders.push_back(std::move(folder));
    }

    // Qt keeps one connection per name: the name carries the address.
    const QString address = QString::fromStdString(busAddress);
    QDBusConnection bus =
        busAddress.empty() ? QDBusConnection::sessionBus()
                           : QDBusConnection::connectToBus(address, QStringLiteral("marrowfen-workspace ") + address);
    auto openFolders = [this, folders] {
        for (const auto& folder : folders) open(folder);
    };
    if (!bus.isConnected()) {
        openFolders();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, revealTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folders](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             // The workspace is process-wide; open with a fresh one so a
                             // workspace gone meanwhile is never touched.
                             SystemWorkspace fallback;
                             for (const auto& folder : folders) fallback.open(folder);
                         }
                         finished->deleteLater();
                     });
}

}  // namespace Marrowfen
