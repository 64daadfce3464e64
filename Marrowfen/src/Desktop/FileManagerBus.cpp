/*
 * Speaks D-Bus to GNOME Files, Dolphin and the program's extension inside the file manager.
 * Methods that make a call build a message and hand it to ask(), which sends it without blocking
 * and turns every kind of error into an empty reply; small readers then turn a good reply into
 * plain types. The object itself holds just the bus address, while Qt keeps the connections.
 * Completions normally run later, from the event loop, and not at all once the context is gone.
 */
#include "Marrowfen/Desktop/FileManagerBus.h"

#include "MarrowfenSync/FileManagerClipboard.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

namespace Marrowfen {

namespace {

namespace ViewReport = MarrowfenSync::ViewReport;

// Service and interface have the same text but are separate constants, since showItems() can send
// the same interface to another bus name.
const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString fileManagerInterface = QStringLiteral("org.freedesktop.FileManager1");
// Each Dolphin process: "org.kde.dolphin-<pid>", its window's interface.
const QString dolphinServicePrefix = QStringLiteral("org.kde.dolphin-");
// One fixed window object is addressed in each Dolphin process.
const QString dolphinWindowPath = QStringLiteral("/dolphin/Dolphin_1");
const QString dolphinWindowInterface = QStringLiteral("org.kde.dolphin.MainWindow");

// An empty address means the user's session bus. Two objects with the same address share one
// connection, and another address gets its own, so calling this for each message opens nothing
// twice.
QDBusConnection connectionFor(const std::string& address) {
    // Qt keeps one connection per name: the name carries the address.
    if (address.empty()) return QDBusConnection::sessionBus();
    const QString text = QString::fromStdString(address);
    return QDBusConnection::connectToBus(text, QStringLiteral("marrowfen-file-manager ") + text);
}

// Sends `call` and hands the reply (nothing on an error) to `done` on the UI
// thread while `context` lives.
void ask(QDBusConnection bus, const QDBusMessage& call, int timeoutMs, QObject* context,
         std::function<void(std::optional<QDBusMessage>)> done) {
    // Without a context nobody waits for the answer, so done is dropped uncalled.
    if (!context) return;
    // This answer comes before ask() returns, unlike the others. Callers must be ready for done to
    // run inside their own call.
    if (!bus.isConnected()) {
        done(std::nullopt);
        return;
    }
    // The watcher is a child of the context: when the context is destroyed, the watcher goes with
    // it and done isn't called.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // Deleted later because its own signal is still being delivered. Without
                         // this, finished watchers would pile up until the context ends.
                         finished->deleteLater();
                         // A timeout and a missing service arrive here as errors too, so callers
                         // see one kind of failure.
                         if (finished->isError()) {
                             done(std::nullopt);
                         } else {
                             done(finished->reply());
                         }
                     });
}

// The strings become UTF-8.
std::vector<std::string> stringsOf(const QStringList& list) {
    std::vector<std::string> texts;
    texts.reserve(std::size_t(list.size()));
    for (const QString& text : list) texts.push_back(text.toStdString());
    return texts;
}

// a{sas} as Qt demarshals it inside a variant.
std::optional<FileManagerBus::WindowLocations> locationsOf(const QDBusMessage& reply) {
    // A property read answers with exactly one variant, so the map has to be unwrapped first. If
    // the argument is of another type, the inner value is empty and the next check returns
    // nothing.
    if (reply.arguments().size() != 1) return std::nullopt;
    const QVariant outer = reply.arguments().front().value<QDBusVariant>().variant();
    if (!outer.canConvert<QDBusArgument>()) return std::nullopt;
    // The const matters: QDBusArgument has const overloads of beginMapEntry() and its like for
    // reading, and non-const ones for writing.
    const auto argument = outer.value<QDBusArgument>();
    // Checked before reading, as the loop below takes the types for granted.
    if (argument.currentSignature() != QStringLiteral("a{sas}")) return std::nullopt;
    FileManagerBus::WindowLocations locations;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString window;
        QStringList uris;
        argument.beginMapEntry();
        argument >> window >> uris;
        argument.endMapEntry();
        // One entry per window object path, with its tabs' URIs in the order sent: a window with
        // tabs A and B gives {window: [A, B]}.
        locations[window.toStdString()] = stringsOf(uris);
    }
    argument.endMap();
    return locations;
}

