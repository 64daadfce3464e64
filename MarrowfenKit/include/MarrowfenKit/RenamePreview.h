#pragma once
// The preview of a batch rename: every item's new name with a status (ok,
// unchanged, or the problem that stops it), checked against each other and
// against what is already in the items' folders.
//
// Errors: preview never throws for a find pattern that does not work (it
// says so in patternError); it passes on only what the caller's tests throw.

#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/RenameRule.h"
#include "Platform/FileURL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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

using LocationTest = std::function<bool(const Platform::FileURL&)>;
// Whether two locations hold one and the same item (on a file system that
// ignores letter case, "a.txt" and "A.txt" do).
using SameItemTest = std::function<bool(const Platform::FileURL&, const Platform::FileURL&)>;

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

}  // namespace RenameEngine

}  // namespace MarrowfenKit
