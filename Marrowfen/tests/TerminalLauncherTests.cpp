#include "TestRegistry.h"

#include "Marrowfen/Desktop/TerminalLauncher.h"
#include "Platform/FileSystem.h"
#include "StubPrograms.h"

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

    void opensWithTheFolderAsWorkingDirectoryAndNoArguments() {
        TestSupport::StubPrograms stubs;
        auto program = stubs.add("gnome-terminal");
        auto folder = stubs.dir().folder("it's $(touch x)");
        PathTerminalLauncher launcher;

        QCOMPARE(launcher.open(program, folder), std::nullopt);
        QVERIFY(stubs.waitForRuns("gnome-terminal", 1));
        QCOMPARE(stubs.runs("gnome-terminal").front(), std::vector<std::string>{folder.path()});
        QVERIFY(!Platform::FileSystem::exists(folder.appending("x")));
        QVERIFY(!Platform::FileSystem::exists(stubs.dir() / "x"));
    }

    void failedStartGivesTheReason() {
        TestSupport::StubPrograms stubs;
        auto program = stubs.add("xterm");
        PathTerminalLauncher launcher;
        QCOMPARE(launcher.open(program, stubs.dir() / "gone"), std::optional<std::string>("No such file or directory"));
        QCOMPARE(launcher.open(stubs.bin().path() + "/missing", stubs.dir().url()),
                 std::optional<std::string>("No such file or directory"));
    }
};

HALVANE_TEST_CLASS(TerminalLauncherTests)
#include "TerminalLauncherTests.moc"
