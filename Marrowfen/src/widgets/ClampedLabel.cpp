/*
 * Draws text in a limited number of lines and reports the height that a given width needs. The
 * full text is kept for comparison and accessibility, while measuring and painting use a shortened
 * copy, so a very long text stays cheap to lay out. Sizes and drawn lines must come from the same
 * font and line limit, or the text would not fit its height.
 */
#include "Marrowfen/widgets/ClampedLabel.h"

#include "Marrowfen/widgets/DisplayText.h"
#include "Marrowfen/widgets/PaneHeader.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace Marrowfen {

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent, Elide elide)
    : QWidget(parent),
      text_(text),
      maxLines_(std::max(1, maxLines)),
      shown_(elidedForDisplay(text, displayCharactersPerLine * maxLines_)),
      elide_(elide) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Assistive tools get the whole text, even when the drawn one is cut.
    setAccessibleName(text_);
}

void ClampedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    shown_ = elidedForDisplay(text, displayCharactersPerLine * maxLines_);
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void ClampedLabel::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

QStringList ClampedLabel::linesFor(int width) const {
    if (shown_.isEmpty()) return {};
    const int w = std::max(1, width);
    if (elide_ == Elide::middle && maxLines_ == 1) {
        QString flat = shown_;
        // A line break would not fit the single line drawn, so it becomes a space.
        flat.replace(u'\n', u' ');
        return {QFontMetrics(font()).elidedText(flat, Qt::ElideMiddle, w)};
    }
    return clampedLines(shown_, font(), w, maxLines_);
}

bool ClampedLabel::isCutAt(int width) const {
    // Text shortened before layout is cut at any width.
    if (shown_ != text_) return true;
    const int w = std::max(1, width);
    if (elide_ == Elide::middle && maxLines_ == 1) {
        QString flat = shown_;
        flat.replace(u'\n', u' ');
        return QFontMetrics(font()).horizontalAdvance(flat) > w;
    }
    // One line more than is drawn: the text goes on past the last one.
    return clampedLines(shown_, font(), w, maxLines_ + 1).size() > maxLines_;
}

// Three lines at a spacing of 16 give 49 pixels; an empty text still takes one line, 17.
int ClampedLabel::heightForWidth(int width) const {
    const int count = std::max<qsizetype>(1, linesFor(width).size());
    // One pixel more, so marks that hang below the descent (an underscore
    // in small type) are not cut off.
    return count * QFontMetrics(font()).lineSpacing() + 1;
}

QSize ClampedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // As wide as the text on one line, up to a readable column.
    int longest = 0;
    for (const QString& line : shown_.split(u'\n')) longest = std::max(longest, metrics.horizontalAdvance(line));
    const int width = std::min(longest + 1, 560);
    return QSize(width, heightForWidth(width));
}

QSize ClampedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // About eight average characters wide and one line high, or narrower when the text itself is.
    return QSize(std::min(sizeHint().width(), metrics.averageCharWidth() * 8), metrics.lineSpacing() + 1);
}

void ClampedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // drawText takes the baseline, so the first line starts one ascent down.
    int y = metrics.ascent();
    for (const QString& line : lines()) {
        painter.drawText(QPoint(0, y), line);
        y += metrics.lineSpacing();
    }
}

void ClampedLabel::changeEvent(QEvent* event) {
    // A new font changes every measurement, so the layout has to ask for the sizes again.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace Marrowfen
