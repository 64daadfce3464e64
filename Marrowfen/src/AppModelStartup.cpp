// TEMPORARY: the key tap's owner replaces this file with the launch
// sequence and the permission poll. Until then start() only loads the
// settings and reads the permissions, and no poll runs.

#include "Marrowfen/AppModel.h"

#include "MarrowfenKit/ConfigFile.h"

namespace Marrowfen {

void AppModel::start() {
    if (file) config.set(MarrowfenKit::ConfigFile::load(*file));
    rename.rule.set(config.get().lastRule);
    refreshPermissions();
    Permission::registerExtension(layers());
}

void AppModel::startPermissionPolling() {}

}  // namespace Marrowfen
