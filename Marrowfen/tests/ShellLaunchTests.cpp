#include "TestRegistry.h"

#include "Marrowfen/application/LaunchArguments.h"
#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Marrowfen/windows/WindowPlacement.h"
#include "Gate.h"
#include "ShellFixture.h"

#include <QDialog>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace Marrowfen;
using MarrowfenTests::ShellFixture;
using Call = FakeAppActivation::Call;

namespace {

const std::string folder = "/tmp/x";
std::string copyPathURL(const std::string& item) {
    return MarrowfenKit::FinderCommand(MarrowfenKit::FinderAction::copyPath, std::nullopt, std::nullopt,
                                       {Platform::FileURL(item)})
        .url();
}

}  // namespace

class ShellLaunchTests : public QObject {
    Q_OBJECT

private slots:
    // The model starts, then the updater; the launching command and those
    // that came before start() then run in arrival order; the label's task
    // comes last, on the next turn of the event loop.
    void startUpOrder() {
        ShellFixture shell;
        shell.writeSettings([] {
            MarrowfenKit::MarrowfenConfig config;
            config.onboardingDone = true;
            return config;
        }());
        shell.fakes.commands.deliver({copyPathURL("/a"), false});
        shell.fakes.commands.deliver({"https://elsewhere.example/", false});  // not a command: dropped
        shell.fakes.commands.deliver({copyPathURL("/b"), false});
        QVERIFY(shell.log.empty());
        // The scenes stored their opener when made; the label's task stores
        // it again.
        QVERIFY(shell.fakes.windowOpener.stored);
        shell.fakes.windowOpener.stored = false;

        shell.app->launch(copyPathURL("/launch"));
        QCOMPARE(shell.log,
                 (std::vector<std::string>{"start model", "start updater", "perform " + copyPathURL("/launch"),
                                           "perform " + copyPathURL("/a"), "perform " + copyPathURL("/b")}));
        QCOMPARE(shell.fakes.commands.waitingCount(), 0);
        // Nothing asked the opener yet: the label's task waits for the loop.
        QVERIFY(shell.openedWindows().empty());
        QVERIFY(!shell.fakes.windowOpener.stored);

        QApplication::processEvents();
        QVERIFY(shell.fakes.windowOpener.stored);
        QVERIFY(shell.openedWindows().empty());  // set up: no window
        QCOMPARE(shell.fakes.activation.policy(), ActivationPolicy::accessory);

        // Later messages go straight to the handler.
        shell.fakes.commands.deliver({copyPathURL("/later"), false});
        QCOMPARE(shell.log.back(), "perform " + copyPathURL("/later"));
    }

    // A command that waited for start() sees the saved settings.
    void queuedCommandSeesSavedSettings() {
        ShellFixture shell;
        MarrowfenKit::MarrowfenConfig saved;
        saved.pathStyle = MarrowfenKit::PathStyle::tilde;
        saved.onboardingDone = true;
        shell.writeSettings(saved);
        std::vector<MarrowfenKit::PathStyle> seen;
        shell.app = std::make_unique<MarrowfenApp>(
            shell.model, shell.fakes.layers(), shell.fakes.commands,
            AppHooks{[&] { shell.model.start(); },
                     {},
                     {},
                     [&](const MarrowfenKit::FinderCommand&, MarrowfenKit::CommandOrigin) {
                         seen.push_back(shell.model.config.get().pathStyle);
                     },
                     {},
                     {}},
            SceneFactories::standard({}, {shell.folderPicker, shell.openPanel}), nullptr, nullptr);
        shell.fakes.commands.deliver({copyPathURL("/a"), false});
        QCOMPARE(shell.model.config.get().pathStyle, MarrowfenKit::PathStyle::posix);
        shell.launch();
        QCOMPARE(seen, std::vector<MarrowfenKit::PathStyle>{MarrowfenKit::PathStyle::tilde});
    }

