/*
 * Builds the sentences the user reads in notices, undo titles and alerts, from counts, URLs and
 * names passed in. The functions keep no state and can be called in any order; they only return
 * text, and showing it is left to the caller. Counts go through one helper and file names through
 * quotedName, so wording stays uniform. Functions that take an item list name the file when there
 * is exactly one and otherwise give a number or a plural, so an empty list is never dereferenced.
 */
#include "Marrowfen/ActionTexts.h"

#include "MarrowfenKit/DesktopWords.h"

namespace Marrowfen::ActionTexts {

namespace {

std::string count(std::size_t n) {
    return std::to_string(n);
}

}  // namespace

// The braced placeholders are left for desktopText to fill in, so they must keep the spelling it
// knows.
std::string nothingCutNotice() {
    return MarrowfenKit::DesktopWords::desktopText(
        "Nothing is cut. Select files in {fileManager} and press {cutKey} (or use Cut in this menu) first.");
}

std::string quotedName(const Platform::FileURL& url) {
    return "“" + url.lastPathComponent() + "”";
}

// Detects a rename by comparing only the last path components: a move from A/x.txt to B/x.txt adds
// nothing, while A/x.txt to B/x 2.txt adds one. The result suits the keptBoth argument of
// pasteNotice and transferReport.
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

std::string pasteTitle(std::size_t moves) {
    return moves == 1 ? "Move 1 Item" : "Move " + count(moves) + " Items";
}

// For example, 3 moves with 1 renamed give "Moved 3 items (1 kept both with a new name)."; with
// none renamed the bracket is left out and the full stop follows directly.
std::string pasteNotice(std::size_t moves, std::size_t keptBoth) {
    std::string text = "Moved " + count(moves) + " item" + (moves == 1 ? "" : "s");
    if (keptBoth > 0) return text + " (" + count(keptBoth) + " kept both with a new name).";
    return text + ".";
}

std::string copyPathNotice(std::size_t n, const std::string& text) {
    if (n == 1) return "Copied: " + text;
    return "Copied " + count(n) + " paths.";
}

// Each part is optional, so the wording depends on what came before it: a date alone starts with
// "Downloaded on", an origin alone with "From". Only the first whereFrom entry is used.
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
        details += info->whereFrom.front();
    }
    // The blank line is added only when there is text, so unblockInformative can put the result in
    // front of its own sentence without a gap when nothing is known.
    if (!details.empty()) details += ".\n\n";
    return details;
}

std::string unblockQuestion(const std::vector<Platform::FileURL>& items) {
    if (items.size() == 1) return "Unblock " + quotedName(items.front()) + "?";
    return "Unblock " + count(items.size()) + " items?";
}

// The details must already end in their own separator, since nothing is inserted after them here.
std::string unblockInformative(const std::string& details, std::size_t flagged) {
    return details +
           "macOS checks downloaded apps and files with Gatekeeper the first time they open. Unblocking skips that "
           "check" +
           (flagged < 2 ? std::string(" for this file.") : " for " + count(flagged) + " files.") +
           " Only do it for downloads you trust. Undo puts the block back.";
}

std::string nothingToUnblockText(const std::vector<Platform::FileURL>& items) {
    if (items.size() == 1) {
        return quotedName(items.front()) + " isn't marked as downloaded, so macOS won't block it.";
    }
    return "None of these items are marked as downloaded, so macOS won't block them.";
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

// Fills either the alert fields or the notice, never both, so the caller can tell from the report
// which one to show. A failure is tested first and wins even when n is 0.
TransferReport transferReport(bool move, std::size_t n, std::size_t keptBoth,
                              const std::optional<std::string>& failure, const std::string& destName) {
    TransferReport report;
    if (failure) {
        report.alertMessage = move ? "Couldn't move the items" : "Couldn't copy everything";
        report.alertInformative = n >= 1 ? count(n) + " copied first (on Undo History). " + *failure : *failure;
        return report;
    }
    // Without a failure, zero items means there was nothing to transfer, which gets its own
    // sentence instead of "0 items".
    if (n == 0) {
        report.notice = "They're already in " + destName + ".";
        return report;
    }
    // With move false, n 2, keptBoth 1 and destName "Docs", the notice reads "Copied 2 items to
    // Docs (1 kept both with a new name)."
    std::string kept = keptBoth > 0 ? " (" + count(keptBoth) + " kept both with a new name)" : "";
    report.notice = std::string(move ? "Moved" : "Copied") + " " + (n == 1 ? std::string("1 item") : count(n) + " items") +
                    " to " + destName + kept + ".";
    return report;
}

}  // namespace Marrowfen::ActionTexts
