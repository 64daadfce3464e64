/*
 * Draws small named symbols in one colour, as pixmaps, icons or a widget. A sorted table maps a
 * name either to a drawing function or to text in the application's font, and an unknown name gets
 * a dashed circle. The pixmap, the icon engine and the widget all end in the same draw function,
 * which fits the symbol into a box and restores the painter afterwards. Icons and widgets keep the
 * name and colour and draw again when painted, so they stay sharp at different sizes.
 */
#include "Marrowfen/Symbols.h"

#include "Marrowfen/Style.h"

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <array>
#include <cmath>

namespace Marrowfen::Symbols {

namespace {

// Every drawing works on a 24 × 24 grid; the painter is scaled to the size
// asked for.
constexpr double grid = 24;
// The standard stroke width in grid units: at 16 pixels it comes to 1.8 × 16 / 24 = 1.2 pixels.
constexpr double line = 1.8;

// Turns a line into the outline of its stroke, which is an area. That lets callers fill it, join
// it to other shapes or cut it out of them.
QPainterPath stroked(const QPainterPath& path, double width = line) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath folderShape() {
    QPainterPath path;
    path.moveTo(2.5, 6.5);
    // Qt's angles run anticlockwise, so a sweep of -90 turns clockwise: this corner goes from the
    // left side at (2.5, 5.5) to the top at (4, 4). arcTo() also draws the line from the current
    // point to the start of the arc.
    path.arcTo(QRectF(2.5, 4, 3, 3), 180, -90);
    path.lineTo(9, 4);
    path.lineTo(11, 6.5);
    path.lineTo(20, 6.5);
    path.arcTo(QRectF(18.5, 6.5, 3, 3), 90, -90);
    path.lineTo(21.5, 18);
    path.arcTo(QRectF(18.5, 17, 3, 3), 0, -90);
    path.lineTo(4, 20);
    path.arcTo(QRectF(2.5, 17, 3, 3), 270, -90);
    path.closeSubpath();
    return path;
}

QPainterPath documentShape() {
    QPainterPath path;
    path.moveTo(5.5, 3);
    path.lineTo(14, 3);
    path.lineTo(19, 8);
    path.lineTo(19, 21);
    path.lineTo(5.5, 21);
    path.closeSubpath();
    // The folded corner is a separate open line, meant for stroking rather than filling.
    path.moveTo(14, 3);
    path.lineTo(14, 8);
    path.lineTo(19, 8);
    return path;
}

QPainterPath driveShape() {
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 7.5, 19, 9), 2.5, 2.5);
    return path;
}

// The default inset leaves a circle 24 - 2 × 2.5 = 19 units across, centred on the grid.
QPainterPath circle(double inset = 2.5) {
    QPainterPath path;
    path.addEllipse(QRectF(inset, inset, grid - 2 * inset, grid - 2 * inset));
    return path;
}

QPainterPath cross(double from, double to) {
    QPainterPath path;
    path.moveTo(from, from);
    path.lineTo(to, to);
    path.moveTo(to, from);
    path.lineTo(from, to);
    return path;
}

QPainterPath tick() {
    QPainterPath path;
    path.moveTo(7.5, 12.5);
    path.lineTo(10.5, 15.5);
    path.lineTo(16.5, 8.5);
    return path;
}

QPainterPath triangle() {
    QPainterPath path;
    path.moveTo(12, 3);
    path.lineTo(22, 20.5);
    path.lineTo(2, 20.5);
    path.closeSubpath();
    return path;
}

// The bar is already turned into an area here, so the result must be filled; stroking it would
// outline the mark.
QPainterPath exclamation() {
    QPainterPath path;
    path.moveTo(12, 9);
    path.lineTo(12, 14);
    QPainterPath result = stroked(path, 2.2);
    result.addEllipse(QPointF(12, 17.4), 1.2, 1.2);
    return result;
}

using Draw = void (*)(QPainter&, const QColor&);

void fillPath(QPainter& p, const QPainterPath& path, const QColor& c) { p.fillPath(path, c); }
// Lines are painted as filled outlines, so the painter's pen has no part in them.
void strokePath(QPainter& p, const QPainterPath& path, const QColor& c) { p.fillPath(stroked(path), c); }

