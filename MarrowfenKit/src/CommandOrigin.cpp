/*
 * Records in a command URL which program sent it, as one query pair "from=<value>", and reads that
 * pair back. Writer and reader share rawValue, so they cannot drift apart in spelling. An origin
 * of unknown is not written, and an absent or unrecognised value reads as unknown.
 */
#include "MarrowfenKit/CommandOrigin.h"

namespace MarrowfenKit {

namespace {

constexpr std::string_view pairName = "from";

}  // namespace

std::string_view rawValue(CommandOrigin origin) {
    switch (origin) {
    case CommandOrigin::dolphin:
        return "dolphin";
    case CommandOrigin::unknown:
        break;
    }
    return {};
}

std::optional<CommandOrigin> commandOriginFromRawValue(std::string_view text) {
    if (text == rawValue(CommandOrigin::dolphin)) return CommandOrigin::dolphin;
    return std::nullopt;
}

// Expects a url without a fragment: the pair goes at the very end, and originOf stops reading at
// "#".
std::string withOrigin(std::string url, CommandOrigin origin) {
    if (origin == CommandOrigin::unknown) return url;
    // A command URL always has a query (its action); the raw values need no
    // percent-encoding.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += pairName;
    url += '=';
    url += rawValue(origin);
    return url;
}

CommandOrigin originOf(std::string_view url) {
    const auto question = url.find('?');
    if (question == std::string_view::npos) return CommandOrigin::unknown;
    std::string_view query = url.substr(question + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const auto ampersand = query.find('&');
        const std::string_view pair = query.substr(0, ampersand);
        const auto equals = pair.find('=');
        // The first pair with this name decides, even when its value is not recognised. For
        // "a=1&from=dolphin" the first round drops "a=1&" and the second returns dolphin.
        if (pair.substr(0, equals) == pairName) {
            if (equals == std::string_view::npos) return CommandOrigin::unknown;
            return commandOriginFromRawValue(pair.substr(equals + 1)).value_or(CommandOrigin::unknown);
        }
        if (ampersand == std::string_view::npos) break;
        query.remove_prefix(ampersand + 1);
    }
    return CommandOrigin::unknown;
}

}  // namespace MarrowfenKit
