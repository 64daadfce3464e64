#pragma once
// Batch renames: new names from a RenameRule, a preview with a status per
// item, and two-phase renaming through temporary names so that swaps and
// case-only changes work and a failure leaves every item under its old name.

#include "MarrowfenKit/ItemKind.h"
#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/RenameRule.h"
#include "Platform/FileURL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit {

// One previewed item.
struct RenameRow {
    class Status {
    public:
        enum class Case { problem, unchanged, ok };
        static Status problem(std::string text) { return Status(Case::problem, std::move(text)); }
        static Status unchanged() { return Status(Case::unchanged, {}); }
        static Status ok() { return Status(Case::ok, {}); }

        Case statusCase() const { return case_; }
        bool isProblem() const { return case_ == Case::problem; }
        // What is wrong (problem only; empty otherwise).
        const std::string& text() const { return text_; }
        friend bool operator==(const Status&, const Status&) = default;

    private:
        Status(Case c, std::string text) : case_(c), text_(std::move(text)) {}
        Case case_;
        std::string text_;
    };

    std::int64_t id;  // position in the previewed list, from 0
    Platform::FileURL url;
    std::string newName;
    Status status;

    // The current name: the last component of url.
    std::string oldName() const { return url.lastPathComponent(); }
    // url's folder with newName appended.
    Platform::FileURL target() const { return url.deletingLastPathComponent().appending(newName); }
    friend bool operator==(const RenameRow&, const RenameRow&) = default;
};

struct RenamePreview {
    std::vector<RenameRow> rows;
    std::optional<std::string> patternError;  // set when the find pattern does not work

    // One Move from url to target per ok row, in row order.
    std::vector<Move> changes() const;
    std::int64_t problemCount() const;
    // No pattern error, no problem, and something to rename.
    bool canApply() const;
    friend bool operator==(const RenamePreview&, const RenamePreview&) = default;
};

namespace RenameEngine {

// The regular-expression engine's refusal of a find pattern: it does not
// compile, or matching ran past the time or backtracking limits.
class PatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using LocationTest = std::function<bool(const Platform::FileURL&)>;
// Whether two locations hold one and the same item (on a file system that
// ignores letter case, "a.txt" and "A.txt" do).
using SameItemTest = std::function<bool(const Platform::FileURL&, const Platform::FileURL&)>;

// The new name of an item called `name` at position `index` under `rule`.
// Throws PatternError when the find pattern does not work.
std::string newName(std::string_view name, std::int64_t index, const RenameRule& rule, ItemKind kind);

// The number's decimal digits with "0" put in front until there are at
// least `width` of them, and "-" in front of a negative number (-7, 3 gives
// "-007"). Longer numbers are not cut.
std::string pad(std::int64_t number, std::int64_t width);

// The first problem of a new name, or nullopt: "The name is empty", "Names
// can't contain / or :" (a NUL counts too), "That name is reserved", "A name
// starting with a dot hides the file", "The name is too long" (over 255
// bytes).
std::optional<std::string> nameProblem(std::string_view name);

// Expands a replacement template for one match: "$" and digits insert that
// capture group (as many digits as still name a group of the pattern; a
// group beyond the pattern's, or one that did not take part, inserts
// nothing), "\" inserts the next character literally, a "$" without a digit
// is itself. groups[0] is the whole match.
std::string expandTemplate(std::string_view replacementTemplate,
                           const std::vector<std::optional<std::string_view>>& groups);

// Previews renaming `urls` under `rule`. The pattern is compiled once; when
// it does not work every row is unchanged and patternError says why.
// `exists` answers whether something is at a location, `isDirectory`
// whether an item is a folder.
//
// Locations are compared without regard to letter case, so a change of case
// alone is ok. Given `sameItem`, such a row is checked further: when the
// exact target path holds another item (a file system that tells "a.txt"
// from "A.txt"), the row is judged on that path: ok when that item is listed
// and gets a new name, "Another file in the list keeps this name" when it is
// listed and keeps its name, "A file with this name is already there" when
// it is not listed.
RenamePreview preview(const std::vector<Platform::FileURL>& urls, const RenameRule& rule, const LocationTest& exists,
                      const LocationTest& isDirectory, const SameItemTest& sameItem = {});

// Renames the preview's changes and returns them. Throws FileOpError failed
// (pattern error) or conflicts (rows with problems) before touching
// anything, else whatever perform throws.
std::vector<Move> apply(const RenamePreview& preview);

// Carries out the moves through temporary names ".marrowfen-<token>-<k>" in
// each item's folder, never replacing anything. Throws FileOpError missing
// for the first missing source before anything moves, and for an item that
// vanishes during the batch; when a target is taken (FileOpError failed
// "“<name>” is already there.") or a move fails (its std::system_error,
// naming the item's old and new paths), every item is put back under its
// old name first, back through the temporary names so that swapped names
// are undone too. When an item cannot be put back, the error is a
// FileOpError failed that adds "“<old name>” was left as “<name>” in
// “<folder>”." for each such item.
void perform(const std::vector<Move>& moves);

}  // namespace RenameEngine

}  // namespace MarrowfenKit
