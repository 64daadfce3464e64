// The rows of the list: the tinted tile, the entry row and the See-all row,
// and how assistive technology sees them (one link each, no children).

#include "KindredKit/KindredListView.h"

#include "KindredKit/KindredURL.h"
#include "RowParts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace KindredKit {

namespace Detail {

// The same value as the fallback in KindredRow::tintColor(), but written separately, so changing
// one leaves the other as it was.
QColor accentColour() {
    return QColor(0x00, 0x7a, 0xff);
}

QFont scaledFont(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    // The platform's body text is 13 points; other styles keep that ratio.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // With a 13 point application font a request for 10 gives 10; with a 9 point one a request for
    // 12 gives 9 * 12 / 13, about 8.3.
    font.setPointSizeF(base * points / 13.0);
    font.setWeight(weight);
    return font;
}

QColor secondaryText(const QPalette& palette) {
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.55f);
    return colour;
}

QLabel* plainLabel(const QString& text, const QFont& font, std::optional<QColor> colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this QLabel would guess the format, and a feed name such as "<b>X</b>" would be
    // drawn as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The labels cover much of the row; letting the mouse through makes a press on the text reach
    // the button beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a colour the label keeps the inherited palette, so it follows the row's normal text
    // colour.
    if (colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *colour);
        label->setPalette(palette);
    }
    return label;
}

SymbolView::SymbolView(std::string symbol, QColor colour, int size, int symbolSize, const KindredSymbols& symbols,
                       std::optional<QColor> tile, QWidget* parent)
    : QWidget(parent),
      symbol_(std::move(symbol)),
      colour_(colour),
      symbolSize_(symbolSize),
      symbols_(symbols),
      tile_(tile) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (tile_) {
        // The standard gradient of a colour: a little lighter at the top.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, tile_->lighter(118));
        gradient.setColorAt(1, *tile_);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, gradient);
    }
    // Calling an empty std::function throws, so a table without a pixmap function leaves the bare
    // tile.
    if (!symbols_.pixmap) return;
    const QPixmap picture = symbols_.pixmap(symbol_, colour_, symbolSize_, devicePixelRatioF());
    // Centres the picture in logical pixels: a 20 pixel symbol in the 36 pixel tile starts at 8,
    // the 16 pixel arrow in its 18 pixel square at 1.
    const QPointF at((width() - symbolSize_) / 2.0, (height() - symbolSize_) / 2.0);
    painter.drawPixmap(at, picture);
}

// One accessibility element per row: a link with the row's name and
// description, whose children (tile, texts, arrow) are not read apart.
class RowAccessible final : public QAccessibleWidget {
public:
    explicit RowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Link) {}
    // This and the next two overrides must agree: no children, no child at an index, and no index
    // for a child. Otherwise a screen reader could still walk into the labels.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Description:
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            // click() emits the same clicked signal as the mouse, so the link takes the same path
            // through the view's filter.
            if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
        }
    }
};

// Qt asks this for objects of many kinds; null for anything but the two row classes lets it go on
// to other factories. The interface made here passes to Qt, which deletes it.
QAccessibleInterface* rowAccessibleFactory(const QString&, QObject* object) {
    if (qobject_cast<KindredRow*>(object) != nullptr || qobject_cast<SeeAllMacAppsRow*>(object) != nullptr) {
        return new RowAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

void installRowAccessibility() {
    // The static initialiser runs once per process however many rows are made. Both row
    // constructors call this first, so the factory is in place before a row can be queried.
    static const bool installed = [] {
        QAccessible::installFactory(rowAccessibleFactory);
        return true;
    }();
    (void)installed;
}

// The row's stack: tile, texts, spacer, arrow; 12 apart, centred.
QHBoxLayout* rowLayout(QAbstractButton& row) {
    auto* layout = new QHBoxLayout(&row);
    layout->setSpacing(12);
    // Eight above and below the 36 pixel tile make a row at least 52 pixels high.
    layout->setContentsMargins(12, 2 + 6, 12, 2 + 6);
    layout->setAlignment(Qt::AlignVCenter);
    return layout;
}

void paintPressed(QAbstractButton& row) {
    // The row paints nothing of its own unless pressed. Child widgets are painted after their
    // parent, so the shade lies under the tile and the texts.
    if (!row.isDown()) return;
    QPainter painter(&row);
    QColor shade = row.palette().color(QPalette::WindowText);
    shade.setAlphaF(0.08f);
    painter.fillRect(row.rect(), shade);
}

}  // namespace Detail

using namespace Detail;

KindredSymbols KindredSymbols::builtIn() {
    // The three symbols the view names, drawn with characters of the
    // installed fonts.
    static const std::array<std::pair<std::string_view, const char*>, 3> known = {{
        {"app.fill", "\u25A0"},
        {"arrow.up.forward.app", "\u2197"},
        {"square.grid.2x2.fill", "\u2756"},
    }};
    // The table is static, so the lambda needs no capture and the two functions that copy it stay
    // valid after builtIn() has returned.
    auto glyph = [](std::string_view name) -> const char* {
        for (const auto& [key, text] : known) {
            if (key == name) return text;
        }
        return nullptr;
    };
    KindredSymbols symbols;
    symbols.has = [glyph](std::string_view name) { return glyph(name) != nullptr; };
    symbols.pixmap = [glyph](std::string_view name, const QColor& colour, int size, qreal ratio) {
        // The pixmap is sized in device pixels: size 18 at ratio 1.25 is 22.5, rounded to 23. The
        // floor of 1 avoids a null pixmap, on which a painter cannot open.
        QPixmap picture(std::max(1, static_cast<int>(std::lround(size * ratio))),
                        std::max(1, static_cast<int>(std::lround(size * ratio))));
        // Set before painting, so that the drawing below works in logical coordinates and the
        // glyph fills the picture at each ratio.
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        // A name outside the table gives a fully transparent picture of the asked size, not a null
        // one.
        if (const char* text = glyph(name)) {
            QPainter painter(&picture);
            QFont font = QApplication::font();
            font.setPixelSize(std::max(1, static_cast<int>(size * 0.9)));
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8(text));
        }
        return picture;
    };
    return symbols;
}

