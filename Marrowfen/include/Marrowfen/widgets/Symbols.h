#pragma once
// The symbol images of the application, named the way every panel and pane
// names them ("folder", "scissors", "exclamationmark.triangle.fill"), drawn
// in one colour at any size. One table maps each name to its drawing, so a
// name means the same picture everywhere. A widget that shows a symbol keeps
// its name in its "symbol" property.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string_view>
#include <vector>

namespace Marrowfen::Symbols {

// Whether the table knows the name. An unknown name draws a dashed circle.
bool has(std::string_view name);
// Every name in the table.
std::vector<std::string_view> names();

// The symbol drawn in `colour` into a square of `size` device-independent
// pixels, at the given device pixel ratio.
QPixmap pixmap(std::string_view name, const QColor& colour, int size, qreal devicePixelRatio = 1.0);
// The symbol as an icon for buttons and menus, in `colour`.
QIcon icon(std::string_view name, const QColor& colour);

}  // namespace Marrowfen::Symbols

namespace Marrowfen {

// A symbol shown in a layout: a square of `size` pixels, drawn in its colour.
// Hidden from accessibility (it repeats what the text beside it says).
class SymbolImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol)
    Q_PROPERTY(QColor colour READ colour WRITE setColour)

public:
    SymbolImage(const QString& symbol, const QColor& colour, int size, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor colour_;
    int size_;
};

}  // namespace Marrowfen
