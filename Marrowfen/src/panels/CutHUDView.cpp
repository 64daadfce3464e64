/*
 * Draws the content of the cut display: a scissors symbol, a summary with a hint below it, and a
 * cancel button, on a rounded panel. The summary follows the observed state, and a click on the
 * button goes to the callback given at construction.
 */
#include "Marrowfen/panels/CutHUDView.h"

#include "Marrowfen/model/DesktopText.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Marrowfen {

CutHUDView::CutHUDView(CutHUDState& state, std::function<void()> cancelCut, QWidget* parent) : QWidget(parent) {
    // Leaves the area outside the rounded corners unpainted, so that no square background shows
    // there.
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Cut"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    // Ties the widget's size to the layout's hint, so it grows and shrinks with the summary text.
    row->setSizeConstraint(QLayout::SetFixedSize);

    // Measured from the font, so the symbol keeps its proportion to text of that style.
    const int scissorsSize = QFontMetrics(Style::font(Style::TextStyle::title2)).height();
    row->addWidget(new SymbolImage(QStringLiteral("scissors"), Style::colour(Style::Colour::orange), scissorsSize), 0,
                   Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    summary_ = Style::label(QString(), Style::TextStyle::headline);
    summary_->setObjectName(QStringLiteral("cutSummary"));
    texts->addWidget(summary_);
    // What works here: the file manager's own paste moves a cut; the button
    // beside cancels it.
    texts->addWidget(Style::label(desktopText("{pasteKey} in another folder moves them"), Style::TextStyle::caption,
                                  Style::Colour::secondary));
    row->addLayout(texts);

    cancel_ = new QToolButton;
    cancel_->setObjectName(QStringLiteral("cancelCut"));
    const int cancelSize = QFontMetrics(Style::font(Style::TextStyle::title3)).height();
    cancel_->setIcon(Symbols::icon("xmark.circle.fill", Style::colour(Style::Colour::secondary)));
    // An icon doesn't tell which symbol it was made from, so the name is kept as a property.
    cancel_->setProperty("symbol", QStringLiteral("xmark.circle.fill"));
    cancel_->setIconSize(QSize(cancelSize, cancelSize));
    cancel_->setAutoRaise(true);
    cancel_->setFocusPolicy(Qt::NoFocus);
    cancel_->setToolTip(tr("Cancel the cut (nothing is moved)"));
    cancel_->setAccessibleName(tr("Cancel the cut"));
    connect(cancel_, &QToolButton::clicked, this, [cancelCut = std::move(cancelCut)] {
        // Calling an empty std::function throws, so a view built without a callback ignores the
        // click.
        if (cancelCut) cancelCut();
    });
    row->addWidget(cancel_, 0, Qt::AlignVCenter);

    subscription_ = state.cut.observe([this](const auto& cut) { showCut(cut); });
    // CutHUD sets the cut before it builds this view, so the current value is shown here rather
    // than awaited as a change.
    showCut(state.cut.get());
}

void CutHUDView::showCut(const std::optional<MarrowfenKit::PendingCut>& cut) {
    // Without a cut the text is cleared, so an old summary doesn't linger.
    summary_->setText(cut ? QString::fromStdString(cut->summary()) : QString());
}

void CutHUDView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Style::paintRoundedPanel(painter, QRectF(rect()), Style::panelCornerRadius, Style::colour(Style::Colour::material),
                             Style::colour(Style::Colour::orange, 0.35));
}

}  // namespace Marrowfen
