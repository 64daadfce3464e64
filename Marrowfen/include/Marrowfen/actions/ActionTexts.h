#pragma once
// The texts the actions show: notices, alert texts and undo titles, built
// from plain values. Counts are plain decimal digits; names are last path
// components in curly quotes.

#include "Marrowfen/model/NoticeKind.h"
#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/Quarantine.h"
#include "Platform/FileURL.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Marrowfen::ActionTexts {

// “<last path component>”
std::string quotedName(const Platform::FileURL& url);

// How many moves (or copies) arrived under another name than they left
// with: the items that were kept beside one of the same name.
std::size_t keptBothCount(const std::vector<MarrowfenKit::Move>& moves);

// "Cut “a.txt”." / "Cut 3 items."
std::string cutNotice(const std::vector<Platform::FileURL>& items);
// The Cut when the clipboard did not take the items: "Cut “a.txt”, but only
// the window in front may set the clipboard: move it with Paste Cut Items
// Here." (several: "Cut 3 items, …: move them with …").
std::string cutRefusedNotice(const std::vector<Platform::FileURL>& items);
// "Nothing is cut. Select files in the file manager and press Ctrl+X (or
// use Cut in this menu) first."
std::string nothingCutNotice();
inline constexpr const char* alreadyThereNotice = "They're already in that folder.";
// "Move 1 Item" / "Move <n> Items"
std::string pasteTitle(std::size_t moves);
// "Moved 1 item." / "Moved 3 items (1 kept both with a new name)."
std::string pasteNotice(std::size_t moves, std::size_t keptBoth);

// "Copied: <text>" for one path, "Copied <n> paths." for several.
std::string copyPathNotice(std::size_t count, const std::string& text);
// Copy Path when the clipboard did not take the text: "Couldn't copy: only
// the window in front may set the clipboard. Choose Copy as Path in the file
// manager's menu instead."
std::string copyRefusedNotice();

// The date as the unblock confirmation shows it.
using DateFormatter = std::function<std::string(std::chrono::sys_seconds)>;
// "Downloaded by <agent> on <date> from <source>.\n\n" and its shorter
// forms ("From <origin>.\n\n"); empty when the mark says none of these. A
// password inside the source URL is not shown.
std::string unblockDetails(const std::optional<MarrowfenKit::QuarantineInfo>& info, const DateFormatter& formatDate);
// "Unblock “<name>”?" for one given item, else "Unblock <n> items?".
std::string unblockQuestion(const std::vector<Platform::FileURL>& items);
// The details, then what unblocking does for the flagged count.
std::string unblockInformative(const std::string& details, std::size_t flagged);
// Why there is nothing to unblock, for one given item or for none or several.
std::string nothingToUnblockText(const std::vector<Platform::FileURL>& items);
// "Unblock 1 File" / "Unblock <n> Files"
std::string unblockTitle(std::size_t records);
// "Unblocked “<sample>”." for one record, else "Unblocked <n> files."
std::string unblockNotice(std::size_t records, const Platform::FileURL& sample);

// "“notes.txt”" for one item, "<n> items" for several.
std::string itemLabel(const std::vector<Platform::FileURL>& items);
// "Compressing <label>…"
std::string compressingNotice(const std::string& label);
// "Compress 1 Item" / "Compress <n> Items"
std::string compressTitle(std::size_t items);
// "Made “<archive name>”."
std::string madeNotice(const Platform::FileURL& archive);
// "Copying <label> to <dest>…" / "Moving <label> to <dest>…"
std::string transferProgress(bool move, const std::string& label, const std::string& destName);
// "Copy 1 Item to <dest>" / "Move <n> Items to <dest>"
std::string transferTitle(bool move, std::size_t count, const std::string& destName);

// How a finished copy or move is reported: a notice, or an alert.
struct TransferReport {
    std::optional<std::string> notice;
    NoticeKind noticeKind = NoticeKind::success;
    std::optional<std::string> alertMessage;
    std::optional<std::string> alertInformative;

    friend bool operator==(const TransferReport&, const TransferReport&) = default;
};
TransferReport transferReport(bool move, std::size_t count, std::size_t keptBoth,
                              const std::optional<std::string>& failure, const std::string& destName);

}  // namespace Marrowfen::ActionTexts
