// The launch sequence of the application model and the permission poll,
// which ties the model to the key tap and to the permissions.

#include "Marrowfen/AppModel.h"

#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/KeyTap.h"
#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/DesktopWords.h"

namespace Marrowfen {

namespace {

constexpr const char* accessibilityOnNotice =
    "Accessibility is on: {cutKey} and {pasteKey} now cut and paste in {fileManager}.";

// The tap attached to the model; the application's own when none is.
KeyTap& keyTapOf(AppModel& model) { return model.keyTap() ? *model.keyTap() : KeyTap::shared(); }

}  // namespace

void AppModel::start() {
    // Settings that differ from the defaults notify and, through the change
    // step, are written back in this system's form 0.4 s later; a file that
    // reads as the defaults is stored silently and left as it is.
    if (file) config.set(MarrowfenKit::ConfigFile::load(*file));
    // Set only when it differs, so an unchanged rule schedules no preview.
    if (!(config.get().lastRule == rename.rule.get())) rename.rule.set(config.get().lastRule);
    refreshPermissions();
    Permission::registerExtension(layers_, config.get());
    if (trusted.get()) tapRunning.set(keyTapOf(*this).start());
    startPermissionPolling();
}

void AppModel::startPermissionPolling() {
    if (permissionTask_) return;
    permissionTask_ = layers_.scheduler.every(permissionPollInterval, [this] {
        const bool wasTrusted = trusted.get();
        refreshPermissions();
        if (trusted.get() && !wasTrusted) {
            tapRunning.set(keyTapOf(*this).start());
            notice(MarrowfenKit::DesktopWords::desktopText(accessibilityOnNotice));
        }
        // A permission this system lacks is nothing to wait for.
        if (permissionsSettled()) permissionTask_ = ScheduledTask();
    });
}

}  // namespace Marrowfen
