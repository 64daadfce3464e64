/*
 * A label of fixed size that paints a rounded panel behind its monospaced text.
 */
#include "Marrowfen/widgets/KeyCap.h"

#include "Marrowfen/widgets/Style.h"

#include <QPainter>

namespace Marrowfen {

KeyCap::KeyCap(const QString& text, QWidget* parent) : QLabel(parent) {
    // Set before the text, so that a character such as "<" is never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(Style::withWeight(Style::monospaced(Style::TextStyle::callout), QFont::Medium));
    setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Style::colour(Style::Colour::primary));
    setPalette(colours);
}

void KeyCap::paintEvent(QPaintEvent* event) {
    {
        // The block ends this painter before QLabel opens its own on the same widget; the panel
        // comes first so the text lies on top.
        QPainter painter(this);
        Style::paintRoundedPanel(painter, QRectF(rect()), cornerRadius, Style::colour(Style::Colour::primary, 0.08),
                                 Style::colour(Style::Colour::primary, 0.15));
    }
    QLabel::paintEvent(event);
}

}  // namespace Marrowfen
