#include "TestRegistry.h"

#include "Marrowfen/Desktop/TerminalLauncher.h"
#include "Platform/FileSystem.h"
#include "StubPrograms.h"
#include "Thrown.h"
#include "AppTestSupport.h"

#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::TerminalApp;

class TerminalLauncherTests : public QObject {
    Q_OBJECT

private slots:
    void findsEachTerminalByItsProgramsInOrder() {
        TestSupport::StubPrograms stubs;
        PathTerminalLauncher launcher;
        for (auto app : MarrowfenKit::allTerminalApps) QVERIFY(!launcher.isInstalled(app));

        TestSupport::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");
        stubs.add("xterm");
        QCOMPARE(launcher.location(TerminalApp::terminal), stubs.bin().path() + "/xterm");
        auto konsole = stubs.add("konsole");
        QCOMPARE(launcher.location(TerminalApp::terminal), konsole);
        auto preferred = stubs.add("x-terminal-emulator");
        QCOMPARE(launcher.location(TerminalApp::terminal), preferred);

        QCOMPARE(launcher.location(TerminalApp::ghostty), std::nullopt);
        QCOMPARE(launcher.location(TerminalApp::ghostty), std::optional(stubs.add("ghostty")));
        QCOMPARE(launcher.location(TerminalApp::warp), std::optional(stubs.add("warp-terminal")));
        // No program stands for iTerm, whatever is installed.
        stubs.add("iterm2");
        QVERIFY(!launcher.isInstalled(TerminalApp::iTerm));
    }

    // The system's choice of terminal first, then the running desktop's own,
    // then the common ones.
    void systemTerminalFollowsTheDesktop_data() {
        QTest::addColumn<QString>("desktops");
        QTest::addColumn<QStringList>("programs");
        QTest::newRow("unknown") << ""
                                 << QStringList{"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                                                "xterm"};
        QTest::newRow("KDE") << "KDE"
                             << QStringList{"x-terminal-emulator", "konsole", "gnome-terminal", "xfce4-terminal",
                                            "xterm"};
        QTest::newRow("ubuntu:GNOME") << "ubuntu:GNOME"
                                      << QStringList{"x-terminal-emulator", "gnome-terminal", "konsole",
                                                     "xfce4-terminal", "xterm"};
        QTest::newRow("XFCE") << "XFCE"
                              << QStringList{"x-terminal-emulator", "xfce4-terminal", "gnome-terminal", "konsole",
                                             "xterm"};
        QTest::newRow("LXQt") << "LXQt" << QStringList{"x-terminal-emulator", "qterminal", "gnome-terminal", "konsole",
                                                       "xfce4-terminal",      "xterm"};
    }
    void systemTerminalFollowsTheDesktop() {
        QFETCH(QString, desktops);
        QFETCH(QStringList, programs);
        QStringList got;
        for (const auto& program : terminalPrograms(TerminalApp::terminal, desktops.toStdString())) {
            got << QString::fromStdString(program);
        }
        QCOMPARE(got, programs);
        QVERIFY(terminalPrograms(TerminalApp::iTerm, desktops.toStdString()).empty());
    }

    void opensWithTheFolderAsWorkingDirectoryAndNoArguments() {
        TestSupport::StubPrograms stubs;
        auto program = stubs.add("gnome-terminal");
        auto folder = stubs.dir().folder("it's $(touch x)");
        PathTerminalLauncher launcher;

        launcher.open(program, folder, nullptr, {});
        QVERIFY(stubs.waitForRuns("gnome-terminal", 1));
        QCOMPARE(stubs.runs("gnome-terminal").front(), std::vector<std::string>{folder.path()});
        QVERIFY(!Platform::FileSystem::exists(folder.appending("x")));
        QVERIFY(!Platform::FileSystem::exists(stubs.dir() / "x"));
    }

    void failedStartGivesTheReason() {
        TestSupport::StubPrograms stubs;
        auto program = stubs.add("xterm");
        PathTerminalLauncher launcher;
        const auto reason = [&](const std::string& location, const Platform::FileURL& folder) {
            const auto error =
                TestSupport::thrownBy<TerminalError>([&] { launcher.open(location, folder, nullptr, {}); });
            return error ? std::string(error->what()) : std::string("started");
        };
        QCOMPARE(reason(program, stubs.dir() / "gone"), std::string("No such file or directory"));
        QCOMPARE(reason(stubs.bin().path() + "/missing", stubs.dir().url()), std::string("No such file or directory"));
    }
};

HALVANE_TEST_CLASS(TerminalLauncherTests)
#include "TerminalLauncherTests.moc"