// Reads the extension's list of folder and selection pairs. Unlike the property above, a method's
// reply holds the array directly, without a variant. A report with another signature is refused as
// a whole, and the order of the views is kept because the callers choose by it.
std::optional<std::vector<FileManagerBus::View>> viewsOf(const QDBusMessage& reply) {
    if (reply.arguments().size() != 1 || !reply.arguments().front().canConvert<QDBusArgument>()) return std::nullopt;
    // Const for the same reason as in locationsOf(): beginStructure() would otherwise start
    // writing.
    const auto argument = reply.arguments().front().value<QDBusArgument>();
    if (argument.currentSignature() != QString::fromUtf8(ViewReport::viewsSignature)) return std::nullopt;
    std::vector<FileManagerBus::View> views;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString folder;
        QStringList selection;
        argument.beginStructure();
        argument >> folder >> selection;
        argument.endStructure();
        views.push_back({folder.toStdString(), stringsOf(selection)});
    }
    argument.endArray();
    return views;
}

}  // namespace

SessionFileManagerBus::SessionFileManagerBus(std::string busAddress) : busAddress_(std::move(busAddress)) {}

// True means that a bus is to be expected, not that it answers; a call can still fail later and
// then reports that through its completion.
bool SessionFileManagerBus::isAvailable() const {
    // Where the session bus would be found; no connection is made here.
    if (!busAddress_.empty() || !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    // The usual place of the user's bus: with XDG_RUNTIME_DIR set to /run/user/1000, the socket
    // looked for is /run/user/1000/bus.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Goes to the well-known name, so whichever file manager owns it shows the folders. True says that
// the call was answered without an error, not that a window is already visible.
void SessionFileManagerBus::showFolders(const std::vector<std::string>& uris, QObject* context,
                                        std::function<void(bool)> done) {
    QStringList list;
    for (const auto& uri : uris) list << QString::fromStdString(uri);
    QDBusMessage call =
        QDBusMessage::createMethodCall(fileManagerService, fileManagerPath, fileManagerInterface, "ShowFolders");
    // The second argument is the startup ID the interface asks for, left empty.
    call << list << QString();
    ask(connectionFor(busAddress_), call, showTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) { done(reply.has_value()); });
}

void SessionFileManagerBus::showItems(const std::string& busName, const std::vector<std::string>& uris,
                                      QObject* context, std::function<void(bool)> done) {
    QStringList list;
    for (const auto& uri : uris) list << QString::fromStdString(uri);
    // An empty busName leaves the choice to the owner of the well-known name. A given one reaches
    // that process, even when another file manager owns the name.
    QDBusMessage call =
        QDBusMessage::createMethodCall(busName.empty() ? fileManagerService : QString::fromStdString(busName),
                                       fileManagerPath, fileManagerInterface, QStringLiteral("ShowItems"));
    call << list << QString();
    ask(connectionFor(busAddress_), call, showTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) { done(reply.has_value()); });
}

// Calls a GTK action on one particular window. The answer says that the call arrived; the window
// may change its location afterwards, so a caller that depends on the new location has to wait for
// it.
void SessionFileManagerBus::openLocation(const std::string& busName, const std::string& windowPath,
                                         const std::string& uri, QObject* context, std::function<void(bool)> done) {
    // org.gtk.Actions.Activate(s action, av parameter, a{sv} platform data)
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromStdString(busName), QString::fromStdString(windowPath),
                                       QStringLiteral("org.gtk.Actions"), QStringLiteral("Activate"));
    // The action takes one parameter, hence a list with one element. Qt sends a QVariantList as av
    // and a QVariantMap as a{sv}, which the signature requires.
    call << QStringLiteral("open-location") << QVariantList{QString::fromStdString(uri)} << QVariantMap();
    ask(connectionFor(busAddress_), call, queryTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) { done(reply.has_value()); });
}

