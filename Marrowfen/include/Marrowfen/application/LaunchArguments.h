#pragma once
// The command line of `marrowfen`, and what a second start hands to the
// running one.
//
//     marrowfen [--test-home=<folder>] [<command URL>]
//
// The command URL is performed once the application has started; a second
// start hands it (or, without one, the reopen message) to the application
// that runs and exits. --test-home puts the settings and templates under
// another folder than the user's home; it exists for tests.

#include "Platform/CommandChannel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowfen {

// The message that asks the running application to act as if it were
// started again: show the main window when none is visible. Not a command
// URL (FinderCommand refuses its host).
inline constexpr std::string_view reopenURL = "marrowfen://reopen";

struct LaunchArguments {
    std::optional<std::string> testHome;
    std::optional<std::string> commandURL;

    friend bool operator==(const LaunchArguments&, const LaunchArguments&) = default;
};

// The arguments after the program name; nothing when they do not fit the
// form above (an unknown option, two URLs, a test home that is not an
// absolute path).
std::optional<LaunchArguments> parseLaunchArguments(const std::vector<std::string>& arguments);

// "usage: marrowfen [--test-home=<folder>] [<command URL>]"
const char* launchUsage();

// What a second start sends: its command URL as it stands, or the reopen
// message, which also brings the application forward.
Platform::CommandChannel::Message handOverMessage(const LaunchArguments& arguments);

}  // namespace Marrowfen
