/*
 * Draws small one-colour symbols, looked up by name, for widgets, pixmaps and icons. A sorted
 * table maps each name either to a function that draws on a 24-unit grid or to a character or two
 * of the fonts; draw looks the name up and paints it into a box, with a dashed circle for a name
 * it does not find. The pixmap function, the icon engine and SymbolImage all end in draw, so a
 * symbol has the same shape in each.
 */
#include "Marrowfen/widgets/Symbols.h"

#include "Marrowfen/widgets/Style.h"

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
#include <initializer_list>

namespace Marrowfen::Symbols {

namespace {

// Every drawing works on a 24 × 24 grid; the painter is scaled to the size
// asked for.
constexpr double grid = 24;
constexpr double line = 1.8;

// Turns a line into the outline of its stroke, with round ends and corners. The result is a filled
// shape, which can be cut out of or joined to others before it is painted.
QPainterPath stroked(const QPainterPath& path, double width = line) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Adds a line through `points` as a new subpath of `path`, closed back to
// the first point with Shape::closed.
enum class Shape { open, closed };
void addPolyline(QPainterPath& path, std::initializer_list<QPointF> points, Shape shape = Shape::open) {
    for (auto it = points.begin(); it != points.end(); ++it) {
        if (it == points.begin()) {
            path.moveTo(*it);
        } else {
            path.lineTo(*it);
        }
    }
    if (shape == Shape::closed) path.closeSubpath();
}

QPainterPath polyline(std::initializer_list<QPointF> points, Shape shape = Shape::open) {
    QPainterPath path;
    addPolyline(path, points, shape);
    return path;
}

QPainterPath folderShape() {
    QPainterPath path;
    // Runs clockwise from the left edge. Angles count counter-clockwise from three o'clock, so 180
    // with a sweep of -90 goes from the left of the small square to its top: from (2.5, 5.5) to
    // (4, 4). arcTo itself draws the straight piece to the start of each arc.
    path.moveTo(2.5, 6.5);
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
    QPainterPath path = polyline({{5.5, 3}, {14, 3}, {19, 8}, {19, 21}, {5.5, 21}}, Shape::closed);
    // The folded corner is a second, open subpath. Both callers stroke the shape; a fill would
    // close the fold into a triangle.
    addPolyline(path, {{14, 3}, {14, 8}, {19, 8}});
    return path;
}

QPainterPath driveShape() {
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 7.5, 19, 9), 2.5, 2.5);
    return path;
}

QPainterPath circle(double inset = 2.5) {
    QPainterPath path;
    path.addEllipse(QRectF(inset, inset, grid - 2 * inset, grid - 2 * inset));
    return path;
}

QPainterPath cross(double from, double to) {
    QPainterPath path = polyline({{from, from}, {to, to}});
    addPolyline(path, {{to, from}, {from, to}});
    return path;
}

QPainterPath tick() {
    return polyline({{7.5, 12.5}, {10.5, 15.5}, {16.5, 8.5}});
}

QPainterPath triangle() {
    return polyline({{12, 3}, {22, 20.5}, {2, 20.5}}, Shape::closed);
}

QPainterPath exclamation() {
    // The result is a filled shape, so drawTriangle can paint it and drawTriangleFill can cut it
    // out. The stroke's round end reaches 14 + 1.1 = 15.1 and the dot begins at 17.4 - 1.2 = 16.2,
    // which leaves a gap of 1.1 units.
    QPainterPath result = stroked(polyline({{12, 9}, {12, 14}}), 2.2);
    result.addEllipse(QPointF(12, 17.4), 1.2, 1.2);
    return result;
}

using Draw = void (*)(QPainter&, const QColor&);

void fillPath(QPainter& p, const QPainterPath& path, const QColor& c) {
    p.fillPath(path, c);
}
void strokePath(QPainter& p, const QPainterPath& path, const QColor& c) {
    p.fillPath(stroked(path), c);
}

