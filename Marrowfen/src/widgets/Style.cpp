/*
 * Holds the look shared by the widgets: fonts by text style, colours by role, and a few small
 * pieces built from them. Fonts start from the application's font or the system's fixed one, the
 * text colours from the application's palette, and both are read on each call. What a label was
 * given earlier by apply stays as it was until it is set again.
 */
#include "Marrowfen/widgets/Style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>

namespace Marrowfen::Style {

namespace {

struct TextMetrics {
    int pixelSize;
    QFont::Weight weight;
};

TextMetrics metrics(TextStyle style) {
    switch (style) {
    case TextStyle::body:
        return {13, QFont::Normal};
    case TextStyle::headline:
        return {13, QFont::DemiBold};
    case TextStyle::caption:
        return {10, QFont::Normal};
    case TextStyle::callout:
        return {12, QFont::Normal};
    case TextStyle::title3:
        return {15, QFont::Normal};
    case TextStyle::title2:
        return {17, QFont::Normal};
    case TextStyle::largeTitle:
        return {26, QFont::Bold};
    }
    // Reached only by a value outside the cases above; it falls back to the body metrics.
    return {13, QFont::Normal};
}

QColor windowText() {
    // The Active group is named outright, so the colour does not change when a window loses focus.
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

}  // namespace

QFont font(TextStyle style) {
    const TextMetrics m = metrics(style);
    QFont result = QApplication::font();
    // The size is set in pixels, which replaces the size the application's font came with.
    result.setPixelSize(m.pixelSize);
    result.setWeight(m.weight);
    return result;
}

QFont withMonospacedDigits(QFont font) {
    // The application's fonts draw their figures at one width already; the
    // kerning that could still move them apart is switched off.
    font.setKerning(false);
    return font;
}

QFont monospaced(TextStyle style) {
    const TextMetrics m = metrics(style);
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPixelSize(m.pixelSize);
    result.setWeight(m.weight);
    return result;
}

QFont withWeight(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

QColor colour(Colour which) {
    switch (which) {
    case Colour::primary:
        return windowText();
    case Colour::secondary:
        return withOpacity(windowText(), 0.55);
    case Colour::accent:
        return QColor(0x00, 0x7a, 0xff);
    case Colour::orange:
        return QColor(0xff, 0x95, 0x00);
    case Colour::green:
        return QColor(0x28, 0xa7, 0x45);
    case Colour::separator:
        return withOpacity(windowText(), 0.16);
    case Colour::material:
        return QApplication::palette().color(QPalette::Active, QPalette::Window);
    }
    return windowText();
}

QColor colour(Colour which, double opacity) {
    return withOpacity(colour(which), opacity);
}

QColor withOpacity(QColor colour, double opacity) {
    // Opacity multiplies the alpha already there: the separator at 0.16, asked for at 0.5, ends at
    // about 0.08. The clamp keeps a factor above 1 from leaving the valid range.
    colour.setAlphaF(static_cast<float>(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
    return colour;
}

void apply(QLabel& label, TextStyle style, Colour foreground) {
    label.setTextFormat(Qt::PlainText);
    label.setFont(font(style));
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour(foreground));
    label.setPalette(palette);
    // The font and palette do not tell which roles they came from; these properties do, as the
    // enums' integer values.
    label.setProperty("textStyle", static_cast<int>(style));
    label.setProperty("foreground", static_cast<int>(foreground));
}

QLabel* label(const QString& text, TextStyle style, Colour foreground, QWidget* parent) {
    auto* result = new QLabel(parent);
    apply(*result, style, foreground);
    result->setText(text);
    return result;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setFrameShape(QFrame::NoFrame);
    // With no frame shape, this filled background is all there is to see of the line.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour(Colour::separator));
    line->setPalette(palette);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

QVBoxLayout* columnBelowDivider(QWidget& section, int spacing) {
    auto* column = new QVBoxLayout(&section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // The layout is already installed on section, so adding the divider makes section its parent
    // and owner.
    column->addWidget(divider());
    return column;
}

void paintRoundedPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                       const QColor& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, fill);
    // A one-pixel pen is centred on its path: half a pixel inwards keeps the
    // whole line inside the shape.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath edge;
    // The radius shrinks with the rectangle, so both curves share a centre: radius 8 becomes 7.5.
    // Below half a pixel it stops at 0.
    edge.addRoundedRect(inner, std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
    painter.restore();
}

}  // namespace Marrowfen::Style