bool isOpenableLink(std::string_view url) {
    const auto parts = splitURL(url);
    if (!parts || !parts->scheme || asciiLowercased(*parts->scheme) != "https") return false;
    if (!parts->host || parts->host->empty()) return false;
    return !parts->user && !parts->password;
}

QColor KindredRow::tintColor(std::string_view tint) {
    static const std::array<std::pair<std::string_view, QColor>, 12> table = {{
        {"red", QColor(0xff, 0x3b, 0x30)},
        {"orange", QColor(0xff, 0x95, 0x00)},
        {"yellow", QColor(0xff, 0xcc, 0x00)},
        {"green", QColor(0x34, 0xc7, 0x59)},
        {"mint", QColor(0x00, 0xc7, 0xbe)},
        {"teal", QColor(0x30, 0xb0, 0xc7)},
        {"cyan", QColor(0x32, 0xad, 0xe6)},
        {"indigo", QColor(0x58, 0x56, 0xd6)},
        {"purple", QColor(0xaf, 0x52, 0xde)},
        {"pink", QColor(0xff, 0x2d, 0x55)},
        {"brown", QColor(0xa2, 0x84, 0x5e)},
        {"gray", QColor(0x8e, 0x8e, 0x93)},
    }};
    // The match is exact, so "Blue" and "grey" fall through to the blue below, as does "blue"
    // itself, which has no entry in the table.
    for (const auto& [name, colour] : table) {
        if (name == tint) return colour;
    }
    return QColor(0x00, 0x7a, 0xff);  // blue, and every name not above
}

KindredRow::KindredRow(KindredEntry app, const std::string& language, const KindredSymbols& symbols, QWidget* parent)
    : QAbstractButton(parent), app_(std::move(app)) {
    installRowAccessibility();
    // From here on the code reads app_, since app has been moved from. A table without a has
    // function counts as knowing no symbol, which gives the generic one.
    tileSymbol_ = symbols.has && symbols.has(app_.symbol) ? app_.symbol : std::string("app.fill");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The vertical Minimum policy makes the height the contents ask for a floor, so a wrapped
    // detail line is not squeezed.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    auto* layout = rowLayout(*this);
    auto* tile = new SymbolView(tileSymbol_, Qt::white, 36, 20, symbols, tintColor(app_.tint), this);
    tile->setObjectName(QStringLiteral("tile"));
    layout->addWidget(tile, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    auto* name =
        plainLabel(QString::fromStdString(app_.nameIn(language)), scaledFont(13, QFont::DemiBold), std::nullopt, this);
    name->setObjectName(QStringLiteral("name"));
    auto* detail = plainLabel(QString::fromStdString(app_.detailIn(language)), scaledFont(12, QFont::Normal),
                              secondaryText(palette()), this);
    detail->setObjectName(QStringLiteral("detail"));
    texts->addWidget(name);
    texts->addWidget(detail);
    // The stretch of 1 gives the texts the width left over, which pushes the arrow to the trailing
    // edge.
    layout->addLayout(texts, 1);

    auto* arrow = new SymbolView("arrow.up.forward.app", accentColour(), 18, 16, symbols, std::nullopt, this);
    arrow->setObjectName(QStringLiteral("arrow"));
    layout->addWidget(arrow, 0, Qt::AlignVCenter);
}

// QAbstractButton leaves paintEvent() pure virtual, so the row has to supply one even though it
// draws just the pressed shade.
void KindredRow::paintEvent(QPaintEvent*) {
    paintPressed(*this);
}

SeeAllMacAppsRow::SeeAllMacAppsRow(std::string utmSource, const std::string& language, const KindredSymbols& symbols,
                                   const KindredHosts& hosts, QWidget* parent)
    : QAbstractButton(parent), link_(KindredSettings::seeAllLink(utmSource, hosts)) {
    installRowAccessibility();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    const QString text = QString::fromStdString(KindredTexts::seeAll(language, hosts));
    // No label or hint of its own: its text is what is read.
    setAccessibleName(text);

    auto* layout = rowLayout(*this);
    auto* tile =
        new SymbolView("square.grid.2x2.fill", Qt::white, 36, 20, symbols, KindredRow::tintColor("gray"), this);
    tile->setObjectName(QStringLiteral("tile"));
    layout->addWidget(tile, 0, Qt::AlignVCenter);
    auto* label = plainLabel(text, scaledFont(13, QFont::DemiBold), std::nullopt, this);
    label->setObjectName(QStringLiteral("name"));
    layout->addWidget(label, 1);
    auto* arrow = new SymbolView("arrow.up.forward.app", accentColour(), 18, 16, symbols, std::nullopt, this);
    arrow->setObjectName(QStringLiteral("arrow"));
    layout->addWidget(arrow, 0, Qt::AlignVCenter);
}

void SeeAllMacAppsRow::paintEvent(QPaintEvent*) {
    paintPressed(*this);
}

}  // namespace KindredKit