    void launchOpensSetupOnlyWhileSomethingIsLeft_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("accessibilityAvailable");
        QTest::addColumn<bool>("onboardingDone");
        QTest::addColumn<bool>("opens");
        QTest::newRow("trusted, set up") << true << true << true << false;
        QTest::newRow("trusted, Setup not finished") << true << true << false << true;
        QTest::newRow("not trusted, Setup finished") << false << true << true << true;
        QTest::newRow("no such permission here, set up") << false << false << true << false;
        QTest::newRow("no such permission here, Setup not finished") << false << false << false << true;
    }

    void launchOpensSetupOnlyWhileSomethingIsLeft() {
        QFETCH(bool, trusted);
        QFETCH(bool, accessibilityAvailable);
        QFETCH(bool, onboardingDone);
        QFETCH(bool, opens);
        // Offscreen there is no tray: the window is the only way in.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        ShellFixture shell;
        shell.fakes.accessibility.trusted = trusted;
        shell.fakes.accessibility.available = accessibilityAvailable;
        MarrowfenKit::MarrowfenConfig saved;
        saved.onboardingDone = onboardingDone;
        shell.writeSettings(saved);
        shell.launch();
        if (opens) {
            QCOMPARE(shell.openedWindows(), std::vector<std::string>{"main"});
            QCOMPARE(shell.fakes.activation.calls, (std::vector<Call>{Call::regular, Call::activate}));
            QCOMPARE(shell.model.pane.get(), Pane::overview);
            QVERIFY(shell.app->window("main") && shell.app->window("main")->isVisible());
            QCOMPARE(shell.app->window("main")->windowTitle(), QString("Halvane"));
        } else {
            QVERIFY(shell.openedWindows().empty());
            QVERIFY(shell.fakes.activation.calls.empty());
            QCOMPARE(shell.fakes.activation.policy(), ActivationPolicy::accessory);
        }
    }

    // The rule runs when a window has closed: 0.15 s after the last regular
    // window closed the application is back in the tray, and the
    // application behind gets the focus.
    void windowClosedRule() {
        ShellFixture shell;
        shell.fakes.windowOpener.stored = true;
        shell.fakes.runningApps.windows = std::vector<WindowInfo>{{4242, 0, std::nullopt}};
        shell.launch();
        shell.app->openWindow("main");
        shell.app->openWindow("rename");
        SceneWindow* main = shell.app->window("main");
        SceneWindow* rename = shell.app->window("rename");
        shell.fakes.activation.setPolicy(ActivationPolicy::regular);

        // The rename window is still open: nothing changes.
        const int pending = shell.fakes.scheduler.pendingCount();
        main->close();
        QCOMPARE(shell.fakes.scheduler.pendingCount(), pending);

        // Alerts, dialogs and tool windows never count.
        QDialog dialog;
        dialog.show();
        QWidget tool(nullptr, Qt::Tool);
        tool.show();
        rename->close();
        shell.fakes.scheduler.advance(std::chrono::milliseconds(149));
        QCOMPARE(shell.fakes.activation.policy(), ActivationPolicy::regular);
        QVERIFY(shell.fakes.runningApps.activated.empty());
        shell.fakes.scheduler.advance(std::chrono::milliseconds(1));
        QCOMPARE(shell.fakes.activation.policy(), ActivationPolicy::accessory);
        QCOMPARE(shell.fakes.runningApps.activated.size(), std::size_t(1));
        QCOMPARE(shell.fakes.runningApps.activated[0].pid, pid_t(4242));

        // A close that was refused is no closing.
        shell.app->openWindow("main");
        shell.fakes.activation.setPolicy(ActivationPolicy::regular);
        struct Refuse : QObject {
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() != QEvent::Close) return false;
                event->ignore();
                return true;
            }
        } refuse;
        main->installEventFilter(&refuse);
        main->close();
        QVERIFY(main->isVisible());
        shell.fakes.scheduler.advance(std::chrono::seconds(1));
        QCOMPARE(shell.fakes.activation.policy(), ActivationPolicy::regular);
    }

    void scenesTitlesAndSizes() {
        ShellFixture shell;
        shell.app->openWindow("main");
        shell.app->openWindow("rename");
        struct Expected {
            std::string id;
            QString title;
            QSize minimum, initial;
        };
        for (const auto& expected : {Expected{"main", "Halvane", {780, 560}, {920, 660}},
                                     Expected{"rename", "Batch Rename", {820, 520}, {980, 640}}}) {
            SceneWindow* window = shell.app->window(expected.id);
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), expected.title);
            QCOMPARE(window->content()->minimumSize(),
                     expected.minimum.expandedTo(window->content()->minimumSizeHint()));
            // The default size where the screen holds it with a frame, else
            // as much as the screen holds, never less than the minimum; the
            // window starts inside the screen.
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            const QSize content = window->centralWidget()->size();
            const bool roomy = area.width() >= expected.initial.width() + 2 * assumedBorderWidth &&
                               area.height() >= window->height() - content.height() + expected.initial.height() +
                                                    assumedTitleBarHeight + assumedBorderWidth;
            if (roomy) {
                QCOMPARE(content, expected.initial);
            } else {
                QVERIFY(content.width() <= expected.initial.width() && content.height() <= expected.initial.height());
                QVERIFY(content.width() >= expected.minimum.width() && content.height() >= expected.minimum.height());
            }
            QVERIFY(area.contains(window->geometry().topLeft()));
            // Only a window wider than the screen can hold reaches past it.
            QVERIFY(window->geometry().right() <= area.right() ||
                    window->width() > area.width() - 2 * assumedBorderWidth);
            // Closing keeps the window for the next opening.
            window->close();
            shell.app->openWindow(expected.id);
            QCOMPARE(shell.app->window(expected.id), window);
        }
    }

    void frontmostOtherApp() {
        const std::int64_t self = 100;
        using Windows = std::optional<std::vector<WindowInfo>>;
        const auto pick = [&](Windows windows) { return AppDelegate::frontmostOtherApp(windows, self); };
        QVERIFY(!pick(std::nullopt));
        QVERIFY(!pick(std::vector<WindowInfo>{}));
        // Own windows, other layers and entries without an owner or layer
        // are passed over; the first that passes decides.
        const auto found = pick(std::vector<WindowInfo>{
            {self, 0, std::nullopt},
            {200, 25, std::nullopt},
            {std::nullopt, 0, std::nullopt},
            {300, std::nullopt, std::nullopt},
            {400, 0, std::nullopt},
            {500, 0, std::nullopt},
        });
        QVERIFY(found);
        QCOMPARE(found->pid, pid_t(400));
        QVERIFY(!pick(std::vector<WindowInfo>{{self, 0, std::nullopt}, {200, 3, std::nullopt}}));
        // Linux gives no list: nobody gets the focus.
        QVERIFY(!AppDelegate::frontmostOtherApp(SystemRunningApps(currentSessionKind()).windowList(), self));
    }

    void reopen() {
        ShellFixture shell;
        shell.fakes.windowOpener.stored = true;
        MarrowfenKit::MarrowfenConfig saved;
        saved.onboardingDone = true;
        shell.writeSettings(saved);
        shell.launch();
        QVERIFY(shell.openedWindows().empty());

        // No visible window: the main window opens, after activation.
        shell.fakes.commands.deliver({std::string(reopenURL), true});
        QCOMPARE(shell.openedWindows(), std::vector<std::string>{"main"});
        QCOMPARE(shell.fakes.activation.calls, (std::vector<Call>{Call::activate, Call::regular, Call::activate}));
        QVERIFY(shell.app->window("main")->isVisible());

        // A visible window: nothing more opens.
        shell.fakes.activation.calls.clear();
        shell.fakes.commands.deliver({std::string(reopenURL), true});
        QCOMPARE(shell.openedWindows().size(), std::size_t(1));
        QCOMPARE(shell.fakes.activation.calls, std::vector<Call>{Call::activate});
        QVERIFY(shell.app->delegate().applicationShouldHandleReopen(true));
        QVERIFY(shell.app->delegate().applicationShouldHandleReopen(false));
        QVERIFY(shell.performed.empty());
    }

    // Quit: the key tap stops before the settings are written, once.
    void quitOrder() {
        ShellFixture shell;
        shell.launch();
        shell.model.config.modify([](auto& config) { config.onboardingDone = true; });
        QVERIFY(!Platform::FileSystem::exists(shell.settingsFile()));
        bool writtenBeforeStop = true;
        shell.app = std::make_unique<MarrowfenApp>(
            shell.model, shell.fakes.layers(), shell.fakes.commands,
            AppHooks{
                {}, {}, [&] { writtenBeforeStop = Platform::FileSystem::exists(shell.settingsFile()); }, {}, {}, {}},
            SceneFactories::standard({}, {shell.folderPicker, shell.openPanel}), nullptr, [&] { shell.exited = true; });
        shell.app->quit();
        QVERIFY(!writtenBeforeStop);
        QVERIFY(Platform::FileSystem::exists(shell.settingsFile()));
        QVERIFY(MarrowfenKit::ConfigFile::load(shell.settingsFile()).onboardingDone);
        QVERIFY(shell.exited);
        shell.exited = false;
        shell.app->quit();
        QVERIFY(!shell.exited);
    }

    // Quit with file work waiting: the running job finishes, the waiting
    // ones are dropped, and the last notice says how many.
    void quitWithWaitingWorkSaysWhatWasDropped() {
        ShellFixture shell;
        shell.launch();
        int ran = 0;
        for (int i = 0; i < 3; ++i)
            runThen(
                shell.model.fileWork, shell.model.context(), [&] { ++ran; }, [] {});
        QCOMPARE(shell.model.fileWork.queuedCount(), 2);
        shell.app->quit();
        QCOMPARE(shell.model.lastNotice.get(),
                 std::optional<std::string>("Quit with 2 file jobs still waiting; they were not done."));
        QCOMPARE(AppDelegate::droppedWorkNotice(1),
                 std::string("Quit with 1 file job still waiting; it was not done."));
        QCOMPARE(ran, 0);
    }

    // Quit while a save is stuck on a hung disk, holding the settings'
    // writes: the quit's own write and the reading executor wait for it
    // until one deadline, not for its end. The write left behind holds what
    // it uses, so it goes on safely once everything else is gone (under the
    // address sanitizer a touch of a destroyed layer is a reported error).
    void quitLeavesAStuckWriteBehindHoldingWhatItUses() {
        TestSupport::Gate gate;
        TestSupport::TempDir home;
        auto fakes = std::make_unique<FakeLayers>();
        const std::weak_ptr<FakeExtensionRegistry> registry = fakes->extensionRegistry;
        fakes->extensionRegistry->registering = [&gate] { gate.pass(); };
        auto reading = std::make_unique<ThreadExecutor>(8, AppDelegate::quitWait);
        FakePanelServices panels;
        auto model = std::make_unique<AppModel>(fakes->layers(), MarrowfenKit::ConfigFile::standardURL(home.url()),
                                                panels.services(), reading.get());
        FakeFolderPicker folderPicker;
        FakeOpenPanel openPanel;
        AppHooks hooks;
        hooks.stopReading = [&reading](std::chrono::steady_clock::time_point deadline) { reading->stopBy(deadline); };
        auto app =
            std::make_unique<MarrowfenApp>(*model, fakes->layers(), fakes->commands, std::move(hooks),
                                           SceneFactories::standard({}, {folderPicker, openPanel}), nullptr, [] {});
        model->config.modify([](auto& config) { config.onboardingDone = true; });
        model->saveNow();
        QVERIFY(gate.waitForArrivals(1));
        model->config.modify([](auto& config) { config.cutPaste = false; });

        app->quit();
        QCOMPARE(gate.passed(), 0);  // returned while the write was still stuck
        QCOMPARE(model->lastNotice.get(),
                 std::optional<std::string>("Couldn't save settings: an earlier save hasn't finished"));
        app.reset();
        model.reset();
        reading.reset();
        fakes.reset();
        QVERIFY(!registry.expired());  // the stuck write holds it
        gate.open();
        QTRY_VERIFY(registry.expired());  // it went on, then let go
    }

    void launchArguments() {
        using Args = std::vector<std::string>;
        QCOMPARE(parseLaunchArguments({}), std::optional<LaunchArguments>(LaunchArguments{}));
        QCOMPARE(parseLaunchArguments(Args{"marrowfen://run?action=goTo"}),
                 std::optional<LaunchArguments>(LaunchArguments{std::nullopt, "marrowfen://run?action=goTo"}));
        QCOMPARE(parseLaunchArguments(Args{"--test-home=/tmp/h", "u"}),
                 std::optional<LaunchArguments>(LaunchArguments{"/tmp/h", "u"}));
        QVERIFY(!parseLaunchArguments(Args{"a", "b"}));
        QVERIFY(!parseLaunchArguments(Args{"--test-home=relative"}));
        QVERIFY(!parseLaunchArguments(Args{"--verbose"}));
        QVERIFY(!parseLaunchArguments(Args{""}));

        QCOMPARE(handOverMessage(LaunchArguments{std::nullopt, "marrowfen://run?action=goTo"}),
                 (Platform::CommandChannel::Message{"marrowfen://run?action=goTo", false}));
        QCOMPARE(handOverMessage(LaunchArguments{}), (Platform::CommandChannel::Message{"marrowfen://reopen", true}));
        // The reopen message is no command.
        QVERIFY(!MarrowfenKit::FinderCommand::fromURL(reopenURL));
    }
};

HALVANE_TEST_CLASS(ShellLaunchTests)
#include "ShellLaunchTests.moc"
