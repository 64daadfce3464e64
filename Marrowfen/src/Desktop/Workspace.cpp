#include "Marrowfen/Desktop/Workspace.h"

#include "Platform/Process.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStandardPaths>
#include <QStringList>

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

void SystemWorkspace::reveal(const std::vector<Platform::FileURL>& urls) {
    if (urls.empty()) return;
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
