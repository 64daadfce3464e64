/*
 * Tells whether the extension counts as enabled: one of the given programs was found at
 * construction, and the installed function, asked anew on every call, answers true.
 */
#include "Marrowfen/Desktop/ExtensionStatus.h"

#include <QStandardPaths>

namespace Marrowfen {

SystemExtensionStatus::SystemExtensionStatus(std::vector<std::string> fileManagerPrograms,
                                             std::function<bool()> installed)
    : installed_(std::move(installed)) {
    for (const auto& program : fileManagerPrograms) {
        if (!QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty()) {
            available_ = true;
            break;
        }
    }
}

bool SystemExtensionStatus::isEnabled() const {
    return available_ && installed_ && installed_();
}

}  // namespace Marrowfen
