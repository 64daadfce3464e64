#include "AppTestSupport.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/FinderBridge.h"
#include "Platform/FileSystem.h"

#include <QThread>
#include <QtTest>

#include <sys/stat.h>

using namespace Marrowfen;
using Platform::FileURL;
namespace FS = Platform::FileSystem;

Q_DECLARE_METATYPE(WindowInfo)

namespace {

// A stand-in for the script host: records its arguments (NUL after each),
// prints the answer file and exits with the status file's number.
struct StubHost {
    TestSupport::TempDir dir;
    FileURL program = dir / "script-host";
    FileURL argsFile = dir / "args";

    StubHost(const std::string& answer, int status) {
        FS::createFile(dir / "answer", answer);
        FS::createFile(dir / "status", std::to_string(status));
        FS::createFile(program,
                       "#!/bin/sh\n"
                       "for a in \"$@\"; do printf '%s\\000' \"$a\"; done > '" + argsFile.path() + "'\n"
                       "cat '" + (dir / "answer").path() + "'\n"
                       "exit $(cat '" + (dir / "status").path() + "')\n",
                       0755);
    }

    std::vector<std::string> arguments() const {
        const std::string text = FS::readFile(argsFile);
        std::vector<std::string> args;
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\0') {
                args.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        return args;
    }
};

// The bridge over a real runner of `program` and fake other layers.
struct RealRunner {
    explicit RealRunner(const std::string& program) : runner(executor, program) {}
    ThreadExecutor executor;
    ProcessScriptRunner runner;
    FakeRunningApps apps;
    FakeFocusInspector focus;
    FakeKeyPoster keys;
    DesktopFinderBridge bridge{runner, apps, focus, keys};
    QObject context;
};

template <std::size_t N>
std::vector<std::string> linesOf(const std::array<std::string_view, N>& script) {
    return {script.begin(), script.end()};
}

}  // namespace

class FinderBridgeTests : public QObject {
    Q_OBJECT

private slots:
    void theScriptsLineForLine() {
        QCOMPARE(FinderScripts::frontFolder[1], std::string_view(R"(if (count of Finder windows) is 0 then return "")"));
        QCOMPARE(FinderScripts::selection[3], std::string_view("set out to out & POSIX path of f & linefeed"));
        QCOMPARE(FinderScripts::showFolder[1], std::string_view("set target_ to POSIX file (item 1 of argv) as alias"));
        QCOMPARE(FinderScripts::showFolder[10], std::string_view(R"(return "ok")"));
        QCOMPARE(scriptArguments({"l1", "l2"}, {"a"}), (std::vector<std::string>{"-e", "l1", "-e", "l2", "a"}));
    }

    // The show-folder script through a real child: 25 arguments, the path
    // last and unchanged; the answer arrives on the UI thread.
    void showFolderRunsTheHostWithTwentyFiveArguments() {
        StubHost host("ok\n", 0);
        RealRunner real(host.program.path());
        const FileURL folder("/tmp/a folder/with \"quotes\" and 'single'\nand a line feed");
        std::optional<bool> answer;
        QThread* answeredOn = nullptr;
        real.bridge.showInFinder(folder, &real.context, [&](bool ok) {
            answer = ok;
            answeredOn = QThread::currentThread();
        });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QVERIFY(*answer);
        QCOMPARE(answeredOn, QThread::currentThread());
        const auto args = host.arguments();
        QCOMPARE(args.size(), std::size_t(25));
        QCOMPARE(args.front(), std::string("-e"));
        QCOMPARE(args[1], std::string("on run argv"));
        QCOMPARE(args[23], std::string("end run"));
        QCOMPARE(args.back(), folder.path());
    }

