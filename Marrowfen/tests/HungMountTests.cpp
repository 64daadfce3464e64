// TestRegistry.h (Qt) first: moc stumbles on <concepts> reached before any Qt header.
#include "TestRegistry.h"

#include "ActionsFixture.h"
#include "StubPrograms.h"

#include "Marrowfen/Desktop/CommandReceiver.h"
#include "Marrowfen/Desktop/DesktopFinderBridge.h"
#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/doubles/FakeFolderPicker.h"
#include "Marrowfen/doubles/FakeScreens.h"
#include "Marrowfen/doubles/ViewParts.h"
#include "Marrowfen/panels/GoToPanel.h"
#include "Marrowfen/panels/GoToView.h"
#include "Marrowfen/panels/SizePanel.h"
#include "Marrowfen/panels/SizeView.h"
#include "Marrowfen/windows/SendToSettings.h"
#include "MarrowfenKit/FinderCommand.h"
#include "Platform/CommandChannel.h"
#include "Platform/Seams.h"

#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

using namespace Marrowfen;
using MarrowfenKit::FinderAction;
using MarrowfenKit::FinderCommand;
using Platform::FileURL;
namespace Channel = Platform::CommandChannel;

namespace {

// A network mount that hangs: every read of a path below `root` (a stat, the
// opening of a folder) waits until the test opens it, as a read on a hung
// mount waits in the kernel. A read on the UI thread is counted and let
// through at once, so that a fault shows as a failed check, not a hung test.
// It must outlive the threads that may read.
class HungMount {
public:
    explicit HungMount(std::string root) : root_(std::move(root)), ui_(QThread::currentThread()) {
        current.store(this);
        Platform::Seams::installReadHook(&HungMount::hold);
    }
    ~HungMount() {
        open();
        Platform::Seams::installReadHook(nullptr);
        current.store(nullptr);
    }

    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Whether a read of `path` is held now (any thread).
    bool holds(const std::string& path) {
        std::lock_guard lock(mutex_);
        return !open_ && held_.count(path) > 0;
    }
    int readsOnUIThread() const { return readsOnUIThread_.load(); }

private:
    static void hold(const char* path) {
        HungMount* mount = current.load();
        if (mount == nullptr || std::string_view(path).rfind(mount->root_, 0) != 0) return;
        if (QThread::currentThread() == mount->ui_) {
            ++mount->readsOnUIThread_;
            return;
        }
        std::unique_lock lock(mount->mutex_);
        mount->held_.insert(path);
        mount->changed_.notify_all();
        mount->changed_.wait_for(lock, std::chrono::seconds(60), [mount] { return mount->open_; });
    }

    static inline std::atomic<HungMount*> current{nullptr};
    std::string root_;
    QThread* ui_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multiset<std::string> held_;
    bool open_ = false;
    std::atomic<int> readsOnUIThread_{0};
};

// The layers with `finder` in place of the fake bridge.
Layers withFinder(const Layers& l, FinderBridge& finder) {
    return Layers{l.scheduler,       l.executor,          l.pasteboard,   l.workspace,
                  l.alerts,          l.activation,        l.windowOpener, l.loginItems,
                  l.trash,           l.fileManagers,      l.runningApps,  l.accessibility,
                  l.extensionStatus, l.automationConsent, l.focus,        l.keyPoster,
                  l.commands,        l.extensionRegistry, l.beep,         finder};
}

// Whether the UI thread's event loop still runs: a timer started now fires.
// (The waits for a held read run the event loop too: a command from the
// socket reaches its handler through it.)
bool eventLoopAnswers() {
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; });
}

}  // namespace

