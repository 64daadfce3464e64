// The launch sequence of the application model and the permission poll.

#include "Marrowfen/model/AppModel.h"

#include "Marrowfen/Desktop/Layers.h"
#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/DesktopWords.h"
#include "MarrowfenKit/Recovery.h"
#include "Platform/FileSystem.h"

#include <cstdio>

namespace Marrowfen {

namespace {

constexpr const char* accessibilityOnNotice =
    "Accessibility is on: {cutKey} and {pasteKey} now cut and paste in {fileManager}.";

}  // namespace

void AppModel::start() {
    loadSettings();
    // Set only when it differs, so an unchanged rule schedules no preview.
    if (!(config.get().lastRule == rename.rule.get())) rename.rule.set(config.get().lastRule);
    refreshPermissions();
    // The registry reports no failure: nothing comes back to tell.
    runThen(reading_, context_.get(), settingsWrites_.write(config.get(), SettingsWrites::What::menus),
            [](const SettingsWrites::Outcome&) {});
    runThen(
        reading_, context_.get(),
        [items = layers_.loginItems] { return items->status() == LoginItems::Status::enabled; },
        [this](bool enabled) { openAtLogin.set(enabled); });
    startPermissionPolling();
    recoverInterruptedWork();
}

void AppModel::loadSettings() {
    // Settings that differ from the defaults notify and, through the change
    // step, are written back in this system's form 0.4 s later; a file that
    // reads as the defaults is stored silently and left as it is.
    auto opened = settingsWrites_.open();
    if (!opened) return;
    config.set(std::move(opened->config));
    if (opened->keptAs) noticeKept(*opened->keptAs);
    if (opened->keepError) {
        addNotice("Halvane couldn't read all of its settings or keep a copy of them, so it won't save settings: " +
                      *opened->keepError,
                  NoticeKind::failure);
    }
}

void AppModel::noticeKept(const Platform::FileURL& kept) {
    addNotice("Halvane couldn't read all of its settings, so it kept the file as “" + kept.lastPathComponent() +
                  "” and uses the defaults for what it couldn't read.",
              NoticeKind::failure);
}

void AppModel::recoverInterruptedWork() {
    const MarrowfenKit::JournalFolder& folder = journals();
    if (!folder.folder()) return;
    runThen(
        fileWork, context_.get(),
        [folder] {
            namespace Recovery = MarrowfenKit::Recovery;
            // This run's outcome is told here, whether or not a notice
            // could be left in the (perhaps full) journal folder; recovery
            // wrote it to standard error. Those the file-manager host left
            // are taken after it, and go to this standard error too, for a
            // session that shows neither the tray nor a window.
            std::vector<Recovery::Notice> notices =
                Recovery::notices(Recovery::run(folder, Recovery::Notices::returned));
            for (auto& notice : Recovery::takeNotices(folder)) {
                std::fprintf(stderr, "marrowfen: %s\n", notice.text.c_str());
                notices.push_back(std::move(notice));
            }
            return notices;
        },
        [this](std::vector<MarrowfenKit::Recovery::Notice> notices) {
            // Held until the user has seen them. An interrupted work put
            // right is no success of the user's; one with something left is
            // a failure.
            using Tells = MarrowfenKit::Recovery::Notice::Tells;
            for (const auto& notice : notices) {
                holdNotice(notice.text,
                           notice.tells == Tells::allInPlace ? NoticeKind::information : NoticeKind::failure);
            }
        });
}

void AppModel::startPermissionPolling() {
    if (permissionTask_) return;
    // A system with none of the permissions has nothing that could change:
    // the readings at start stand, and nothing is polled.
    if (!layers_.accessibility.isAvailable() && !layers_.extensionStatus.isAvailable() &&
        !layers_.automationConsent.isAvailable()) {
        return;
    }
    permissionTask_ = layers_.scheduler.every(permissionPollInterval, [this] {
        const bool wasTrusted = trusted.get();
        refreshPermissions();
        // Trust turning on has started the key tap that follows it.
        if (trusted.get() && !wasTrusted) {
            notice(MarrowfenKit::DesktopWords::desktopText(accessibilityOnNotice), NoticeKind::success);
        }
        // A permission this system lacks is nothing to wait for.
        if (permissionsSettled()) permissionTask_ = ScheduledTask();
    });
}

}  // namespace Marrowfen