void drawFolder(QPainter& p, const QColor& c) {
    strokePath(p, folderShape(), c);
}
void drawFolderFill(QPainter& p, const QColor& c) {
    fillPath(p, folderShape(), c);
}
void drawDoc(QPainter& p, const QColor& c) {
    strokePath(p, documentShape(), c);
}
void drawDocText(QPainter& p, const QColor& c) {
    QPainterPath path = documentShape();
    for (double y : {12.0, 15.0, 18.0}) addPolyline(path, {{8.5, y}, {16, y}});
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
    strokePath(p, polyline({{6, 12}, {12, 12}}), c);
}
void drawXmarkCircleFill(QPainter& p, const QColor& c) {
    // The cross is cut out of the disc, not painted over it, so whatever lies behind the symbol
    // shows through.
    fillPath(p, circle().subtracted(stroked(cross(8.5, 15.5), 2.2)), c);
}
void drawCheckmarkCircleFill(QPainter& p, const QColor& c) {
    fillPath(p, circle().subtracted(stroked(tick(), 2.2)), c);
}
void drawTriangleFill(QPainter& p, const QColor& c) {
    // The union with its own stroke rounds the corners and grows the triangle by 0.75 units, half
    // the stroke's width, on each side.
    QPainterPath rounded = triangle().united(stroked(triangle(), 1.5));
    fillPath(p, rounded.subtracted(exclamation()), c);
}
void drawTriangle(QPainter& p, const QColor& c) {
    strokePath(p, triangle(), c);
    fillPath(p, exclamation(), c);
}
void drawCircleDashed(QPainter& p, const QColor& c) {
    QPen pen(c, line);
    // Dashes are measured in pen widths: 2.0 × 1.8 = 3.6 units drawn and 1.6 × 1.8 = 2.88 skipped,
    // before the pen's square caps lengthen each dash.
    pen.setDashPattern({2.0, 1.6});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
}
void drawPlus(QPainter& p, const QColor& c) {
    QPainterPath path = polyline({{12, 5}, {12, 19}});
    // Both bars go into one path that is filled once; with a translucent colour, two fills would
    // show a denser middle.
    addPolyline(path, {{5, 12}, {19, 12}});
    strokePath(p, path, c);
}
void drawMinus(QPainter& p, const QColor& c) {
    strokePath(p, polyline({{5, 12}, {19, 12}}), c);
}
void drawMinusCircle(QPainter& p, const QColor& c) {
    strokePath(p, circle(), c);
    drawMinus(p, c);
}
void drawChevronDown(QPainter& p, const QColor& c) {
    strokePath(p, polyline({{6, 9}, {12, 15}, {18, 9}}), c);
}
void drawChevronUp(QPainter& p, const QColor& c) {
    strokePath(p, polyline({{6, 15}, {12, 9}, {18, 15}}), c);
}
void drawClock(QPainter& p, const QColor& c) {
    QPainterPath path = circle();
    addPolyline(path, {{12, 7}, {12, 12}, {15.5, 14}});
    strokePath(p, path, c);
}
void drawCheckmarkCircle(QPainter& p, const QColor& c) {
    QPainterPath path = circle();
    path.addPath(tick());
    strokePath(p, path, c);
}

// One line of the table. Exactly one of draw and glyph is set, as the two helpers below see to,
// which is why the drawing code can call the function whenever glyph is null.
struct Entry {
    std::string_view name;
    Draw draw;          // a drawing of our own, or
    const char* glyph;  // a character of the installed fonts (UTF-8)
};

constexpr Entry drawing(std::string_view name, Draw draw) {
    return {name, draw, nullptr};
}
constexpr Entry glyph(std::string_view name, const char* text) {
    return {name, nullptr, text};
}

// Must stay sorted by name in byte order, since find does a binary search; an entry out of place
// can go unfound. A full stop sorts before letters, so "app.fill" comes before "apple.terminal"
// and "text.document" before "textformat".
constexpr std::array table = {
    glyph("app.fill", "\u25A0"),
    glyph("apple.terminal", ">_"),
    glyph("arrow.down.circle", "\u21E9"),
    glyph("arrow.right.circle", "\u27A4"),
    glyph("arrow.right.doc.on.clipboard", "\u21E8"),
    glyph("arrow.up.forward.app", "\u2197"),
    glyph("arrow.uturn.backward", "\u21B6"),
    glyph("arrow.uturn.backward.circle", "\u21BA"),
    glyph("character.cursor.ibeam", "A|"),
    glyph("checklist", "\u2611"),
    drawing("checkmark.circle", drawCheckmarkCircle),
    drawing("checkmark.circle.fill", drawCheckmarkCircleFill),
    drawing("chevron.down", drawChevronDown),
    drawing("chevron.up", drawChevronUp),
    drawing("circle.dashed", drawCircleDashed),
    drawing("clock", drawClock),
    glyph("contextualmenu.and.cursorarrow", "\u2630"),
    drawing("doc", drawDoc),
    glyph("doc.badge.plus", "\u2295"),
    glyph("doc.on.doc", "\u2750"),
    drawing("doc.plaintext", drawDocText),
    drawing("doc.richtext", drawDocText),
    drawing("doc.text", drawDocText),
    glyph("doc.zipper", "\u2261"),
    glyph("dot.radiowaves.up.forward", "\u25CE"),
    glyph("envelope", "\u2709"),
    drawing("exclamationmark.triangle", drawTriangle),
    drawing("exclamationmark.triangle.fill", drawTriangleFill),
    drawing("externaldrive", drawExternalDrive),
    drawing("folder", drawFolder),
    drawing("folder.badge.gearshape", drawFolder),
    drawing("folder.badge.plus", drawFolder),
    drawing("folder.fill", drawFolderFill),
    glyph("gearshape", "\u2699"),
    glyph("hand.raised", "\u261D"),
    drawing("internaldrive", drawDrive),
    glyph("keyboard", "\u2328"),
    glyph("lock.open", "\u2713"),
    glyph("magnifyingglass", "\u2315"),
    glyph("menubar.dock.rectangle", "\u25A4"),
    drawing("minus", drawMinus),
    drawing("minus.circle", drawMinusCircle),
    glyph("number", "#"),
    glyph("paperplane", "\u27A4"),
    drawing("plus", drawPlus),
    drawing("plus.rectangle.on.folder", drawFolder),
    glyph("questionmark.circle", "?"),
    drawing("questionmark.folder", drawFolder),
    glyph("rectangle.on.rectangle", "\u2750"),
    glyph("scissors", "\u2702"),
    glyph("square.grid.2x2.fill", "\u2756"),
    glyph("tablecells.badge.ellipsis", "\u25A6"),
    drawing("text.document", drawDocText),
    glyph("textformat", "Aa"),
    drawing("xmark.circle.fill", drawXmarkCircleFill),
};

