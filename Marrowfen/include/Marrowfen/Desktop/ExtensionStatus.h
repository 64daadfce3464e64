#pragma once
// Whether the application's file-manager extension is installed and enabled.
//
// The extension exists for GNOME Files and Dolphin: where neither is
// installed the permission is not available. Reading the state starts no
// process and makes no bus call.

#include <functional>
#include <string>
#include <vector>

namespace Marrowfen {

class ExtensionStatus {
public:
    virtual ~ExtensionStatus() = default;
    virtual bool isEnabled() const = 0;
    // Whether this system has a file manager the extension works in.
    virtual bool isAvailable() const = 0;
    // Whether the system has a settings page where the user switches
    // extensions on. The file managers here have none: the extension is on
    // once it is installed.
    virtual bool hasManagementInterface() const { return false; }
    // Brings up that settings page. Nothing here.
    virtual void showManagementInterface() {}
};

// Available when one of the file managers' programs is installed (looked up
// once, when made); enabled when one of `installedMarkers` exists. The
// file-manager integration supplies those markers; none: never enabled.
class SystemExtensionStatus final : public ExtensionStatus {
public:
    explicit SystemExtensionStatus(std::vector<std::string> fileManagerPrograms = {"nautilus", "dolphin"},
                                   std::function<bool()> installed = {});
    bool isEnabled() const override;
    bool isAvailable() const override { return available_; }

private:
    bool available_ = false;
    std::function<bool()> installed_;
};

}  // namespace Marrowfen
