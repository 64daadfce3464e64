#pragma once
// The texts of the batch-rename window that depend on the model: counts,
// titles, samples and the model's own messages. Plain functions, so that
// the window and the model say the same thing and tests can read them.
// Numbers in the window's texts use the user's digit grouping; those in the
// model's texts (undo title, message) are plain decimal digits.

#include "MarrowfenKit/RenameRule.h"

#include <cstdint>
#include <string>

namespace Marrowfen::RenameTexts {

// The digits the numbering gives `start` at `digits`, clamped as the engine
// clamps it (below 2 gives 1, 10 and more give 9): start 7 at 3 is "007",
// 123 at 2 is "123".
std::string digitsSample(std::int64_t start, std::int64_t digits);

// Stepper labels: "Start at 1", "Step 1", "Digits 2 (01)".
std::string startLabel(std::int64_t start);
std::string stepLabel(std::int64_t step);
std::string digitsLabel(std::int64_t start, std::int64_t digits);

// "(a space)" for a separator of exactly one space, else empty.
std::string separatorCaption(const std::string& separator);

// The replace field's title: "Replace with ($1, $2 for groups)" for a
// pattern, "Replace with" for plain text.
std::string replaceFieldTitle(bool useRegex);

// "1 item", "0 items", "12 items".
std::string itemCount(std::int64_t files);

// Footer line without problems: "1 file will be renamed.", "3 files will be
// renamed.", "Nothing to rename yet.".
std::string changeCount(std::int64_t changes);

// Footer line with problems: "1 name has a problem", "2 names have problems".
std::string problemCount(std::int64_t problems);

// The Rename button: "Rename 3 Files" for more than one change, else "Rename".
std::string renameButtonTitle(std::int64_t changes);

// The undo entry of a rename of n items: "Rename 1 Item", "Rename 2 Items".
std::string undoTitle(std::int64_t renamed);

// The message after a rename: "Renamed 1 item.", "Renamed 2 items.".
std::string renamedMessage(std::int64_t renamed);

// The message after the rename was undone.
inline constexpr const char* oldNamesBack = "Put the old names back.";

}  // namespace Marrowfen::RenameTexts
