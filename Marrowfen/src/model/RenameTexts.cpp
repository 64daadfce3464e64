/*
 * Builds the texts of the rename window and the model's messages from counts and rule values. Two
 * number forms are kept apart: labels and counts use the user's digits and grouping, while the
 * undo title and the result message use plain digits.
 */
#include "Marrowfen/model/RenameTexts.h"

#include "MarrowfenKit/RenameEngine.h"
#include "Platform/NumberText.h"

namespace Marrowfen::RenameTexts {

namespace {

// Counts and values shown in the window: the user's digits and grouping.
std::string decimal(std::int64_t n) {
    return Platform::NumberText::decimal(n);
}
// Numbers inside the model's own texts: plain decimal digits.
std::string plain(std::int64_t n) {
    return std::to_string(n);
}

}  // namespace

std::string digitsSample(std::int64_t start, std::int64_t digits) {
    // Keeps the padding width from 1 to 9: 0 becomes 1, 3 stays 3, and 12 becomes 9.
    const std::int64_t width = digits < 2 ? 1 : digits >= 10 ? 9 : digits;
    return MarrowfenKit::RenameEngine::pad(start, width);
}

std::string startLabel(std::int64_t start) {
    return "Start at " + decimal(start);
}

std::string stepLabel(std::int64_t step) {
    return "Step " + decimal(step);
}

std::string digitsLabel(std::int64_t start, std::int64_t digits) {
    return "Digits " + decimal(digits) + " (" + digitsSample(start, digits) + ")";
}

std::string separatorCaption(const std::string& separator) {
    // A lone space can't be seen in a field, so it gets a caption; other separators, the empty one
    // included, get none.
    return separator == " " ? "(a space)" : "";
}

std::string replaceFieldTitle(bool useRegex) {
    return useRegex ? "Replace with ($1, $2 for groups)" : "Replace with";
}

std::string itemCount(std::int64_t files) {
    return files == 1 ? "1 item" : decimal(files) + " items";
}

std::string changeCount(std::int64_t changes) {
    if (changes == 0) return "Nothing to rename yet.";
    if (changes == 1) return "1 file will be renamed.";
    return decimal(changes) + " files will be renamed.";
}

std::string problemCount(std::int64_t problems) {
    return problems == 1 ? "1 name has a problem" : decimal(problems) + " names have problems";
}

std::string renameButtonTitle(std::int64_t changes) {
    // Both 0 and 1 give the title without a number.
    return changes > 1 ? "Rename " + decimal(changes) + " Files" : "Rename";
}

std::string undoTitle(std::int64_t renamed) {
    // Plain digits, so 1200 items read "Rename 1200 Items" whatever the user's grouping.
    return renamed == 1 ? "Rename 1 Item" : "Rename " + plain(renamed) + " Items";
}

std::string renamedMessage(std::int64_t renamed) {
    return renamed == 1 ? "Renamed 1 item." : "Renamed " + plain(renamed) + " items.";
}

}  // namespace Marrowfen::RenameTexts
