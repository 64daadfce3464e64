#pragma once
// A text of the application with this desktop's words put in, as a QString
// for a widget (the words and their placeholders: MarrowfenKit/DesktopWords.h).

#include "MarrowfenKit/DesktopWords.h"

#include <QString>

#include <string_view>

namespace Marrowfen {

inline QString desktopText(std::string_view text) {
    return QString::fromStdString(MarrowfenKit::DesktopWords::desktopText(text));
}

}  // namespace Marrowfen
