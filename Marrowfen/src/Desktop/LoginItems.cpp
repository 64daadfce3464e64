#include "Marrowfen/Desktop/LoginItems.h"

#include "Platform/FileSystem.h"
#include "Platform/InstallLayout.h"
#include "Platform/Unicode.h"
#include "Platform/UserFolders.h"

#include <system_error>
#include <utility>

namespace Marrowfen {

XdgLoginItems::XdgLoginItems(std::optional<std::string> executablePath) {
    executablePath_ = executablePath ? std::move(*executablePath) : Platform::InstallLayout::executable().string();
}

Platform::FileURL XdgLoginItems::entryURL() {
    return Platform::UserFolders::config().appending("autostart").appending("marrowfen.desktop");
}

namespace {

// A desktop entry's string value: the escapes \\ \n \t \r, and with
// `percent` doubled "%" (field codes start with it in an Exec value).
enum class Percent { asIs, doubled };
std::string stringValue(std::string_view text, Percent percent) {
    std::string value;
    for (const char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        case '%':
            value += percent == Percent::doubled ? "%%" : "%";
            break;
        default:
            value += c;
        }
    }
    return value;
}

}  // namespace

std::string XdgLoginItems::execValue(std::string_view executablePath) {
    // The program as one quoted argument; inside the double quotes a
    // backslash goes before each of these: " ` $ and the backslash itself.
    std::string quoted = "\"";
    for (const char c : executablePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return stringValue(quoted, Percent::doubled);
}

std::string XdgLoginItems::entryText(std::string_view executablePath) {
    if (!Platform::Unicode::isValidUTF8(executablePath)) {
        throw LoginItemError("The application's path isn't valid UTF-8.");
    }
    // TryExec: once the program is gone (the package removed, the build
    // folder deleted), the session starts nothing for the entry.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Halvane\n"
           "TryExec=" +
           stringValue(executablePath, Percent::asIs) +
           "\n"
           "Exec=" +
           execValue(executablePath) +
           "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void XdgLoginItems::registerItem() {
    const std::string text = entryText(executablePath_);
    const Platform::FileURL url = entryURL();
    try {
        Platform::FileSystem::createDirectories(url.deletingLastPathComponent());
        Platform::FileSystem::writeFileAtomically(url, text);
    } catch (const std::system_error& error) {
        throw LoginItemError(error.what());
    }
}

void XdgLoginItems::unregisterItem() {
    const Platform::FileURL url = entryURL();
    if (!Platform::FileSystem::existsNoFollow(url)) return;
    try {
        Platform::FileSystem::removeItem(url);
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory) throw LoginItemError(error.what());
    }
}

LoginItems::Status XdgLoginItems::status() const {
    return Platform::FileSystem::existsNoFollow(entryURL()) ? Status::enabled : Status::notRegistered;
}

}  // namespace Marrowfen
