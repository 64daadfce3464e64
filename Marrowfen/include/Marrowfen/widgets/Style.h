#pragma once
// The application's look in one place: the text styles (fonts) and the
// colours that every panel, pane and window uses, and the rounded, outlined
// background they share.
//
// Sizes are in device-independent pixels, so a layout measured in points
// keeps its proportions on every screen.

#include <QColor>
#include <QFont>
#include <QRectF>

class QLabel;
class QPainter;
class QVBoxLayout;
class QString;
class QWidget;

namespace Marrowfen::Style {

enum class TextStyle {
    body,        // running text, 13
    headline,    // titles of cards, panels and rows: body size, semibold
    caption,     // hints and secondary lines, 10
    callout,     // 12
    title3,      // 15
    title2,      // 17
    largeTitle,  // pane titles, 26, bold
};

// The font of a text style, built on the application's font family.
QFont font(TextStyle style);
// The same font with tabular (fixed-width) figures, so columns of numbers
// line up and a changing number does not jitter.
QFont withMonospacedDigits(QFont font);
// The style's size and weight in the fixed-width family.
QFont monospaced(TextStyle style);
QFont withWeight(QFont font, QFont::Weight weight);

enum class Colour {
    primary,    // ordinary text
    secondary,  // explanations, captions, placeholders
    accent,     // the tint of controls, folders and most cards
    orange,     // warnings and the pending cut
    green,      // finished steps
    separator,  // dividers and the outlines of panels
    material,   // the background of floating panels: opaque, as nothing here
                // blurs what lies behind a window, and text behind a
                // translucent one would show through
};

// A colour of the palette of the running application (primary, secondary
// and separator follow the window text colour, so they suit dark themes).
QColor colour(Colour colour);
// The colour at the given opacity (0…1), multiplied with its own alpha.
QColor colour(Colour colour, double opacity);
QColor withOpacity(QColor colour, double opacity);

// Gives `label` the style's font and the foreground colour, and makes it
// show its text as plain text. The style and colour are kept in the
// label's "textStyle" and "foreground" properties.
void apply(QLabel& label, TextStyle style, Colour foreground = Colour::primary);
// A new plain-text label with `text` in that style.
QLabel* label(const QString& text, TextStyle style, Colour foreground = Colour::primary, QWidget* parent = nullptr);
// A horizontal one-pixel line in the separator colour.
QWidget* divider(QWidget* parent = nullptr);
// Lays `section` out as a column without margins that begins with a
// divider, `spacing` pixels apart; returns the column, for what goes below
// the divider.
QVBoxLayout* columnBelowDivider(QWidget& section, int spacing);

// Fills a rounded rectangle and strokes a one-pixel line along the inside of
// its edge (the outline never makes the shape larger).
void paintRoundedPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& outline);

// The corner radius of the floating panels and the go-to panel.
inline constexpr double panelCornerRadius = 14;

}  // namespace Marrowfen::Style
