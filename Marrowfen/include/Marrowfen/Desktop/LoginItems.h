#pragma once
// Starting the application at login, as an XDG autostart entry
// "<config folder>/autostart/marrowfen.desktop" (Platform::UserFolders:
// $XDG_CONFIG_HOME, else ~/.config) that starts the program by the path it
// runs from: the installed one, or a build folder's.

#include "Platform/FileURL.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Marrowfen {

// Why the login item could not be changed; what() is the text for the user.
class LoginItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoginItems {
public:
    enum class Status { notRegistered, enabled };

    virtual ~LoginItems() = default;
    // Throws LoginItemError.
    virtual void registerItem() = 0;
    // Succeeds when there is nothing to remove. Throws LoginItemError.
    virtual void unregisterItem() = 0;
    virtual Status status() const = 0;
};

// The autostart entry for the executable at `executablePath` (this process's
// executable when none is given).
class XdgLoginItems final : public LoginItems {
public:
    explicit XdgLoginItems(std::optional<std::string> executablePath = std::nullopt);

    void registerItem() override;
    void unregisterItem() override;
    Status status() const override;

    // Where the entry lives, from the environment at the time of the call.
    static Platform::FileURL entryURL();

    // The entry's text for an executable. Throws LoginItemError for a path
    // that is not UTF-8 (a desktop entry is UTF-8 text).
    static std::string entryText(std::string_view executablePath);
    // The Exec value for one program path: quoted and escaped by the
    // desktop-entry rules (inside the quotes " ` $ \ get a backslash, then
    // the value's own escapes for \ and line breaks, and "%" doubled).
    static std::string execValue(std::string_view executablePath);

private:
    std::string executablePath_;
};

}  // namespace Marrowfen
