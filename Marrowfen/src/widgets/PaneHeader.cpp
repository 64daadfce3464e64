/*
 * Shows a title above a subtitle cut to a fixed number of lines. The title is a child label that
 * wraps by itself, while the subtitle is painted by hand from the lines clampedLines returns.
 * Measuring and painting both go through that function, so the height reported for a width fits
 * the lines drawn at it.
 */
#include "Marrowfen/widgets/PaneHeader.h"

#include "Marrowfen/widgets/DisplayText.h"
#include "Marrowfen/widgets/Style.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace Marrowfen {

// Breaks the text with a QTextLayout and returns at most maxLines strings, none for empty text.
// With maxLines 3, two lines come out as laid out and the third holds everything from its start
// on, cut with an ellipsis if it is too wide.
QStringList clampedLines(const QString& fullText, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (fullText.isEmpty() || maxLines <= 0) return lines;
    // A widget can have no width yet; the layout and the elision then work with one pixel.
    width = std::max(width, 1);
    // Only what the lines can show is laid out.
    const QString text = elidedForDisplay(fullText, displayCharactersPerLine * maxLines);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

PaneHeader::PaneHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), subtitle_(subtitle), subtitleFont_(Style::font(Style::TextStyle::body)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    title_ = Style::label(title, Style::TextStyle::largeTitle, Style::Colour::primary, this);
    title_->setObjectName(QStringLiteral("paneTitle"));
    title_->setWordWrap(true);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
}

QString PaneHeader::title() const {
    return title_->text();
}

QStringList PaneHeader::subtitleLines() const {
    return clampedLines(subtitle_, subtitleFont_, width(), subtitleMaxLines);
}

int PaneHeader::titleHeight() const {
    return title_->heightForWidth(std::max(width(), 1));
}

int PaneHeader::heightForWidth(int width) const {
    const int lines = static_cast<int>(clampedLines(subtitle_, subtitleFont_, width, subtitleMaxLines).size());
    const int subtitle = lines * QFontMetrics(subtitleFont_).lineSpacing();
    // The gap counts only when there is a subtitle: an empty one adds nothing below the title.
    return title_->heightForWidth(std::max(width, 1)) + (lines > 0 ? spacing + subtitle : 0);
}

QSize PaneHeader::sizeHint() const {
    const int w = std::max(title_->sizeHint().width(), 320);
    return {w, heightForWidth(w)};
}

QSize PaneHeader::minimumSizeHint() const {
    return {100, heightForWidth(100)};
}

void PaneHeader::resizeEvent(QResizeEvent*) {
    title_->setGeometry(0, 0, width(), titleHeight());
}

void PaneHeader::paintEvent(QPaintEvent*) {
    const int top = titleHeight();
    QPainter painter(this);
    painter.setFont(subtitleFont_);
    painter.setPen(Style::colour(Style::Colour::secondary));
    const int lineSpacing = QFontMetrics(subtitleFont_).lineSpacing();
    // Has to match the offset that heightForWidth counts: title height plus spacing.
    int y = top + spacing;
    for (const QString& line : subtitleLines()) {
        painter.drawText(QRect(0, y, width(), lineSpacing), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        y += lineSpacing;
    }
}

}  // namespace Marrowfen
