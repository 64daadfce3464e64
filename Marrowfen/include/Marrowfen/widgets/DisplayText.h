#pragma once
// Texts cut to what a label or menu can show before they are laid out. A
// notice can carry a text of many megabytes (a path copied from a command);
// laying all of it out on every size query would stall the UI for seconds,
// while a label shows a few hundred characters at most. The cut keeps the
// beginning and the end and puts "…" in the middle, as a long path is
// shortened.
//
// Nothing here throws.

#include <QString>

#include <cstddef>
#include <string_view>

namespace Marrowfen {

// How many characters a label shows at most per line it has, with room to
// spare for the widest window.
inline constexpr qsizetype displayCharactersPerLine = 1000;

// `text` when it has at most `maxCharacters` UTF-16 characters; else its
// beginning, "…" and its end, `maxCharacters` in all (never splitting a
// surrogate pair).
QString elidedForDisplay(const QString& text, qsizetype maxCharacters);
// The same for UTF-8 text, cut before it is converted, so that a huge text
// is never converted whole.
QString displayText(std::string_view utf8, qsizetype maxCharacters);

}  // namespace Marrowfen
