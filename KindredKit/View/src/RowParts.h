#pragma once
// Pieces the rows and the list share: fonts and colours of the form, plain
// labels and the symbol tile.

#include "KindredKit/KindredListView.h"

#include <QFont>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;

namespace KindredKit::Detail {

// The tint of controls (the accent colour).
QColor accentColour();
// The application's font at a size in the platform's points (body text is
// 13) and a weight.
QFont scaledFont(double points, QFont::Weight weight);
// The colour of secondary text on this palette.
QColor secondaryText(const QPalette& palette);
// A word-wrapped plain-text label that leaves clicks to its parent.
QLabel* plainLabel(const QString& text, const QFont& font, std::optional<QColor> colour, QWidget* parent);

// A symbol in a square, on a rounded tile of the tint's gradient when a
// tint is given.
class SymbolView final : public QWidget {
public:
    SymbolView(std::string symbol, QColor colour, int size, int symbolSize, const KindredSymbols& symbols,
               std::optional<QColor> tile, QWidget* parent);
    const std::string& symbol() const { return symbol_; }
    std::optional<QColor> tile() const { return tile_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor colour_;
    int symbolSize_;
    KindredSymbols symbols_;
    std::optional<QColor> tile_;
};

}  // namespace KindredKit::Detail