void drawFolder(QPainter& p, const QColor& c) { strokePath(p, folderShape(), c); }
void drawFolderFill(QPainter& p, const QColor& c) { fillPath(p, folderShape(), c); }
void drawDoc(QPainter& p, const QColor& c) { strokePath(p, documentShape(), c); }
void drawDocText(QPainter& p, const QColor& c) {
    QPainterPath path = documentShape();
    // Adds three lines of text to the page outline, so that everything is stroked in one go.
    for (double y : {12.0, 15.0, 18.0}) {
        path.moveTo(8.5, y);
        path.lineTo(16, y);
    }
    strokePath(p, path, c);
}
void drawDrive(QPainter& p, const QColor& c) {
    strokePath(p, driveShape(), c);
    QPainterPath light;
    light.addEllipse(QPointF(17.5, 12), 1.2, 1.2);
    fillPath(p, light, c);
}
void drawExternalDrive(QPainter& p, const QColor& c) {
    drawDrive(p, c);
    QPainterPath slot;
    slot.moveTo(6, 12);
    slot.lineTo(12, 12);
    strokePath(p, slot, c);
}
void drawXmarkCircleFill(QPainter& p, const QColor& c) {
    // The cross is cut out of the disc instead of being painted over it, so the background shows
    // through and no second colour is needed.
    fillPath(p, circle().subtracted(stroked(cross(8.5, 15.5), 2.2)), c);
}
void drawCheckmarkCircleFill(QPainter& p, const QColor& c) {
    fillPath(p, circle().subtracted(stroked(tick(), 2.2)), c);
}
void drawTriangleFill(QPainter& p, const QColor& c) {
    // Joining the triangle with its own stroke rounds the corners and grows it by half the width,
    // 0.75 units, on each side. The mark is cut out afterwards, so it keeps its size.
    QPainterPath rounded = triangle().united(stroked(triangle(), 1.5));
    fillPath(p, rounded.subtracted(exclamation()), c);
}
void drawTriangle(QPainter& p, const QColor& c) {
    strokePath(p, triangle(), c);
    fillPath(p, exclamation(), c);
}
void drawCircleDashed(QPainter& p, const QColor& c) {
    QPen pen(c, line);
    // Qt measures dashes in pen widths: 2.0 and 1.6 at a width of 1.8 give 3.6 units drawn and
    // 2.88 left out. This drawing changes the painter's pen and brush, and draw() restores them.
    pen.setDashPattern({2.0, 1.6});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
}
void drawPlus(QPainter& p, const QColor& c) {
    QPainterPath path;
    path.moveTo(12, 5);
    path.lineTo(12, 19);
    path.moveTo(5, 12);
    path.lineTo(19, 12);
    strokePath(p, path, c);
}
void drawMinus(QPainter& p, const QColor& c) {
    QPainterPath path;
    path.moveTo(5, 12);
    path.lineTo(19, 12);
    strokePath(p, path, c);
}
void drawMinusCircle(QPainter& p, const QColor& c) {
    strokePath(p, circle(), c);
    // The bar runs from 5 to 19 and so fits inside the ring, which spans 2.5 to 21.5.
    drawMinus(p, c);
}
void drawChevronDown(QPainter& p, const QColor& c) {
    QPainterPath path;
    path.moveTo(6, 9);
    path.lineTo(12, 15);
    path.lineTo(18, 9);
    strokePath(p, path, c);
}
void drawChevronUp(QPainter& p, const QColor& c) {
    QPainterPath path;
    path.moveTo(6, 15);
    path.lineTo(12, 9);
    path.lineTo(18, 15);
    strokePath(p, path, c);
}
void drawClock(QPainter& p, const QColor& c) {
    QPainterPath path = circle();
    path.moveTo(12, 7);
    path.lineTo(12, 12);
    path.lineTo(15.5, 14);
    strokePath(p, path, c);
}
void drawCheckmarkCircle(QPainter& p, const QColor& c) {
    QPainterPath path = circle();
    path.addPath(tick());
    strokePath(p, path, c);
}

// An entry sets exactly one of the drawing and the glyph. draw() tests the glyph first and
// otherwise calls the drawing without a null check, so an entry with neither would crash.
struct Entry {
    std::string_view name;
    Draw draw;                 // a drawing of our own, or
    const char* glyph;         // a character of the installed fonts (UTF-8)
};

