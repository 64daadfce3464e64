#pragma once
// The application's delegate: it starts the model and the updater when
// launching has finished, receives command URLs, answers a second start
// (reopen), keeps the activation policy right when windows close, and stops
// the key tap and saves the settings at quit. UI thread only.

#include "Marrowfen/Desktop/RunningApps.h"
#include "Marrowfen/Desktop/Scheduler.h"
#include "MarrowfenKit/CommandOrigin.h"
#include "MarrowfenKit/FileManagerCut.h"
#include "MarrowfenKit/FinderCommand.h"
#include "Platform/CommandChannel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowfen {

class AppModel;
class CommandReceiver;
struct Layers;

// The work the delegate starts, stops and hands commands to; the
// application object binds them to AppModel::start, starting its Updater,
// KeyTap::stop and Actions::perform, tests to recorders.
struct AppHooks {
    std::function<void()> startModel;
    std::function<void()> startUpdater;
    std::function<void()> stopKeyTap;
    std::function<void(const MarrowfenKit::FinderCommand&, MarrowfenKit::CommandOrigin)> perform;
    // A report of the file manager's own cut (from our extension inside it).
    std::function<void(const MarrowfenKit::FileManagerCut::Report&)> fileManagerCut;
    // At quit, once the settings are written: the reading executor stops,
    // waiting for its running jobs no later than the moment given.
    std::function<void(std::chrono::steady_clock::time_point)> stopReading;
};

class AppDelegate final : public QObject {
    Q_OBJECT

public:
    // How long after the last regular window closed the application goes
    // back to the tray only.
    static constexpr std::chrono::milliseconds closedWindowDelay{150};
    // The longest the quit waits, after the running file job, for work
    // stuck in the kernel: the settings' write and the reading executor.
    static constexpr std::chrono::milliseconds quitWait{2000};

    // `commands` delivers the command channel's messages.
    AppDelegate(AppModel& model, Layers& layers, CommandReceiver& commands, AppHooks hooks);
    ~AppDelegate() override;

    // Launching has finished: starts the model, then the updater, then
    // watches windows closing; then performs `launchCommand` (the URL the
    // program was started with) and hands the receiver its handler, so the
    // commands that came meanwhile follow in arrival order.
    void applicationDidFinishLaunching(std::optional<std::string> launchCommand = std::nullopt);

    // One message from the command channel: " activate" brings the
    // application forward first; the reopen message is answered as a
    // reopen, a report of the file manager's cut goes to its hook (never
    // activating), anything else goes to handleCommandURL.
    void receive(const Platform::CommandChannel::Message& message);
    // Decodes the URL with FinderCommand and performs it; anything that is
    // not a command is dropped silently.
    void handleCommandURL(std::string_view url);

    // Shows the main window when no window is visible; true in both cases.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Regular policy, the main window opened, the application activated.
    void showMainWindow();
    // Always false: the application stays in the tray with no window.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // The quit: the key tap stopped, the file work shut down (the running
    // job finishes; waiting ones are dropped, and when there were any the
    // last notice and a line on standard error say how many), then the
    // settings written and the reading executor stopped, the two within
    // `quitWait`. Runs once.
    void applicationWillTerminate();
    // "Quit with <n> file job(s) still waiting; they were not done."
    static std::string droppedWorkNotice(int dropped);

    // The window-closed rule, for `closing` (nothing: no window is skipped).
    void windowWillClose(QWidget* closing);
    // Whether `window` counts as a regular window: a visible top-level
    // window of the plain window type (dialogs, alerts, tool windows,
    // popups and panels never count).
    static bool isRegularWindow(const QWidget* window);
    // Whether any regular window is visible.
    static bool hasVisibleRegularWindow();

    // The application behind the frontmost on-screen normal window (layer
    // 0) of another process in `windows` (front to back); nothing when the
    // list is missing or holds none.
    static std::optional<RunningApp> frontmostOtherApp(const std::optional<std::vector<WindowInfo>>& windows,
                                                       std::int64_t ownPID);
    std::optional<RunningApp> frontmostOtherApp() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppModel& model_;
    Layers& layers_;
    CommandReceiver& commands_;
    AppHooks hooks_;
    bool terminated_ = false;
    // A window whose close was asked for and not yet refused.
    QPointer<QWidget> closing_;
    std::vector<ScheduledTask> closedTasks_;
};

}  // namespace Marrowfen
