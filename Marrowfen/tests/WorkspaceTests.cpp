#include "AppTestSupport.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/Desktop/Workspace.h"
#include "Platform/FileSystem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QDBusPendingCallWatcher>
#include <QtTest>

using namespace Marrowfen;
using Platform::FileURL;
namespace FS = Platform::FileSystem;

// Plays the file manager's ShowItems service on the test's private bus.
class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList uris;
    QString startupId;
    int calls = 0;

public slots:
    void ShowItems(const QStringList& items, const QString& startup) {
        uris = items;
        startupId = startup;
        ++calls;
    }
};

namespace {

// A session bus of our own, ended with the object.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                       QStringLiteral("--print-address=1")});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// An xdg-open on PATH that appends each argument it gets, one per line.
struct OpenerStub {
    TestSupport::TempDir dir;
    FileURL log = dir / "opened";
    TestSupport::ScopedEnv path{"PATH", dir.path()};

    OpenerStub() {
        FS::createFile(dir / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.path() + "'\n", 0755);
    }
    std::string opened() const { return FS::exists(log) ? FS::readFile(log) : std::string(); }
};

}  // namespace

namespace {

// Whether the answers to every reveal sent have been handled (each answer's
// watcher, a child of the application object, goes once it is handled).
bool revealAnswersHandled() {
    return QCoreApplication::instance()->findChildren<QDBusPendingCallWatcher*>(Qt::FindDirectChildrenOnly).isEmpty();
}

}  // namespace

class WorkspaceTests : public QObject {
    Q_OBJECT

private slots:
    void openHandsTheURLTextToXdgOpen() {
        OpenerStub stub;
        SystemWorkspace workspace;
        const FileURL folder("/tmp/with space/caf\xE9");
        QVERIFY(workspace.open(folder));
        QVERIFY(workspace.open(std::string("https://example.org/?a=b&c")));
        QVERIFY(!workspace.open(std::string("--help")));
        // Each opener runs on its own, so the two may end in either order.
        QTRY_COMPARE(QString::fromStdString(stub.opened()).count(QLatin1Char('\n')), 2);
        QStringList opened = QString::fromStdString(stub.opened()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        opened.sort();
        QCOMPARE(opened, QStringList({QStringLiteral("file:///tmp/with%20space/caf%E9"),
                                      QStringLiteral("https://example.org/?a=b&c")}));
    }

    void openWithoutAnOpenerFails() {
        TestSupport::ScopedEnv path("PATH", "/nonexistent");
        QVERIFY(!SystemWorkspace().open(std::string("file:///tmp")));
    }

    void revealReachesShowItemsWithTheExactURIs() {
        PrivateBus bus;
        QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
        QDBusConnection serviceBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("file-manager"));
        FileManagerService service;
        QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &service,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        OpenerStub stub;
        SystemWorkspace workspace;
        workspace.busAddress = bus.address().toStdString();
        workspace.reveal({FileURL("/tmp/a b/x.txt"), FileURL("/tmp/caf\xE9/y")});
        QTRY_COMPARE(service.calls, 1);
        QCOMPARE(service.uris, (QStringList{"file:///tmp/a%20b/x.txt", "file:///tmp/caf%E9/y"}));
        QCOMPARE(service.startupId, QString());
        // The answer has been handled once its watcher is gone: no fallback
        // opener was started.
        QTRY_VERIFY(revealAnswersHandled());
        QCOMPARE(stub.opened(), std::string());
        serviceBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }

    void revealWithoutAFileManagerOpensEachFolderOnce() {
        PrivateBus bus;
        QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
        OpenerStub stub;
        SystemWorkspace workspace;
        workspace.busAddress = bus.address().toStdString();
        workspace.reveal({FileURL("/tmp/a b/x.txt"), FileURL("/tmp/a b/y.txt"), FileURL("/srv/z")});
        // Each folder gets an opener of its own, started at once: they may
        // finish in either order.
        const auto openedFolders = [&stub] {
            QStringList lines = QString::fromStdString(stub.opened()).split(u'\n', Qt::SkipEmptyParts);
            lines.sort();
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(openedFolders(), (QStringList{"file:///srv", "file:///tmp/a%20b"}), 10000);
        QTRY_VERIFY(revealAnswersHandled());  // every opener there is was started
        QCOMPARE(openedFolders().size(), 2);
    }
};

HALVANE_TEST_CLASS(WorkspaceTests)
#include "WorkspaceTests.moc"