// Must stay sorted by name in byte order, because find() does a binary search; an entry out of
// place may not be found. A dot sorts before letters, so "text.document" comes before
// "textformat". Several names may share a drawing.
constexpr std::array table = {
    Entry{"app.fill", nullptr, "\u25A0"},
    Entry{"apple.terminal", nullptr, ">_"},
    Entry{"arrow.down.circle", nullptr, "\u21E9"},
    Entry{"arrow.right.circle", nullptr, "\u27A4"},
    Entry{"arrow.right.doc.on.clipboard", nullptr, "\u21E8"},
    Entry{"arrow.up.forward.app", nullptr, "\u2197"},
    Entry{"arrow.uturn.backward", nullptr, "\u21B6"},
    Entry{"arrow.uturn.backward.circle", nullptr, "\u21BA"},
    Entry{"character.cursor.ibeam", nullptr, "A|"},
    Entry{"checklist", nullptr, "\u2611"},
    Entry{"checkmark.circle", drawCheckmarkCircle, nullptr},
    Entry{"checkmark.circle.fill", drawCheckmarkCircleFill, nullptr},
    Entry{"chevron.down", drawChevronDown, nullptr},
    Entry{"chevron.up", drawChevronUp, nullptr},
    Entry{"circle.dashed", drawCircleDashed, nullptr},
    Entry{"clock", drawClock, nullptr},
    Entry{"contextualmenu.and.cursorarrow", nullptr, "\u2630"},
    Entry{"doc", drawDoc, nullptr},
    Entry{"doc.badge.plus", nullptr, "\u2295"},
    Entry{"doc.on.doc", nullptr, "\u2750"},
    Entry{"doc.plaintext", drawDocText, nullptr},
    Entry{"doc.richtext", drawDocText, nullptr},
    Entry{"doc.text", drawDocText, nullptr},
    Entry{"doc.zipper", nullptr, "\u2261"},
    Entry{"dot.radiowaves.up.forward", nullptr, "\u25CE"},
    Entry{"envelope", nullptr, "\u2709"},
    Entry{"exclamationmark.triangle", drawTriangle, nullptr},
    Entry{"exclamationmark.triangle.fill", drawTriangleFill, nullptr},
    Entry{"externaldrive", drawExternalDrive, nullptr},
    Entry{"folder", drawFolder, nullptr},
    Entry{"folder.badge.gearshape", drawFolder, nullptr},
    Entry{"folder.badge.plus", drawFolder, nullptr},
    Entry{"folder.fill", drawFolderFill, nullptr},
    Entry{"gearshape", nullptr, "\u2699"},
    Entry{"hand.raised", nullptr, "\u261D"},
    Entry{"internaldrive", drawDrive, nullptr},
    Entry{"keyboard", nullptr, "\u2328"},
    Entry{"lock.open", nullptr, "\u2713"},
    Entry{"magnifyingglass", nullptr, "\u2315"},
    Entry{"menubar.dock.rectangle", nullptr, "\u25A4"},
    Entry{"minus", drawMinus, nullptr},
    Entry{"minus.circle", drawMinusCircle, nullptr},
    Entry{"number", nullptr, "#"},
    Entry{"paperplane", nullptr, "\u27A4"},
    Entry{"plus", drawPlus, nullptr},
    Entry{"plus.rectangle.on.folder", drawFolder, nullptr},
    Entry{"questionmark.circle", nullptr, "?"},
    Entry{"questionmark.folder", drawFolder, nullptr},
    Entry{"rectangle.on.rectangle", nullptr, "\u2750"},
    Entry{"scissors", nullptr, "\u2702"},
    Entry{"square.grid.2x2.fill", nullptr, "\u2756"},
    Entry{"tablecells.badge.ellipsis", nullptr, "\u25A6"},
    Entry{"text.document", drawDocText, nullptr},
    Entry{"textformat", nullptr, "Aa"},
    Entry{"xmark.circle.fill", drawXmarkCircleFill, nullptr},
};

const Entry* find(std::string_view name) {
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    // The search stops at the first name that isn't smaller, so a missing name lands on its
    // neighbour: "folder.open" stops at "gearshape". The comparison turns that into null. A
    // pointer that is returned stays valid, since the table lives as long as the program.
    return it != table.end() && it->name == name ? &*it : nullptr;
}

