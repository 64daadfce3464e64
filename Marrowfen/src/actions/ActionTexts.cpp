#include "Marrowfen/actions/ActionTexts.h"

#include "MarrowfenKit/DesktopWords.h"

#include <algorithm>

namespace Marrowfen::ActionTexts {

namespace {

std::string count(std::size_t n) {
    return std::to_string(n);
}

}  // namespace

std::string nothingCutNotice() {
    return MarrowfenKit::DesktopWords::desktopText(
        "Nothing is cut. Select files in {fileManager} and press {cutKey} (or use Cut in this menu) first.");
}

std::string quotedName(const Platform::FileURL& url) {
    return "“" + url.lastPathComponent() + "”";
}

std::size_t keptBothCount(const std::vector<MarrowfenKit::Move>& moves) {
    std::size_t k = 0;
    for (const auto& move : moves) {
        if (move.to.lastPathComponent() != move.from.lastPathComponent()) ++k;
    }
    return k;
}

std::string cutNotice(const std::vector<Platform::FileURL>& items) {
    if (items.size() == 1) return "Cut " + quotedName(items.front()) + ".";
    return "Cut " + count(items.size()) + " items.";
}

std::string cutRefusedNotice(const std::vector<Platform::FileURL>& items) {
    const bool one = items.size() == 1;
    return "Cut " + (one ? quotedName(items.front()) : count(items.size()) + " items") +
           ", but only the window in front may set the clipboard: move " + (one ? "it" : "them") +
           " with Paste Cut Items Here.";
}

std::string pasteTitle(std::size_t moves) {
    return moves == 1 ? "Move 1 Item" : "Move " + count(moves) + " Items";
}

std::string pasteNotice(std::size_t moves, std::size_t keptBoth) {
    std::string text = "Moved " + count(moves) + " item" + (moves == 1 ? "" : "s");
    if (keptBoth > 0) return text + " (" + count(keptBoth) + " kept both with a new name).";
    return text + ".";
}

std::string copyPathNotice(std::size_t n, const std::string& text) {
    if (n == 1) return "Copied: " + text;
    return "Copied " + count(n) + " paths.";
}

std::string copyRefusedNotice() {
    return MarrowfenKit::DesktopWords::desktopText(
        "Couldn't copy: only the window in front may set the clipboard. Choose Copy as Path in {fileManager}'s menu "
        "instead.");
}

namespace {

// A download source as the confirmation shows it: a password written into a
// URL ("https://user:secret@host/…", as older download tools stored it) is
// left out, the rest is shown as stored.
std::string shownSource(const std::string& source) {
    const std::size_t schemeEnd = source.find("://");
    if (schemeEnd == std::string::npos) return source;
    const std::size_t authority = schemeEnd + 3;
    const std::size_t authorityEnd = std::min(source.find_first_of("/?#", authority), source.size());
    const std::size_t at = source.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authority) return source;
    const std::size_t colon = source.find(':', authority);
    if (colon >= at) return source;
    return source.substr(0, colon) + source.substr(at);
}

}  // namespace

std::string unblockDetails(const std::optional<MarrowfenKit::QuarantineInfo>& info, const DateFormatter& formatDate) {
    std::string details;
    if (!info) return details;
    if (info->agent) details += "Downloaded by " + *info->agent;
    if (info->date) {
        if (details.empty()) details += "Downloaded";
        details += " on " + formatDate(*info->date);
    }
    if (!info->whereFrom.empty()) {
        details += details.empty() ? "From " : " from ";
        details += shownSource(info->whereFrom.front());
    }
    if (!details.empty()) details += ".\n\n";
    return details;
}

std::string unblockQuestion(const std::vector<Platform::FileURL>& items) {
    if (items.size() == 1) return "Unblock " + quotedName(items.front()) + "?";
    return "Unblock " + count(items.size()) + " items?";
}

std::string unblockInformative(const std::string& details, std::size_t flagged) {
    return details + "Unblocking removes the “downloaded from the internet” mark" +
           (flagged < 2 ? std::string(" from this file.") : " from " + count(flagged) + " files.") +
           " The mark only records where a download came from: this system runs no check on it when a file opens, "
           "so no check is skipped. Undo puts the mark back.";
}

std::string nothingToUnblockText(const std::vector<Platform::FileURL>& items) {
    if (items.size() == 1) {
        return quotedName(items.front()) + " isn't marked as downloaded, so there is no mark to remove.";
    }
    return "None of these items are marked as downloaded, so there is no mark to remove.";
}

std::string unblockTitle(std::size_t records) {
    return records == 1 ? "Unblock 1 File" : "Unblock " + count(records) + " Files";
}

std::string unblockNotice(std::size_t records, const Platform::FileURL& sample) {
    if (records == 1) return "Unblocked " + quotedName(sample) + ".";
    return "Unblocked " + count(records) + " files.";
}

std::string itemLabel(const std::vector<Platform::FileURL>& items) {
    if (items.size() == 1) return quotedName(items.front());
    return count(items.size()) + " items";
}

std::string compressingNotice(const std::string& label) {
    return "Compressing " + label + "…";
}

std::string compressTitle(std::size_t items) {
    return items == 1 ? "Compress 1 Item" : "Compress " + count(items) + " Items";
}

std::string madeNotice(const Platform::FileURL& archive) {
    return "Made " + quotedName(archive) + ".";
}

std::string transferProgress(bool move, const std::string& label, const std::string& destName) {
    return std::string(move ? "Moving" : "Copying") + " " + label + " to " + destName + "…";
}

std::string transferTitle(bool move, std::size_t n, const std::string& destName) {
    return std::string(move ? "Move " : "Copy ") + (n == 1 ? std::string("1 Item") : count(n) + " Items") + " to " +
           destName;
}

TransferReport transferReport(bool move, std::size_t n, std::size_t keptBoth, const std::optional<std::string>& failure,
                              const std::string& destName) {
    TransferReport report;
    if (failure) {
        report.alertMessage = move ? "Couldn't move the items" : "Couldn't copy everything";
        report.alertInformative = n >= 1 ? count(n) + " copied first (on Undo History). " + *failure : *failure;
        return report;
    }
    if (n == 0) {
        report.notice = "They're already in " + destName + ".";
        report.noticeKind = NoticeKind::information;
        return report;
    }
    std::string kept = keptBoth > 0 ? " (" + count(keptBoth) + " kept both with a new name)" : "";
    report.notice = std::string(move ? "Moved" : "Copied") + " " +
                    (n == 1 ? std::string("1 item") : count(n) + " items") + " to " + destName + kept + ".";
    return report;
}

}  // namespace Marrowfen::ActionTexts
