/*
 * Builds the program's long-lived objects and wires them together: the panels go into the model,
 * both go into the key tap, and the actions draw on all of these. The shell gets its behaviour as
 * hooks and scene closures that call back into these members, so launching only passes the start
 * command on. The updater is not built with the rest but on first use, by the one function that
 * the start hook and the manual check share.
 */
#include "Marrowfen/application/Application.h"

#include "Marrowfen/model/AppIdentity.h"
#include "Marrowfen/update/BuiltInUpdateFramework.h"
#include "Marrowfen/windows/SceneContent.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "Platform/DateText.h"
#include "Platform/UserFolders.h"

#include <QCoreApplication>

namespace Marrowfen {

// Members are initialised in the order the class declares them, whatever the order here. system_
// must therefore come before the members that take its layers, and model_ before keyTap_, whose
// constructor already subscribes to the model.
Application::Application(Platform::FileURL settingsFile, MarrowfenKit::JournalFolder journals,
                         std::function<void()> exitLoop)
    : goTo_(system_.layers(), screens_, Platform::UserFolders::home().path(), reading_),
      cutHUD_(screens_),
      sizePanel_(system_.layers().pasteboard, screens_, reading_),
      panels_{goTo_, cutHUD_, sizePanel_},
      model_(system_.layers(), std::move(settingsFile), panels_, &reading_, std::move(journals)),
      keyTap_(system_.layers(), model_, panels_),
      actions_(ActionContext{
          model_,
          keyTap_,
          system_.layers(),
          panels_,
          menus_,
          terminals_,
          sharing_,
          Platform::UserFolders::home(),
          MarrowfenKit::TemplateCatalog::bundledFolder(),
          [](std::chrono::sys_seconds date) { return Platform::DateText::mediumDateShortTime(date); },
      }),
      updateContext_(std::make_unique<QObject>()),
      prompts_(system_.layers().alerts, system_.layers().activation, system_.layers().workspace),
      kindred_(system_.layers().activation, system_.layers().workspace),
      shell_(
          model_, system_.layers(), system_.commands(),
          applicationHooks(
              model_, keyTap_, actions_, [this] { startUpdater(); }, &reading_),
          SceneFactories::standard(sceneActions(), SceneDialogs{folderPicker_, openPanel_}),
          [this] { startUpdater().checkForUpdates(); }, std::move(exitLoop)) {
    // Cancelling from the cut display empties the key tap's machine and lets
    // the tap mirror that back, which hides the display.
    cutHUD_.setCancelHandler([this] { keyTap_.cancelCut(); });
    // At quit the measurements stop; the reading executor's wait for them is
    // bounded.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // With sizePanel_ as the context object, Qt drops the connection when the panel is
        // destroyed.
        QObject::connect(app, &QCoreApplication::aboutToQuit, &sizePanel_, [this] { sizePanel_.stopAll(); });
    }
}

// The hooks keep references to the model, the key tap and the actions, so these must outlive
// whoever holds the hooks.
AppHooks applicationHooks(AppModel& model, KeyTap& keyTap, Actions& actions, std::function<void()> startUpdater,
                          ThreadExecutor* reading) {
    // Values are matched to the fields of AppHooks by position; a new or moved field needs the
    // same change here.
    AppHooks hooks{
        [&model] { model.start(); },
        std::move(startUpdater),
        [&keyTap] { keyTap.stop(); },
        [&actions](const MarrowfenKit::FinderCommand& command, MarrowfenKit::CommandOrigin origin) {
            actions.perform(command, origin);
        },
        [&keyTap](const MarrowfenKit::FileManagerCut::Report& report) { keyTap.fileManagerCut(report.items); },
        {},
    };
    // Without an executor the hook stays empty, and the quit skips that wait.
    if (reading != nullptr) {
        hooks.stopReading = [reading](std::chrono::steady_clock::time_point deadline) { reading->stopBy(deadline); };
    }
    return hooks;
}

Application::~Application() = default;

void Application::launch(std::optional<std::string> launchCommand) {
    shell_.launch(std::move(launchCommand));
}

SceneActions Application::sceneActions() {
    return SceneActions{
        [this] { actions_.renameFinderSelection(); },
        [this] { actions_.sizeOfFinderSelection(); },
        [this](const std::vector<Platform::FileURL>& urls, MarrowfenKit::PathStyle style) {
            actions_.copyPaths(urls, style);
        },
        [this] { return keyTap_.start(); },
        [this] { keyTap_.cancelCut(); },
        [this](MarrowfenKit::TerminalApp app) { return terminals_.isInstalled(app); },
        [this] { kindred_.show(); },
    };
}

Updater& Application::startUpdater() {
    // Later calls get the same updater, so a manual check before or after the start hook does not
    // build a second one.
    if (updater_) return *updater_;
    const KindredKit::HTTPTransport transport = KindredKit::CurlTransport();
    Layers& layers = system_.layers();
    auto framework = std::make_unique<BuiltInUpdateFramework>(
        BuiltInUpdateFramework::builtInFeedURL(), AppIdentity::current(),
        queuedFeedReader(updateQueue_, updateContext_.get(), transport),
        [&layers](std::chrono::milliseconds period, std::function<void()> tick) {
            // The captured layers belong to system_, so the timer callback must not be used after
            // system_ is gone.
            return layers.scheduler.every(period, std::move(tick));
        },
        prompts_);
    // The member is set last: if building throws, it stays empty and the next call tries again.
    updater_ = std::make_unique<Updater>(std::move(framework),
                                         Updater::queuedProbe(updateQueue_, updateContext_.get(), transport), prompts_,
                                         AppIdentity::current());
    return *updater_;
}

}  // namespace Marrowfen