void draw(QPainter& painter, std::string_view name, const QColor& colour, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Entry* entry = find(name);
    if (entry != nullptr && entry->glyph != nullptr) {
        QFont font = QApplication::font();
        const QString text = QString::fromUtf8(entry->glyph);
        // Text of two characters is set smaller and bold so that it fits the width. In a box 20
        // high, "Aa" gets 12 pixels and a single character 18. The lower limit of 1 is there
        // because Qt rejects a pixel size of zero.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(box.height() * (text.size() > 1 ? 0.62 : 0.9)))));
        font.setBold(text.size() > 1);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter, text);
    } else {
        // The move must come before the scaling, or the box's offset would be scaled too. In a box
        // of 48 by 48 one grid unit becomes 2 units of the painter.
        painter.translate(box.topLeft());
        painter.scale(box.width() / grid, box.height() / grid);
        (entry != nullptr ? entry->draw : drawCircleDashed)(painter, colour);
    }
    painter.restore();
}

// Lets a QIcon draw the symbol at the size it is asked for instead of stretching a stored image.
class SymbolEngine final : public QIconEngine {
public:
    SymbolEngine(std::string name, QColor colour) : name_(std::move(name)), colour_(colour) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor c = colour_;
        // Only the disabled mode looks different; active and selected icons keep the plain colour.
        if (mode == QIcon::Disabled) c = Style::withOpacity(c, 0.4);
        // Uses the largest centred square, so the symbol isn't distorted: a rectangle of 30 by 20
        // gives a side of 20, moved 5 to the right.
        const int side = std::min(rect.width(), rect.height());
        draw(*painter, name_, c, QRectF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side));
    }
    // QIcon asks for a copy when a shared icon has to be detached, and the caller owns the result.
    QIconEngine* clone() const override { return new SymbolEngine(name_, colour_); }

private:
    // An owned string, because painting happens long after the caller's view of the name may have
    // ended.
    std::string name_;
    QColor colour_;
};

}  // namespace

bool has(std::string_view name) {
    return find(name) != nullptr;
}

// The views point at string literals in the table, so they stay valid after the call. Their order
// is the table's sorted order.
std::vector<std::string_view> names() {
    std::vector<std::string_view> result;
    for (const Entry& e : table) result.push_back(e.name);
    return result;
}

QPixmap pixmap(std::string_view name, const QColor& colour, int size, qreal devicePixelRatio) {
    // The size is in logical pixels: 16 at a ratio of 1.5 makes a pixmap of 24 real pixels. A size
    // of zero still gives one pixel, as a null pixmap couldn't be painted on.
    const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    QPixmap result(pixels, pixels);
    // Set before the painter is opened, so that the drawing below can use logical coordinates.
    result.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, so it must be cleared before anything is drawn.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    draw(painter, name, colour, QRectF(0, 0, size, size));
    return result;
}

QIcon icon(std::string_view name, const QColor& colour) {
    // The icon takes ownership of the engine.
    return QIcon(new SymbolEngine(std::string(name), colour));
}

}  // namespace Marrowfen::Symbols

namespace Marrowfen {

// A widget of fixed size that shows one symbol. Its setters repaint only when the value really
// changes.
SymbolImage::SymbolImage(const QString& symbol, const QColor& colour, int size, QWidget* parent)
    : QWidget(parent), symbol_(symbol), colour_(colour), size_(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    // Decoration only: the text next to it says the same.
    setAccessibleName(QString());
    setAccessibleDescription(QString());
    setProperty("accessibilityHidden", true);
}

void SymbolImage::setSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SymbolImage::setColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

QSize SymbolImage::sizeHint() const {
    return {size_, size_};
}

void SymbolImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The bytes need a name of their own, because the view passed to draw() points into them and
    // doesn't keep them alive.
    const QByteArray name = symbol_.toUtf8();
    // draw() sits in the unnamed namespace above, so this method has to stay in the same source
    // file.
    Symbols::draw(painter, std::string_view(name.constData(), static_cast<size_t>(name.size())), colour_,
                  QRectF(rect()));
}

}  // namespace Marrowfen
