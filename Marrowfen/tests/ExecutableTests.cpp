#include "TestRegistry.h"

#include "AppTestSupport.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/doubles/ManualExecutor.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/SystemLayers.h"
#include "Marrowfen/Desktop/LoginItems.h"
#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenSync/ServiceMenus.h"
#include "Platform/FileSystem.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <csignal>
#include <system_error>

using namespace Marrowfen;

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

    // The user's folders come from the environment: with HOME and
    // XDG_CONFIG_HOME (and the data folder) pointing at folders of their
    // own, the application keeps its settings and writes Dolphin's service
    // menus there, and the host reads the same settings.
    void userFoldersFollowTheEnvironment() {
        TestSupport::TempDir runtime, home, config, data;
        QProcessEnvironment environment = ownEnvironment(runtime, home);
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(data.path()));
        // Settings the user made before: a Send To favourite.
        const auto favourite = home / "Project Files";
        Platform::FileSystem::createDirectories(favourite);
        const auto settings = MarrowfenKit::ConfigFile::inConfigFolder(config.url());
        MarrowfenKit::MarrowfenConfig saved;
        saved.sendToFavorites = {favourite.path()};
        MarrowfenKit::ConfigFile::save(saved, settings);

        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(program);
        QVERIFY(app.waitForStarted());
        // The service menus, made from the settings in the config folder: one
        // of them holds the favourite's Send To row.
        const auto menus = data / "kio/servicemenus";
        const auto namesFavourite = [&] {
            if (!Platform::FileSystem::exists(menus)) return false;
            // The application writes each menu under a hidden temporary name
            // and renames it into place: only the menus in place count.
            for (const auto& name : TestSupport::sortedNames(menus)) {
                if (name.starts_with(".")) continue;
                try {
                    if (Platform::FileSystem::readFile(menus.appending(name)).find("Project Files") !=
                        std::string::npos) {
                        return true;
                    }
                } catch (const std::system_error&) {
                    // Replaced between the listing and the read: looked at again on the next try.
                }
            }
            return false;
        };
        // The menus are written one after another: wait for all of them.
        QTRY_VERIFY_WITH_TIMEOUT(namesFavourite() && MarrowfenSync::ServiceMenus::installed(menus), 20000);

        QProcess host;
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(HALVANE_BINARY_DIR "/bin/marrowfen-sync-host"));
        QVERIFY(host.waitForStarted());
        host.write(R"({"request":"menu","kind":"contextualMenuForItems","selection":["/tmp/a"]})"
                   "\n");
        host.closeWriteChannel();
        QVERIFY(host.waitForFinished(20000));
        QVERIFY(host.readAllStandardOutput().contains("Project Files"));

        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(MarrowfenKit::ConfigFile::load(settings), saved);
        // Nothing went to the home folder's own config or data folders.
        QVERIFY(!Platform::FileSystem::exists(home / ".config"));
        QVERIFY(!Platform::FileSystem::exists(home / ".local"));
    }

    // Open at Login through the application's own layers writes the
    // autostart entry into the config folder, naming the running program;
    // without XDG_CONFIG_HOME that is ~/.config, where settings already in
    // ~/.config/Marrowfen stay too.
    void openAtLoginFollowsTheConfigFolder() {
        TestSupport::TempDir home, config;
        struct Case {
            const char* what;
            std::optional<std::string> configHome;
            Platform::FileURL configFolder;
        } cases[] = {
            {"XDG_CONFIG_HOME set", config.path(), config.url()},
            {"XDG_CONFIG_HOME unset", std::nullopt, home / ".config"},
        };
        for (const auto& c : cases) {
            TestSupport::ScopedEnvironment environment("HOME", home.path());
            environment.change("XDG_CONFIG_HOME", c.configHome);
            QCOMPARE(MarrowfenKit::ConfigFile::standardURL(), MarrowfenKit::ConfigFile::inConfigFolder(c.configFolder));
            SystemLayers system;
            FakePanelServices panels;
            ManualExecutor reading;
            AppModel model(system.layers(), std::nullopt, panels.services(), &reading);
            model.setOpenAtLogin(true);
            reading.drain();
            const auto entry = c.configFolder.appending("autostart/marrowfen.desktop");
            const std::string text = Platform::FileSystem::readFile(entry);
            const std::string self = QCoreApplication::applicationFilePath().toStdString();
            const std::string exec = "\nExec=" + XdgLoginItems::execValue(self);
            QVERIFY2(text.find(exec + "\n") != std::string::npos, c.what);
            model.setOpenAtLogin(false);
            reading.drain();
            QVERIFY2(!Platform::FileSystem::exists(entry), c.what);
        }
    }

    void noDisplay_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::newRow("none named") << QString() << QString();
        // A display of this test's own range that nobody serves.
        QTest::newRow("cannot be opened") << "xcb"
                                          << ":169";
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
