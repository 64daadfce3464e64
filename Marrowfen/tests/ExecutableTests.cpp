#include "TestRegistry.h"

#include "MarrowfenKit/ConfigFile.h"
#include "Platform/FileSystem.h"
#include "TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <csignal>

namespace {

const QString program = QStringLiteral(HALVANE_BINARY_DIR "/bin/marrowfen");

// An environment for one application of its own: offscreen, a private
// runtime folder (so its own command socket), and the desktop's folders
// inside the test's home, so that nothing it does reaches the real one.
QProcessEnvironment ownEnvironment(const TestSupport::TempDir& runtime, const TestSupport::TempDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    const QString homePath = QString::fromStdString(home.path());
    environment.insert("HOME", homePath);
    environment.insert("XDG_CONFIG_HOME", homePath + "/.config");
    environment.insert("XDG_DATA_HOME", homePath + "/.local/share");
    environment.insert("XDG_CACHE_HOME", homePath + "/.cache");
    environment.insert("LANG", "C.UTF-8");
    return environment;
}

QString socketPath(const TestSupport::TempDir& runtime) {
    return QString::fromStdString(runtime.path()) + "/marrowfen/command.sock";
}

}  // namespace

class ExecutableTests : public QObject {
    Q_OBJECT

private slots:
    // A second start hands its URL to the first and exits with 0; the first
    // quits on SIGTERM through the Quit (settings written, socket gone).
    void secondStartHandsOverAndSignalQuits() {
        TestSupport::TempDir runtime, home;
        const QString homeOption = "--test-home=" + QString::fromStdString(home.path());

        QProcess first;
        first.setProcessEnvironment(ownEnvironment(runtime, home));
        first.start(program, {homeOption});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath(runtime)), 20000);

        // The second start needs no display: who runs is settled first.
        QProcessEnvironment noDisplay = ownEnvironment(runtime, home);
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) noDisplay.remove(name);
        for (const auto& [arguments, environment] :
             {std::pair{QStringList{homeOption, "marrowfen://run?action=copyPath&item=/tmp"},
                        ownEnvironment(runtime, home)},
              std::pair{QStringList{homeOption}, noDisplay}}) {
            QProcess second;
            second.setProcessEnvironment(environment);
            second.start(program, arguments);
            QVERIFY(second.waitForFinished(20000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
        }
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(socketPath(runtime)));
        // The settings were written by the quit.
        QVERIFY(Platform::FileSystem::exists(MarrowfenKit::ConfigFile::standardURL(home.url())));
    }

    void noDisplay_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::newRow("none named") << QString() << QString();
        // A display of this test's own range that nobody serves.
        QTest::newRow("cannot be opened") << "xcb" << ":169";
    }

    void noDisplay() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        TestSupport::TempDir runtime, home;
        QProcessEnvironment environment = ownEnvironment(runtime, home);
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
        if (!platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", platform);
        if (!display.isEmpty()) environment.insert("DISPLAY", display);

        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(program, {"--test-home=" + QString::fromStdString(home.path())});
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);  // no abort, no core
        QCOMPARE(app.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(app.readAllStandardError()),
                 QString("marrowfen: no display found; start it in a desktop session.\n"));
    }
};

HALVANE_TEST_CLASS(ExecutableTests)
#include "ExecutableTests.moc"
