/*
 * Fills placeholders such as "{tray}" in a text with this desktop's words, in one pass from left
 * to right. Inserted words are not scanned again.
 */
#include "MarrowfenKit/DesktopWords.h"

#include <array>
#include <utility>

namespace MarrowfenKit::DesktopWords {

namespace {

// The closing brace is part of each key, so "{fileManager}" cannot match the start of
// "{fileManagerNoun}" and the order of entries does not matter.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> placeholders = {{
    {"{fileManager}", fileManager},
    {"{fileManagerNoun}", fileManagerNoun},
    {"{FileManager}", fileManagerCapitalized},
    {"{FileManagerTitle}", fileManagerTitle},
    {"{computer}", computer},
    {"{system}", system},
    {"{tray}", tray},
    {"{trayMenu}", trayMenu},
    {"{cutKey}", cutKey},
    {"{copyKey}", copyKey},
    {"{pasteKey}", pasteKey},
    {"{undoKey}", undoKey},
    {"{goToKey}", goToKey},
}};

}  // namespace

std::string desktopText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 32);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            const std::string_view rest = text.substr(i);
            bool replaced = false;
            for (const auto& [placeholder, word] : placeholders) {
                if (rest.starts_with(placeholder)) {
                    out += word;
                    i += placeholder.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
        }
        // An unknown placeholder is copied unchanged; only its "{" is passed over here, so
        // "{{tray}" still gets its word after one brace.
        out += text[i++];
    }
    return out;
}

}  // namespace MarrowfenKit::DesktopWords
