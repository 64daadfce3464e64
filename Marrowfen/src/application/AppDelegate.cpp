#include "Marrowfen/application/AppDelegate.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/application/LaunchArguments.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

#include <algorithm>
#include <cstdio>

namespace Marrowfen {

AppDelegate::AppDelegate(AppModel& model, Layers& layers, CommandReceiver& commands, AppHooks hooks)
    : model_(model), layers_(layers), commands_(commands), hooks_(std::move(hooks)) {}

AppDelegate::~AppDelegate() {
    if (qApp) qApp->removeEventFilter(this);
}

void AppDelegate::applicationDidFinishLaunching(std::optional<std::string> launchCommand) {
    if (hooks_.startModel) hooks_.startModel();
    if (hooks_.startUpdater) hooks_.startUpdater();
    if (qApp) qApp->installEventFilter(this);
    // Commands wait until the model has loaded the settings, so they see the
    // user's path style, terminal and Move default; the one the program was
    // started with came first.
    if (launchCommand) receive({*launchCommand, false});
    commands_.setHandler([this](const Platform::CommandChannel::Message& message) { receive(message); });
}

void AppDelegate::receive(const Platform::CommandChannel::Message& message) {
    if (auto report = MarrowfenKit::FileManagerCut::Report::fromURL(message.url)) {
        if (hooks_.fileManagerCut) hooks_.fileManagerCut(*report);
        return;
    }
    if (message.activate) layers_.activation.activate();
    if (message.url == reopenURL) {
        applicationShouldHandleReopen(hasVisibleRegularWindow());
        return;
    }
    handleCommandURL(message.url);
}

void AppDelegate::handleCommandURL(std::string_view url) {
    auto command = MarrowfenKit::FinderCommand::fromURL(url);
    if (!command) return;
    // The file manager it came from travels beside it in the URL.
    if (hooks_.perform) hooks_.perform(*command, MarrowfenKit::originOf(url));
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) showMainWindow();
    return true;
}

void AppDelegate::showMainWindow() {
    openAppWindow("main", layers_.activation, layers_.windowOpener);
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) return;
    terminated_ = true;
    if (hooks_.stopKeyTap) hooks_.stopKeyTap();
    // No copy, move or archive is cut off half-way: the running file job
    // finishes, the waiting ones and every result are dropped, and the last
    // notice and the log say how many were dropped.
    if (const int dropped = model_.fileWork.shutDown(); dropped > 0) {
        const std::string text = droppedWorkNotice(dropped);
        model_.notice(text, NoticeKind::failure);
        std::fprintf(stderr, "marrowfen: %s\n", text.c_str());
    }
    // From here the quit waits at most `quitWait` for work stuck in the
    // kernel (a hung disk or mount): the settings' write for an earlier one
    // still running, the reading executor for its jobs, until one moment.
    const auto deadline = std::chrono::steady_clock::now() + quitWait;
    model_.saveBefore(deadline);
    if (hooks_.stopReading) hooks_.stopReading(deadline);
}

std::string AppDelegate::droppedWorkNotice(int dropped) {
    return "Quit with " + std::to_string(dropped) + (dropped == 1 ? " file job" : " file jobs") + " still waiting; " +
           (dropped == 1 ? "it was" : "they were") + " not done.";
}

bool AppDelegate::isRegularWindow(const QWidget* window) {
    if (window == nullptr || !window->isWindow() || !window->isVisible()) return false;
    if (window->windowType() != Qt::Window) return false;
    return qobject_cast<const QDialog*>(window) == nullptr;
}

bool AppDelegate::hasVisibleRegularWindow() {
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return isRegularWindow(w); });
}

void AppDelegate::windowWillClose(QWidget* closing) {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == closing) continue;
        if (isRegularWindow(window)) return;  // a regular window is still open
    }
    std::erase_if(closedTasks_, [](const ScheduledTask& task) { return !task.isPending(); });
    closedTasks_.push_back(layers_.scheduler.after(closedWindowDelay, [this] {
        layers_.activation.setPolicy(ActivationPolicy::accessory);
        if (auto other = frontmostOtherApp()) layers_.runningApps.activate(*other);
    }));
}

std::optional<RunningApp> AppDelegate::frontmostOtherApp(const std::optional<std::vector<WindowInfo>>& windows,
                                                         std::int64_t ownPID) {
    if (!windows) return std::nullopt;
    for (const WindowInfo& window : *windows) {
        if (!window.layer || *window.layer != 0) continue;
        if (!window.ownerPID || *window.ownerPID == ownPID) continue;
        // The first entry that passes decides.
        RunningApp app;
        app.pid = static_cast<pid_t>(*window.ownerPID);
        return app;
    }
    return std::nullopt;
}

std::optional<RunningApp> AppDelegate::frontmostOtherApp() const {
    return frontmostOtherApp(layers_.runningApps.windowList(), QCoreApplication::applicationPid());
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    // A window "will close" once its close was not refused: Qt hides a
    // window right after its close event was accepted.
    if (event->type() == QEvent::Close) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->isWindow()) closing_ = widget;
    } else if (event->type() == QEvent::Hide && watched == closing_.data() && closing_ != nullptr) {
        QWidget* window = closing_.data();
        closing_ = nullptr;
        windowWillClose(window);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace Marrowfen