class HungMountTests : public QObject {
    Q_OBJECT

private slots:
    // With every read of a mount held, each window still answers: the go-to
    // panel's Return, the size panel's rows, the Send To card and a command
    // from the socket. Once the mount answers, each result arrives.
    void everyWindowAnswersWhileAMountHangs() {
        TestSupport::TempDir dir;
        const FileURL hung = dir.folder("hung");
        dir.file("hung/big/a", std::string(5000, 'x'));
        dir.folder("hung/favorite");
        const FileURL terminalFolder = dir.folder("hung/work");
        const FileURL elsewhere = dir.file("elsewhere.txt", "y");
        // Made before the executor, so that it outlives every thread the
        // executor runs.
        HungMount mount(hung.path());

        ThreadExecutor reading(8);
        TestSupport::ActionsFixture f(TestSupport::ActionsFixture::Settings::file,
                                      TestSupport::ActionsFixture::Launchers::fake, nullptr, &reading);
        f.terminals.installed[MarrowfenKit::TerminalApp::terminal] = "/usr/bin/xterm";
        FakeScreens screens;
        screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
        GoToPanel goTo(f.layers, screens, f.home.path(), reading);
        SizePanel size(f.fakes.pasteboard, screens, reading);
        FakeFolderPicker picker;
        SendToSettings sendTo(f.model, picker, f.home);
        ChannelCommandReceiver commands;
        commands.attach(Channel::Listener::open(dir / "command.sock"));
        commands.setHandler([&f](const Channel::Message& message) {
            if (auto command = FinderCommand::fromURL(message.url)) f.actions.perform(*command);
        });
        Channel::SendOptions socket;
        socket.socketPath = dir / "command.sock";

        // The size panel: its rows show at once, measuring.
        size.show({hung.appending("big")});
        QTRY_VERIFY(mount.holds(hung.appending("big").path()));
        QCOMPARE(SizeViewParts{*size.view()}.rowTexts().size(), std::size_t(1));
        QCOMPARE(SizeViewParts{*size.view()}.rowTexts()[0].name, QStringLiteral("big"));
        QCOMPARE(SizeViewParts{*size.view()}.rowTexts()[0].size, QStringLiteral("…"));
        QVERIFY(eventLoopAnswers());

        // The go-to panel: Return waits for its look at the item, and the
        // field keeps taking keys.
        goTo.show(f.home);
        goTo.state().setText(hung.appending("gone").path());
        QTest::keyClick(goTo.view()->field(), Qt::Key_Return);
        QTRY_VERIFY(mount.holds(hung.appending("gone").path()));
        QVERIFY(goTo.panel()->isVisible());
        QVERIFY(!goTo.state().error());
        QVERIFY(eventLoopAnswers());

        // The Send To card: a favourite on the mount shows as its row.
        f.model.config.modify([&](auto& config) { config.sendToFavorites = {(hung.appending("favorite")).path()}; });
        QTRY_VERIFY(mount.holds(hung.appending("favorite").path()));
        QVERIFY(sendTo.findChild<QWidget*>(QStringLiteral("favoriteRow")) != nullptr);
        QVERIFY(eventLoopAnswers());

        // A command from the socket that needs a look at its item, and one
        // after it, which waits its turn.
        QCOMPARE(
            Channel::send(
                {FinderCommand(FinderAction::openTerminal, std::nullopt, std::nullopt, {terminalFolder}).url(), false},
                socket),
            Channel::SendResult::delivered);
        QTRY_VERIFY(mount.holds(terminalFolder.path()));
        QCOMPARE(
            Channel::send({FinderCommand(FinderAction::copyPath, std::nullopt, std::nullopt, {elsewhere}).url(), false},
                          socket),
            Channel::SendResult::delivered);
        QTRY_COMPARE(f.actions.waitingCount(), 1);
        QVERIFY(f.terminals.opened.empty());
        QVERIFY(eventLoopAnswers());

        // The mount answers: every result arrives.
        mount.open();
        QTRY_VERIFY(!size.state().working());
        QCOMPARE(size.state().results()[0].files, 1);
        QTRY_COMPARE(goTo.state().error(),
                     std::optional<std::string>(GoToPanel::missingItemMessage(hung.appending("gone"), f.home.path())));
        QTRY_COMPARE(f.terminals.opened.size(), std::size_t(1));
        QCOMPARE(f.terminals.opened[0].second, terminalFolder);
        QTRY_COMPARE(f.fakes.pasteboard.text(), std::optional(elsewhere.path()));
        QCOMPARE(f.actions.waitingCount(), 0);
        QCOMPARE(mount.readsOnUIThread(), 0);
    }

    // Send To Mail and the go-to panel's showing of a folder leave the disk
    // to other threads too: the Mail check (a scan of $PATH for xdg-email,
    // a look at every item) runs on the reading executor, and the
    // file-manager bridge goes by the panel's own look at the folder.
    void mailAndShowingAFolderLookOffTheUIThread() {
        TestSupport::StubPrograms stubs;
        stubs.add("xdg-email");
        const FileURL file = stubs.dir().file("a.txt", "a");
        const FileURL folder = stubs.dir().folder("folder");
        HungMount mount(stubs.dir().path());  // $PATH's one folder is on it too

        ThreadExecutor reading(8);
        TestSupport::ActionsFixture f(TestSupport::ActionsFixture::Settings::file,
                                      TestSupport::ActionsFixture::Launchers::system, nullptr, &reading);
        f.perform(FinderAction::sendTo, "mail", std::nullopt, {file});
        QTRY_VERIFY(mount.holds(stubs.bin().appending("xdg-email").path()));
        QVERIFY(eventLoopAnswers());
        mount.open();
        QVERIFY(stubs.waitForRuns("xdg-email", 1));
        QVERIFY(f.fakes.alerts.shown.empty());

        DesktopFinderBridge bridge(f.fakes.runningApps, f.fakes.fileManagers, f.fakes.focus, f.fakes.keyPoster, {});
        Layers bridged = withFinder(f.layers, bridge);
        FakeScreens screens;
        screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
        GoToPanel goTo(bridged, screens, f.home.path(), reading);
        goTo.show(f.home);
        goTo.state().setText(folder.path());
        QTest::keyClick(goTo.view()->field(), Qt::Key_Return);
        QTRY_COMPARE(f.fakes.fileManagers.shown, std::vector<std::vector<std::string>>{{folder.urlString()}});
        QCOMPARE(mount.readsOnUIThread(), 0);
    }
};

HALVANE_TEST_CLASS(HungMountTests)
#include "HungMountTests.moc"