const Entry* find(std::string_view name) {
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    // lower_bound gives the first name not less than the one asked for, which may be a different
    // name or the end of the table, hence both checks. The pointer leads into the table and stays
    // valid for the whole run.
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
        // Longer texts are set smaller and bold to fit across: in a box 16 high, one character
        // gets 16 × 0.9 = 14.4, rounded to 14 pixels, and ">_" gets 9.92, rounded to 10. A font's
        // pixel size must be above 0, hence the minimum.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(box.height() * (text.size() > 1 ? 0.62 : 0.9)))));
        font.setBold(text.size() > 1);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter, text);
    } else {
        painter.translate(box.topLeft());
        // From here the 24 units of a drawing span the box: a box 16 wide gives a factor of 2/3,
        // and the strokes shrink with it.
        painter.scale(box.width() / grid, box.height() / grid);
        (entry != nullptr ? entry->draw : drawCircleDashed)(painter, colour);
    }
    painter.restore();
}

// Draws the symbol for QIcon. A pixmap starts transparent (QIconEngine's
// own pixmap() paints on an unfilled one, which shows whatever the memory
// held), and the disabled form is the same drawing, faded.
class SymbolEngine final : public QIconEngine {
public:
    // Keeps its own copy of the name, since an icon can outlive the text it was asked for with.
    SymbolEngine(std::string name, QColor colour) : name_(std::move(name)), colour_(colour) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The largest centred square: a 30 × 20 rectangle gives a side of 20, placed 5 in from the
        // left.
        const int side = std::min(rect.width(), rect.height());
        draw(*painter, name_, colourFor(mode),
             QRectF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels (QIcon multiplies it by `scale` first).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // An empty size would give a null pixmap, which cannot be painted on.
        const QSize pixels = size.expandedTo(QSize(1, 1));
        QPixmap result(pixels);
        result.fill(Qt::transparent);
        const int side = std::min(pixels.width(), pixels.height());
        {
            QPainter painter(&result);
            draw(painter, name_, colourFor(mode),
                 QRectF((pixels.width() - side) / 2.0, (pixels.height() - side) / 2.0, side, side));
        }
        // Set only after drawing, because the box above is in device pixels; set earlier, the
        // ratio would scale the painter as well. The inner block has ended the painter by now.
        result.setDevicePixelRatio(scale);
        return result;
    }
    QIconEngine* clone() const override { return new SymbolEngine(name_, colour_); }

private:
    QColor colourFor(QIcon::Mode mode) const {
        // The other modes share the full colour; 0.4 multiplies the alpha the colour already has.
        return mode == QIcon::Disabled ? Style::withOpacity(colour_, 0.4) : colour_;
    }

    std::string name_;
    QColor colour_;
};

}  // namespace

bool has(std::string_view name) {
    return find(name) != nullptr;
}

// The views point at string literals in the table, so they stay valid; the order is the table's,
// sorted by name.
std::vector<std::string_view> names() {
    std::vector<std::string_view> result;
    for (const Entry& e : table) result.push_back(e.name);
    return result;
}

QPixmap pixmap(std::string_view name, const QColor& colour, int size, qreal devicePixelRatio) {
    const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    QPixmap result(pixels, pixels);
    // Here the ratio is set before painting, unlike in scaledPixmap, so the box is in logical
    // units: size 16 at ratio 1.5 makes 24 pixels and draws into a box of 16.
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    draw(painter, name, colour, QRectF(0, 0, size, size));
    return result;
}

QIcon icon(std::string_view name, const QColor& colour) {
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(std::string(name), colour));
}

}  // namespace Marrowfen::Symbols

namespace Marrowfen {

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
    // Held in a variable so that the bytes live through the call; the view passed to draw does not
    // own them.
    const QByteArray name = symbol_.toUtf8();
    Symbols::draw(painter, std::string_view(name.constData(), static_cast<size_t>(name.size())), colour_,
                  QRectF(rect()));
}

}  // namespace Marrowfen