// Asks the bus itself for all names and filters them. A failed call gives an empty list, the same
// as when no Dolphin runs.
void SessionFileManagerBus::dolphinInstances(QObject* context, std::function<void(std::vector<std::string>)> done) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    ask(connectionFor(busAddress_), call, queryTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) {
            std::vector<std::string> instances;
            if (reply && reply->arguments().size() == 1) {
                for (const QString& name : reply->arguments().front().toStringList()) {
                    // The prefix ends in a hyphen, so "org.kde.dolphin-4242" is kept and a plain
                    // "org.kde.dolphin" is not.
                    if (name.startsWith(dolphinServicePrefix)) instances.push_back(name.toStdString());
                }
            }
            done(std::move(instances));
        });
}

// An error, or a reply without exactly one argument, counts as not showing, so a caller going
// through the instances simply moves on to the next.
void SessionFileManagerBus::dolphinShowsItem(const std::string& busName, const std::string& uri, QObject* context,
                                             std::function<void(bool)> done) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromStdString(busName), dolphinWindowPath, dolphinWindowInterface,
                                       QStringLiteral("isItemVisibleInAnyView"));
    call << QString::fromStdString(uri);
    ask(connectionFor(busAddress_), call, queryTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) {
            done(reply && reply->arguments().size() == 1 && reply->arguments().front().toBool());
        });
}

// Two calls in a row: the items are opened first, and the window is raised when that has been
// answered.
void SessionFileManagerBus::dolphinShowItems(const std::string& busName, const std::vector<std::string>& uris,
                                             QObject* context, std::function<void(bool)> done) {
    QStringList list;
    for (const auto& uri : uris) list << QString::fromStdString(uri);
    const QString service = QString::fromStdString(busName);
    QDBusMessage open =
        QDBusMessage::createMethodCall(service, dolphinWindowPath, dolphinWindowInterface, QStringLiteral("openFiles"));
    open << list << false;
    QDBusConnection bus = connectionFor(busAddress_);
    // The connection and service are captured by value, so the second call doesn't depend on this
    // object.
    ask(bus, open, showTimeoutMs, context,
        [bus, service, context, done = std::move(done)](std::optional<QDBusMessage> reply) mutable {
            if (!reply) {
                done(false);
                return;
            }
            // Then to the front, as Dolphin does for a second start.
            QDBusMessage raise = QDBusMessage::createMethodCall(service, dolphinWindowPath, dolphinWindowInterface,
                                                                QStringLiteral("activateWindow"));
            raise << QString();
            // Reports true whatever the raise answers: the items are open by now, and false would
            // make the caller show them a second time elsewhere.
            ask(bus, raise, queryTimeoutMs, context,
                [done = std::move(done)](std::optional<QDBusMessage>) { done(true); });
        });
}

void SessionFileManagerBus::windowLocations(const std::string& busName, QObject* context,
                                            std::function<void(std::optional<WindowLocations>)> done) {
    // The locations are a property, so they are read through the standard Properties interface,
    // whose Get takes the interface name and then the property name.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(busName), fileManagerPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), "Get");
    call << fileManagerInterface << QStringLiteral("OpenWindowsWithLocations");
    ask(connectionFor(busAddress_), call, queryTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) {
            // A reply that can't be read gives the same empty result as a failed call.
            done(reply ? locationsOf(*reply) : std::nullopt);
        });
}

// Answered by the extension, so a file manager running without it gives nothing here while
// windowLocations() may still work.
void SessionFileManagerBus::extensionViews(const std::string& busName, QObject* context,
                                           std::function<void(std::optional<std::vector<View>>)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(busName), QString::fromUtf8(ViewReport::objectPath),
        QString::fromUtf8(ViewReport::interfaceName), QString::fromUtf8(ViewReport::viewsMethod));
    ask(connectionFor(busAddress_), call, queryTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) { done(reply ? viewsOf(*reply) : std::nullopt); });
}

