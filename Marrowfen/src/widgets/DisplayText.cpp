#include "Marrowfen/widgets/DisplayText.h"

#include <algorithm>

namespace Marrowfen {

namespace {

const QString ellipsis = QStringLiteral("…");

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// At most `count` characters from the start, not ending inside a pair.
QString leftWhole(const QString& text, qsizetype count) {
    count = std::min(count, text.size());
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate()) --count;
    return text.left(count);
}

// At most `count` characters from the end, not starting inside a pair.
QString rightWhole(const QString& text, qsizetype count) {
    count = std::min(count, text.size());
    qsizetype start = text.size() - count;
    if (count > 0 && start > 0 && text.at(start).isLowSurrogate()) ++start;
    return text.mid(start);
}

}  // namespace

QString elidedForDisplay(const QString& text, qsizetype maxCharacters) {
    maxCharacters = std::max<qsizetype>(maxCharacters, 3);
    if (text.size() <= maxCharacters) return text;
    const qsizetype head = (maxCharacters - 1) / 2;
    return leftWhole(text, head) + ellipsis + rightWhole(text, maxCharacters - 1 - head);
}

QString displayText(std::string_view utf8, qsizetype maxCharacters) {
    maxCharacters = std::max<qsizetype>(maxCharacters, 3);
    // A UTF-16 character takes at most 3 bytes of UTF-8 (a pair takes 4 for
    // two): a text of up to 3 bytes per character shown is converted whole.
    const auto limit = static_cast<std::size_t>(maxCharacters) * 3;
    if (utf8.size() <= limit) {
        return elidedForDisplay(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), maxCharacters);
    }
    // Only the two ends are converted, each cut at a character's start.
    std::size_t headEnd = limit / 2;
    while (headEnd > 0 && isContinuation(utf8[headEnd])) --headEnd;
    std::size_t tailStart = utf8.size() - limit / 2;
    while (tailStart < utf8.size() && isContinuation(utf8[tailStart])) ++tailStart;
    const QString head = QString::fromUtf8(utf8.data(), qsizetype(headEnd));
    const QString tail = QString::fromUtf8(utf8.data() + tailStart, qsizetype(utf8.size() - tailStart));
    const qsizetype headCount = (maxCharacters - 1) / 2;
    return leftWhole(head, headCount) + ellipsis + rightWhole(tail, maxCharacters - 1 - headCount);
}

}  // namespace Marrowfen
