#include "MarrowfenKit/FinderCommand.h"

#include "Platform/Ascii.h"
#include "Platform/PercentCoding.h"

#include <utility>

namespace MarrowfenKit {

namespace {

using Platform::FileURL;
namespace PercentCoding = Platform::PercentCoding;

constexpr std::string_view host = "run";

using Platform::Ascii::isAlpha;
using Platform::Ascii::isDigit;

// The path as a command carries it: as given, without trailing slashes
// (the root folder stays "/").
std::string pathText(const FileURL& url) {
    std::string path = url.path();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

struct Pair {
    std::string name;
    std::optional<std::string> value;  // nullopt: the pair has no "="
};

// Splits a URL's text into its query pairs, checking the parts a command
// depends on: a scheme (compared without regard to case), an authority whose
// host is exactly "run", and a query. User, port, path and fragment are not
// examined beyond their syntax.
std::optional<std::vector<Pair>> queryPairs(std::string_view text) {
    // A URL is printable ASCII; anything else is escaped in a real one.
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F) return std::nullopt;
    }

    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view schemeText = text.substr(0, colon);
    if (!isAlpha(static_cast<unsigned char>(schemeText[0]))) return std::nullopt;
    std::string lowered;
    for (unsigned char c : schemeText) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        lowered.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    if (lowered != FinderCommand::scheme) return std::nullopt;

    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;  // no authority, so no host
    rest.remove_prefix(2);

    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view hostText = authority;
    if (size_t portColon = authority.find(':'); portColon != std::string_view::npos) {
        hostText = authority.substr(0, portColon);
        for (unsigned char c : authority.substr(portColon + 1)) {
            if (!isDigit(c)) return std::nullopt;
        }
    }
    if (hostText != host) return std::nullopt;

    if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    size_t question = rest.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = rest.substr(question + 1);
    if (query.empty()) return std::nullopt;

    std::vector<Pair> pairs;
    while (true) {
        size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        Pair pair;
        size_t equals = piece.find('=');
        auto name = PercentCoding::decoded(piece.substr(0, equals), PercentCoding::LoneEscape::reject);
        if (!name) return std::nullopt;
        pair.name = std::move(*name);
        if (equals != std::string_view::npos) {
            auto value = PercentCoding::decoded(piece.substr(equals + 1), PercentCoding::LoneEscape::reject);
            if (!value) return std::nullopt;
            pair.value = std::move(*value);
        }
        pairs.push_back(std::move(pair));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return pairs;
}

const Pair* firstNamed(const std::vector<Pair>& pairs, std::string_view name) {
    for (const Pair& pair : pairs) {
        if (pair.name == name) return &pair;
    }
    return nullptr;
}

// A path a command may carry: absolute and free of NUL.
std::optional<FileURL> commandPath(const std::string& value) {
    if (value.empty() || value.front() != '/') return std::nullopt;
    if (value.find('\0') != std::string::npos) return std::nullopt;
    return FileURL(value).standardized();
}

}  // namespace

FinderCommand::FinderCommand(FinderAction action, std::optional<std::string> option,
                             std::optional<Platform::FileURL> target, std::vector<Platform::FileURL> items,
                             bool alternate)
    : action(action),
      option(std::move(option)),
      target(std::move(target)),
      items(std::move(items)),
      alternate(alternate) {
    if (this->items.size() > maxItems) this->items.resize(maxItems);
}

std::string FinderCommand::url() const {
    std::string out(scheme);
    out += "://";
    out += host;
    out += '?';
    auto add = [&out](std::string_view name, std::string_view value, bool first = false) {
        if (!first) out.push_back('&');
        PercentCoding::appendEncoded(out, name, PercentCoding::EscapeSet::queryItem);
        out.push_back('=');
        PercentCoding::appendEncoded(out, value, PercentCoding::EscapeSet::queryItem);
    };
    add("action", rawValue(action), true);
    if (option) add("option", *option);
    if (target) add("target", pathText(*target));
    if (alternate) add("alt", "1");
    for (const auto& item : items) add("item", pathText(item));
    return out;
}

std::optional<FinderCommand> FinderCommand::fromURL(std::string_view url) {
    auto pairs = queryPairs(url);
    if (!pairs) return std::nullopt;

    const Pair* actionPair = firstNamed(*pairs, "action");
    if (actionPair == nullptr || !actionPair->value) return std::nullopt;
    auto action = finderActionFromRawValue(*actionPair->value);
    if (!action) return std::nullopt;

    std::optional<FileURL> target;
    if (const Pair* pair = firstNamed(*pairs, "target"); pair != nullptr && pair->value) {
        target = commandPath(*pair->value);
        if (!target) return std::nullopt;
    }

    std::vector<FileURL> items;
    for (const Pair& pair : *pairs) {
        if (pair.name != "item") continue;
        if (!pair.value) return std::nullopt;
        auto item = commandPath(*pair.value);
        if (!item) return std::nullopt;
        if (items.size() < maxItems) items.push_back(std::move(*item));
    }

    std::optional<std::string> option;
    if (const Pair* pair = firstNamed(*pairs, "option"); pair != nullptr) option = pair->value;

    const Pair* altPair = firstNamed(*pairs, "alt");
    bool alternate = altPair != nullptr && altPair->value == "1";

    return FinderCommand(*action, std::move(option), std::move(target), std::move(items), alternate);
}

std::optional<Platform::FileURL> FinderCommand::folder() const {
    if (target) return target;
    if (!items.empty()) return items.front().deletingLastPathComponent();
    return std::nullopt;
}

std::optional<Platform::FileURL> FinderCommand::terminalFolder(
    const std::function<bool(const Platform::FileURL&)>& isDirectory) const {
    if (items.size() == 1 && isDirectory(items.front())) return items.front();
    return folder();
}

}  // namespace MarrowfenKit
