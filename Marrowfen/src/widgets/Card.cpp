/*
 * Lays out a titled panel: a header row with an optional symbol and the title, and below it a
 * column that callers fill through addContent(). The symbol and the painted background share one
 * tint.
 */
#include "Marrowfen/widgets/Card.h"

#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Marrowfen {

Card::Card(const QString& title, const std::optional<QString>& symbol, const QColor& tint, QWidget* parent)
    : QFrame(parent), tint_(tint) {
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    header->setContentsMargins(0, 0, 0, 0);
    const QFont headline = Style::font(Style::TextStyle::headline);
    if (symbol) {
        // As high as a line of the headline font, so the symbol matches the title beside it.
        symbol_ = new SymbolImage(*symbol, tint, QFontMetrics(headline).height(), this);
        header->addWidget(symbol_, 0, Qt::AlignVCenter);
    }
    title_ = Style::label(title, Style::TextStyle::headline, Style::Colour::primary, this);
    title_->setObjectName(QStringLiteral("cardTitle"));
    // The stretch gives the title all the width that the symbol leaves.
    header->addWidget(title_, 1, Qt::AlignVCenter);
    column->addLayout(header);

    // A column of its own keeps added widgets below the header, in the order they are added.
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(spacing);
    column->addLayout(content_);
}

QString Card::title() const {
    return title_->text();
}

void Card::setTitle(const QString& title) {
    title_->setText(title);
}

void Card::setSymbol(const QString& symbol) {
    // A card made without a symbol stays without one; symbol() then returns nothing.
    if (symbol_ != nullptr) symbol_->setSymbol(symbol);
}

std::optional<QString> Card::symbol() const {
    if (symbol_ == nullptr) return std::nullopt;
    return symbol_->symbol();
}

void Card::addContent(QWidget* widget) {
    content_->addWidget(widget);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The panel is painted from the tint at 7% and 18% opacity, so what lies behind the card shows
    // through.
    Style::paintRoundedPanel(painter, QRectF(rect()), cornerRadius, Style::withOpacity(tint_, 0.07),
                             Style::withOpacity(tint_, 0.18));
}

}  // namespace Marrowfen