    void aFailedRunIsNoAnswer() {
        StubHost host("/Users/x/\n", 1);
        RealRunner real(host.program.path());
        std::optional<std::optional<FileURL>> front;
        std::optional<std::vector<FileURL>> selection;
        std::optional<bool> shown;
        real.bridge.frontFinderFolder(&real.context, [&](auto url) { front = url; });
        real.bridge.finderSelection(&real.context, [&](auto urls) { selection = urls; });
        real.bridge.showInFinder(FileURL("/nowhere"), &real.context, [&](bool ok) { shown = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(front && selection && shown, 10000);
        QVERIFY(!front->has_value());
        QVERIFY(selection->empty());
        QVERIFY(!*shown);
    }

    void aHostThatCannotStartIsNoAnswer() {
        TestSupport::TempDir dir;
        RealRunner real((dir / "no-such-host").path());
        std::optional<std::optional<std::string>> answer;
        real.bridge.osascript({"return 1"}, {}, &real.context, [&](auto text) { answer = text; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QVERIFY(!answer->has_value());
    }

    void outputThatIsNotUTF8IsDecodedWithReplacements() {
        StubHost host("/Volumes/caf\xE9\n", 0);
        RealRunner real(host.program.path());
        std::optional<std::optional<FileURL>> front;
        real.bridge.frontFinderFolder(&real.context, [&](auto url) { front = url; });
        QTRY_VERIFY_WITH_TIMEOUT(front.has_value(), 10000);
        QCOMPARE(front->value().path(), std::string("/Volumes/caf\xEF\xBF\xBD"));
        QCOMPARE(host.arguments(), scriptArguments(linesOf(FinderScripts::frontFolder), {}));
    }

    void anAnswerForAContextGoneIsDropped() {
        StubHost host("ok", 0);
        RealRunner real(host.program.path());
        auto context = std::make_unique<QObject>();
        bool called = false;
        real.bridge.showInFinder(FileURL("/x"), context.get(), [&](bool) { called = true; });
        context.reset();
        real.executor.waitForIdle();
        QTest::qWait(20);
        QVERIFY(!called);
    }

    void parsers_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("hasOutput");
        QTest::addColumn<QString>("front");       // empty: nothing
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("shown");
        QTest::newRow("folder and line feed") << QByteArray("/Users/x/Docs/\n") << true << "/Users/x/Docs/"
                                              << QStringList{"/Users/x/Docs/"} << false;
        QTest::newRow("line breaks both ends") << QByteArray("\r\n/a\n\n") << true << "/a" << QStringList{"/a"} << false;
        QTest::newRow("VT, NEL, LS and PS at the ends")
            << QByteArray("\v\xE2\x80\xA9/a\xC2\x85\xE2\x80\xA8") << true << "/a" << QStringList{} << false;
        QTest::newRow("no window: empty") << QByteArray("") << true << "" << QStringList{} << false;
        QTest::newRow("not absolute") << QByteArray("Disk:Users:\n") << true << "" << QStringList{} << false;
        QTest::newRow("leading space is no newline") << QByteArray(" /a\n") << true << "" << QStringList{} << false;
        QTest::newRow("three items in order") << QByteArray("/b/2\n/a/1/\n/c\n") << true << "/b/2\n/a/1/\n/c"
                                              << QStringList{"/b/2", "/a/1/", "/c"} << false;
        QTest::newRow("pieces not absolute dropped") << QByteArray("/a\nrel\n\n/b") << true << "/a\nrel\n\n/b"
                                                     << QStringList{"/a", "/b"} << false;
        QTest::newRow("ok") << QByteArray("ok\n") << true << "" << QStringList{} << true;
        QTest::newRow("ok inside") << QByteArray("brokenly") << true << "" << QStringList{} << true;
        QTest::newRow("no output") << QByteArray() << false << "" << QStringList{} << false;
    }
    void parsers() {
        QFETCH(QByteArray, output);
        QFETCH(bool, hasOutput);
        QFETCH(QString, front);
        QFETCH(QStringList, selected);
        QFETCH(bool, shown);
        const std::optional<std::string> answer =
            hasOutput ? std::optional<std::string>(output.toStdString()) : std::nullopt;
        const auto folder = parseFrontFolder(answer);
        QCOMPARE(folder ? QString::fromStdString(folder->path()) : QString(), front);
        QStringList paths;
        for (const auto& url : parseSelection(answer)) paths << QString::fromStdString(url.path());
        QCOMPARE(paths, selected);
        QCOMPARE(parseShowResult(answer), shown);
    }

    void windowFrames_data() {
        QTest::addColumn<QList<WindowInfo>>("windows");
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        auto window = [](std::int64_t pid, std::int64_t layer, double x, double y, double w, double h) {
            return WindowInfo{pid, layer, WindowInfo::Bounds{x, y, w, h}};
        };
        WindowInfo noHeight = window(42, 0, 0, 0, 900, 0);
        noHeight.bounds->height.reset();
        WindowInfo noLayer = window(42, 0, 0, 0, 900, 100);
        noLayer.layer.reset();
        QTest::newRow("the example") << QList<WindowInfo>{window(42, 0, 100, 50, 800, 500)} << true << true << 100.0
                                     << 530.0 << 800.0 << 500.0;
        QTest::newRow("200 wide is skipped") << QList<WindowInfo>{window(42, 0, 0, 0, 200, 100)} << true << false
                                             << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("201 wide is taken") << QList<WindowInfo>{window(42, 0, 0, 0, 201, 100)} << true << true << 0.0
                                           << 980.0 << 201.0 << 100.0;
        QTest::newRow("missing key: next one") << QList<WindowInfo>{noHeight, window(42, 0, 1, 2, 300, 400)} << true
                                               << true << 1.0 << 678.0 << 300.0 << 400.0;
        QTest::newRow("other process, other layer, no layer")
            << QList<WindowInfo>{window(7, 0, 0, 0, 900, 100), window(42, 3, 0, 0, 900, 100), noLayer} << true
            << false << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("no screen: top 0") << QList<WindowInfo>{window(42, 0, 10, 20, 300, 40)} << false << true
                                          << 10.0 << -60.0 << 300.0 << 40.0;
        QTest::newRow("pid beyond 32 bits") << QList<WindowInfo>{window(42 + (std::int64_t(1) << 32), 0, 0, 0, 900, 9)}
                                            << true << false << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void windowFrames() {
        QFETCH(QList<WindowInfo>, windows);
        QFETCH(bool, hasScreen);
        QFETCH(bool, found);
        const auto frame = finderFrameFromWindowList(std::vector<WindowInfo>(windows.begin(), windows.end()), 42,
                                                     hasScreen ? std::optional<double>(1080) : std::nullopt);
        QCOMPARE(frame.has_value(), found);
        if (!found) return;
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, width);
        QFETCH(double, height);
        QCOMPARE(*frame, (WindowFrame{x, y, width, height}));
    }

    void frameNeedsARunningFileManagerAndAWindowList() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.scripts, fake.runningApps, fake.focus, fake.keyPoster);
        fake.runningApps.windows = std::vector<WindowInfo>{WindowInfo{42, 0, WindowInfo::Bounds{100, 50, 800, 500}}};
        QVERIFY(!bridge.finderApp());
        QVERIFY(!bridge.finderWindowFrame());
        fake.runningApps.apps = {RunningApp{42, std::string(finderBundleIdentifier), "Finder"}};
        QCOMPARE(bridge.finderWindowFrame(), std::optional<WindowFrame>(WindowFrame{100, 530, 800, 500}));
        fake.runningApps.windows.reset();
        QVERIFY(!bridge.finderWindowFrame());
    }

    void frontmostMeansExactlyTheFileManagersIdentifier() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.scripts, fake.runningApps, fake.focus, fake.keyPoster);
        QVERIFY(!bridge.isFinderFrontmost());
        fake.runningApps.front = RunningApp{1, std::nullopt, "Nameless"};
        QVERIFY(!bridge.isFinderFrontmost());
        fake.runningApps.front = RunningApp{1, std::string("com.apple.Finder"), "Case"};
        QVERIFY(!bridge.isFinderFrontmost());
        fake.runningApps.front = RunningApp{1, std::string(finderBundleIdentifier), "Finder"};
        QVERIFY(bridge.isFinderFrontmost());
    }

    void rolesThatTakeText() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.scripts, fake.runningApps, fake.focus, fake.keyPoster);
        for (const char* role : {"AXTextField", "AXTextArea", "AXComboBox"}) {
            fake.focus.role = role;
            QVERIFY2(bridge.isFinderEditingText(42), role);
        }
        for (const char* role : {"AXList", "axtextfield", "AXTextField ", ""}) {
            fake.focus.role = role;
            QVERIFY2(!bridge.isFinderEditingText(42), role);
        }
        fake.focus.role.reset();  // no focused element
        QVERIFY(!bridge.isFinderEditingText(42));
        QCOMPARE(fake.focus.lastTimeout, std::chrono::milliseconds(150));
        QCOMPARE(fake.focus.asked.back(), pid_t(42));
    }

    void postKeySendsDownThenUpWithExactlyTheFlagsAndTheMarker() {
        FakeLayers fake;
        DesktopFinderBridge bridge(fake.scripts, fake.runningApps, fake.focus, fake.keyPoster);
        QVERIFY(bridge.postKey(finderMoveItemHereKeystroke, 42));
        QVERIFY(bridge.postKey(finderReturnKeystroke, 42));
        using Phase = SyntheticKeyEvent::Phase;
        const std::vector<FakeKeyPoster::Posted> expected{
            {{9, Phase::down, 0x180000, syntheticEventMarker}, 42},
            {{9, Phase::up, 0x180000, syntheticEventMarker}, 42},
            {{36, Phase::down, 0, syntheticEventMarker}, 42},
            {{36, Phase::up, 0, syntheticEventMarker}, 42},
        };
        QVERIFY(fake.keyPoster.posted == expected);

        // An event that cannot be made is skipped; the other still goes.
        fake.keyPoster.posted.clear();
        fake.keyPoster.failing = {Phase::down};
        QVERIFY(!bridge.postKey(finderCopyKeystroke, 7));  // the key-down was not posted
        QCOMPARE(fake.keyPoster.posted.size(), std::size_t(1));
        QVERIFY(fake.keyPoster.posted[0].event == (SyntheticKeyEvent{8, Phase::up, 0x100000, syntheticEventMarker}));
    }

    void systemLayersAnswerNothing() {
        SystemRunningApps apps;
        SystemFocusInspector focus;
        SystemKeyPoster keys;
        FakeScriptRunner scripts;
        DesktopFinderBridge bridge(scripts, apps, focus, keys);
        QVERIFY(!bridge.finderApp());
        QVERIFY(!bridge.isFinderFrontmost());
        QVERIFY(!bridge.finderWindowFrame());
        QVERIFY(!bridge.isFinderEditingText(1));
        QVERIFY(!bridge.postKey(finderCopyKeystroke, 1));  // nothing posted
    }

    void fakeBridgeScriptsAnswersAndLogs() {
        FakeFinderBridge fake;
        QObject context;
        fake.selection = {FileURL("/a"), FileURL("/b")};
        fake.deferAnswers = true;
        std::vector<FileURL> got;
        fake.finderSelection(&context, [&](auto urls) { got = urls; });
        QVERIFY(got.empty());
        QCOMPARE(fake.releaseAnswers(), 1);
        QCOMPARE(got, fake.selection);
        QCOMPARE(fake.calls, (std::vector<std::string>{"finderSelection"}));
    }
};


HALVANE_TEST_CLASS(FinderBridgeTests)
#include "FinderBridgeTests.moc"