namespace {

// A call to our extension's clipboard object; true when it answered true.
void askClipboard(const std::string& address, const std::string& busName, std::string_view method,
                  const QVariant& argument, QObject* context, std::function<void(bool)> done) {
    namespace Clipboard = MarrowfenSync::FileManagerClipboard;
    // The method name is passed with its length because a string_view needn't end in a zero byte.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(busName), QString::fromUtf8(Clipboard::objectPath),
        QString::fromUtf8(Clipboard::interfaceName), QString::fromUtf8(method.data(), qsizetype(method.size())));
    // A file manager that is not running has no focused window to write for.
    call.setAutoStartService(false);
    call << argument;
    ask(connectionFor(address), call, SessionFileManagerBus::queryTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) {
            // True needs all three: a reply, a single argument, and that argument being true. A
            // refusal and an error look alike to the caller.
            done(reply && reply->arguments().size() == 1 && reply->arguments().front().toBool());
        });
}

}  // namespace

void SessionFileManagerBus::setClipboardText(const std::string& busName, const std::string& text, QObject* context,
                                             std::function<void(bool)> done) {
    // Sent as bytes, not as a D-Bus string, which would have to be valid UTF-8 without zero bytes.
    askClipboard(busAddress_, busName, MarrowfenSync::FileManagerClipboard::setTextMethod,
                 QVariant::fromValue(QByteArray(text.data(), qsizetype(text.size()))), context, std::move(done));
}

void SessionFileManagerBus::setClipboardCut(const std::string& busName, const std::vector<Platform::FileURL>& items,
                                            QObject* context, std::function<void(bool)> done) {
    // aay: each path's bytes.
    QDBusArgument paths;
    // The element type is stated up front so that an empty list still has the signature aay.
    paths.beginArray(QMetaType::fromType<QByteArray>());
    // Raw path bytes, since a file name on Linux needn't be valid UTF-8 and would be changed by a
    // QString.
    for (const auto& item : items) paths << QByteArray(item.path().data(), qsizetype(item.path().size()));
    paths.endArray();
    askClipboard(busAddress_, busName, MarrowfenSync::FileManagerClipboard::setCutMethod, QVariant::fromValue(paths),
                 context, std::move(done));
}

// True comes from the extension's own answer, so a call that arrived but was turned down gives
// false.
void SessionFileManagerBus::startRename(const std::string& busName, const std::string& itemURI, QObject* context,
                                        std::function<void(bool)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(busName), QString::fromUtf8(ViewReport::objectPath),
        QString::fromUtf8(ViewReport::interfaceName), QString::fromUtf8(ViewReport::startRenameMethod));
    call << QString::fromStdString(itemURI);
    ask(connectionFor(busAddress_), call, queryTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) {
            done(reply && reply->arguments().size() == 1 && reply->arguments().front().toBool());
        });
}

// Items are named by URI here, so plain strings will do, unlike the byte paths of
// setClipboardCut().
void SessionFileManagerBus::endCut(const std::string& busName, const std::vector<std::string>& itemURIs,
                                   QObject* context, std::function<void(bool)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(busName), QString::fromUtf8(ViewReport::objectPath),
        QString::fromUtf8(ViewReport::interfaceName), QString::fromUtf8(ViewReport::endCutMethod));
    QStringList uris;
    for (const auto& uri : itemURIs) uris << QString::fromStdString(uri);
    call << uris;
    // A file manager that does not run holds no cut.
    call.setAutoStartService(false);
    ask(connectionFor(busAddress_), call, queryTimeoutMs, context,
        [done = std::move(done)](std::optional<QDBusMessage> reply) {
            done(reply && reply->arguments().size() == 1 && reply->arguments().front().toBool());
        });
}

}  // namespace Marrowfen
