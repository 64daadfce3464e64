/*
 * Sorts the launch arguments into an optional test home and an optional command, then turns them
 * into the message to hand over. Parsing is all or nothing: one unfit argument yields nullopt.
 */
#include "Marrowfen/application/LaunchArguments.h"

namespace Marrowfen {

std::optional<LaunchArguments> parseLaunchArguments(const std::vector<std::string>& arguments) {
    constexpr std::string_view homeOption = "--test-home=";
    LaunchArguments parsed;
    for (const std::string& argument : arguments) {
        if (argument.starts_with(homeOption)) {
            std::string folder = argument.substr(homeOption.size());
            // A repeated option fails, as does a folder that is not absolute: "--test-home=tmp" is
            // refused, "--test-home=/tmp" gives "/tmp".
            if (parsed.testHome || !folder.starts_with('/')) return std::nullopt;
            parsed.testHome = std::move(folder);
        } else if (argument.starts_with('-') || argument.empty() || parsed.commandURL) {
            return std::nullopt;
        } else {
            parsed.commandURL = argument;
        }
    }
    return parsed;
}

const char* launchUsage() {
    return "usage: marrowfen [--test-home=<folder>] [<command URL>]";
}

Platform::CommandChannel::Message handOverMessage(const LaunchArguments& arguments) {
    if (arguments.commandURL) return {*arguments.commandURL, false};
    return {std::string(reopenURL), true};
}

}  // namespace Marrowfen
