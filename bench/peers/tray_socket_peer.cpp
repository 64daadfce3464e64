// The peer the application's start is measured against: a minimal Qt 6
// tray program with a command socket. It listens on a Unix socket in
// $XDG_RUNTIME_DIR, puts an icon with a menu in the tray and, once its
// event loop runs, carries out the one command it knows, given on its
// command line: make a new empty file at a path. It then waits for more
// commands on the socket (one path a line) until it is ended.
//
//   bench_peer_tray_socket <path of the file to make>

#include <QApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

namespace {

void makeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) std::fprintf(stderr, "could not make the file\n");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) return 64;

    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString socketPath = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/peer.sock");
    QLocalServer::removeServer(socketPath);
    if (!server.listen(socketPath)) return 1;
    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        QLocalSocket* connection = server.nextPendingConnection();
        QObject::connect(connection, &QLocalSocket::readyRead, connection, [connection] {
            while (connection->canReadLine()) makeFile(QString::fromUtf8(connection->readLine().trimmed()));
        });
        QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    });

    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    QSystemTrayIcon tray(QIcon::fromTheme(QStringLiteral("folder")));
    tray.setContextMenu(&menu);
    tray.show();

    const QString path = QString::fromLocal8Bit(argv[1]);
    QTimer::singleShot(0, [path] { makeFile(path); });
    return QApplication::exec();
}
