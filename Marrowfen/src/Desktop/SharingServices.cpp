#include "Marrowfen/Desktop/SharingServices.h"

#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Plinthwork/GuardedPoster.h"

#include <algorithm>
#include <system_error>

namespace Marrowfen {

std::vector<std::string> mailArguments(const std::vector<Platform::FileURL>& items) {
    std::vector<std::string> arguments;
    arguments.reserve(items.size() * 2);
    for (const auto& item : items) {
        arguments.push_back("--attach");
        arguments.push_back(item.path());
    }
    return arguments;
}

SharingServices::Check DesktopSharingServices::check(SharingService service, std::vector<Platform::FileURL> items) {
    return [service, items = std::move(items)]() -> std::optional<SharingOffer> {
        if (service != SharingService::composeEmail || items.empty()) return std::nullopt;
        auto program = Platform::Process::findInPath("xdg-email");
        if (!program) return std::nullopt;
        const bool files = std::all_of(items.begin(), items.end(),
                                       [](const auto& item) { return Platform::FileSystem::isRegularFile(item); });
        if (!files) return std::nullopt;
        return SharingOffer{service, std::move(*program)};
    };
}

bool DesktopSharingServices::perform(const SharingOffer& offer, const std::vector<Platform::FileURL>& items,
                                     QObject* context, std::function<void()> refused) {
    if (offer.service != SharingService::composeEmail) return false;
    // xdg-email ends once it has handed the message to a mail program; a
    // status other than 0 means no message was opened. One killed by a
    // signal says nothing about that.
    auto ended = [poster = Plinthwork::GuardedPoster(context), refused = std::move(refused)](int status) {
        if (status > 0 && refused) poster.post(refused);
    };
    try {
        Platform::Process::launchDetached(offer.program, mailArguments(items), {}, std::move(ended));
        return true;
    } catch (const std::system_error&) {
        return false;  // the mail program did not start: the answer perform() gives
    }
}

}  // namespace Marrowfen
