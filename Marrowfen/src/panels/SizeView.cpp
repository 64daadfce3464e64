/*
 * Shows the measured sizes as a fixed set of rows with a line for the items beyond them and a
 * total. Every change of the results or of the working flag leads to showResults, which refreshes
 * the header and footer and passes each row to showRow. A row remembers what it last showed, so
 * one new result redraws one row and not the whole list. Icons are looked up on the reading
 * executor and arrive later than the texts.
 */
#include "Marrowfen/panels/SizeView.h"

#include "Marrowfen/Desktop/ItemIcon.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"
#include "MarrowfenKit/FolderSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Marrowfen {

using MarrowfenKit::SizeResult;
namespace FolderSize = MarrowfenKit::FolderSize;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A one-line text cut in the middle when it does not fit.
class MiddleElidedText final : public QWidget {
public:
    MiddleElidedText() {
        setFont(Style::font(Style::TextStyle::body));
        // Ignored lets the layout make the text narrower than its full width; otherwise a long
        // name would push the size out of the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(font()).height());
    }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        // The full text, as the painted one may have lost its middle.
        setAccessibleName(text);
        update();
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text_), height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Style::colour(Style::Colour::primary));
        // Cut at paint time, so it follows the present width without any work on resizing.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(font()).elidedText(text_, Qt::ElideMiddle, width()));
    }

private:
    QString text_;
};

// A small turning arc: measuring is under way.
class Spinner final : public QWidget {
public:
    Spinner() {
        setFixedSize(14, 14);
        setAccessibleName(QObject::tr("Adding up"));
        timer_.setInterval(60);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // 30 degrees every 60 ms makes a full turn in 12 steps, or 720 ms.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the arc can be seen, so a finished or hidden panel causes no
    // repaints.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Style::colour(Style::Colour::secondary), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree and counter-clockwise, hence the factor 16 and
        // the minus sign for turning clockwise. The inset of 1.5 keeps the 2-pixel pen inside the
        // widget.
        painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace

// The widgets belong to their Qt parents; the row only points to them. Each Row is allocated on
// its own, so the reference held by an icon lookup stays good when rows_ grows.
struct SizeView::Row {
    QWidget* widget;
    QLabel* icon;
    MiddleElidedText* name;
    QLabel* summary;
    QLabel* size;
    // Empty while the row is hidden, which makes the next item redraw it in full.
    std::optional<SizeResult> shown;  // what the row shows now
    bool shownMeasured = false;
    Cancellable iconLookup;  // for the item shown
};

// Creates all rows up front, hidden, and afterwards only fills, shows or hides them. The state and
// the executor are held by reference and must outlive the view.
SizeView::SizeView(SizeState& state, Executor& reading, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), reading_(reading) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    const int symbolSize = QFontMetrics(Style::font(Style::TextStyle::headline)).height() + 2;
    header->addWidget(
        new SymbolImage(QStringLiteral("internaldrive"), Style::colour(Style::Colour::accent), symbolSize));
    title_ = Style::label(QString(), Style::TextStyle::headline);
    title_->setObjectName(QStringLiteral("sizeTitle"));
    header->addWidget(title_);
    spinner_ = new Spinner;
    header->addWidget(spinner_);
    header->addStretch(1);
    copy_ = new QPushButton(tr("Copy"));
    copy_->setObjectName(QStringLiteral("copyButton"));
    // The action moves into the connection; an empty one makes the button do nothing.
    connect(copy_, &QPushButton::clicked, this, [copy = std::move(actions.copy)] {
        if (copy) copy();
    });
    header->addWidget(copy_);
    close_ = new QPushButton(tr("Close"));
    close_->setObjectName(QStringLiteral("closeButton"));
    // Escape works while the panel's window is the active one; nothing is
    // grabbed from the rest of the desktop.
    close_->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close_, &QPushButton::clicked, this, [close = std::move(actions.close)] {
        if (close) close();
    });
    header->addWidget(close_);
    column->addLayout(header);

    // Digits of equal width keep the numbers steady as they change.
    const QFont sizeFont =
        Style::withWeight(Style::withMonospacedDigits(Style::font(Style::TextStyle::body)), QFont::DemiBold);
    for (int i = 0; i < shownRows; ++i) {
        auto row = std::make_unique<Row>();
        row->widget = new QWidget;
        auto* line = new QHBoxLayout(row->widget);
        line->setContentsMargins(0, 0, 0, 0);
        row->icon = new QLabel;
        row->icon->setFixedSize(18, 18);
        row->icon->setScaledContents(true);
        line->addWidget(row->icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        row->name = new MiddleElidedText;
        texts->addWidget(row->name);
        row->summary = Style::label(QString(), Style::TextStyle::caption, Style::Colour::secondary);
        texts->addWidget(row->summary);
        line->addLayout(texts, 1);
        line->addSpacing(16);
        row->size = new QLabel;
        row->size->setTextFormat(Qt::PlainText);
        row->size->setFont(sizeFont);
        line->addWidget(row->size, 0, Qt::AlignTop);
        row->widget->hide();
        column->addWidget(row->widget);
        rows_.push_back(std::move(row));
    }

    more_ = Style::label(QString(), Style::TextStyle::caption, Style::Colour::secondary);
    more_->setObjectName(QStringLiteral("moreLine"));
    more_->hide();
    column->addWidget(more_);

    totalSection_ = new QWidget;
    auto* totalColumn = Style::columnBelowDivider(*totalSection_, 10);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(Style::label(tr("Total on disk"), Style::TextStyle::headline));
    totalRow->addStretch(1);
    total_ = new QLabel;
    total_->setTextFormat(Qt::PlainText);
    total_->setObjectName(QStringLiteral("totalText"));
    total_->setFont(Style::withMonospacedDigits(Style::font(Style::TextStyle::headline)));
    totalRow->addWidget(total_);
    totalColumn->addLayout(totalRow);
    totalSection_->hide();
    column->addWidget(totalSection_);

    subscriptions_.push_back(state_.observeResults([this](const auto&) { showResults(); }));
    subscriptions_.push_back(state_.observeWorking([this](const bool&) { showResults(); }));
    // Results set before the view existed are shown by this first call.
    showResults();
}

SizeView::~SizeView() = default;

// The total covers all items, also those without a row, and appears from two items on, since for
// one it would repeat the row. Copying waits until the work has ended, so placeholders are not
// copied as sizes.
void SizeView::showResults() {
    const auto& results = state_.results();
    const std::size_t count = results.size();
    title_->setText(count == 1 ? tr("Size") : tr("Sizes"));
    spinner_->setVisible(state_.working());
    copy_->setEnabled(!state_.working());
    for (std::size_t i = 0; i < rows_.size(); ++i) showRow(i);
    more_->setVisible(count > shownRows);
    // The check before it also keeps the unsigned subtraction from going below zero: 3 items over
    // the limit give "and 3 more".
    if (count > shownRows) more_->setText(tr("and %1 more").arg(static_cast<qlonglong>(count - shownRows)));
    totalSection_->setVisible(count >= 2);
    if (count >= 2) total_->setText(fromUtf8(FolderSize::text(state_.totalAllocated())));
}

// Hides the row when there is no item for it, leaves it alone when nothing changed, and otherwise
// rewrites its texts, looking up the icon only for a different item.
void SizeView::showRow(std::size_t index) {
    Row& row = *rows_[index];
    const auto& results = state_.results();
    if (index >= results.size()) {
        row.widget->hide();
        row.shown.reset();
        return;
    }
    const SizeResult& result = results[index];
    // Without files, a result cannot be told from a placeholder while the work runs. It therefore
    // reads "Adding up…" until the end, and then shows its real figures.
    const bool measured = result.files != 0 || !state_.working();
    // showResults visits all rows for every stored result, so most visits should end here. The
    // measured flag is compared too, because the end of the work can change the texts while the
    // result stays equal.
    if (row.shown && *row.shown == result && row.shownMeasured == measured) {
        row.widget->show();
        return;
    }
    ++rowRedraws_;
    // When only the figures of the same item change, its name and icon are kept, so the icon does
    // not flicker.
    if (!row.shown || row.shown->url != result.url) {
        // No icon until the lookup for this item comes back; a lookup for
        // the item shown before is dropped.
        row.iconLookup.cancel();
        row.icon->clear();
        row.iconLookup = runThen(
            reading_, this, [path = result.url.path()] { return ItemIcon::lookUp(path); },
            [this, &row](const ItemIcon::Names& names) {
                QIcon icon = ItemIcon::themeIcon(names);
                if (icon.isNull()) {
                    // Without an icon theme: the folder or document symbol.
                    icon = names.folder ? Symbols::icon("folder.fill", Style::colour(Style::Colour::accent))
                                        : Symbols::icon("doc", Style::colour(Style::Colour::secondary));
                }
                row.icon->setPixmap(icon.pixmap(QSize(18, 18), devicePixelRatioF()));
            });
        row.name->setText(fromUtf8(result.url.lastPathComponent()));
    }
    row.summary->setText(measured ? fromUtf8(FolderSize::summary(result)) : QStringLiteral("Adding up…"));
    row.size->setText(measured ? fromUtf8(FolderSize::text(result.allocated)) : QStringLiteral("…"));
    // Gives a screen reader the row as one phrase, with the name uncut.
    row.widget->setAccessibleName(row.name->text() + u' ' + row.summary->text() + u' ' + row.size->text());
    // Recorded after the drawing, for the comparison at the next visit.
    row.shown = result;
    row.shownMeasured = measured;
    row.widget->show();
}

std::vector<SizeView::RowTexts> SizeView::rowTexts() const {
    std::vector<RowTexts> texts;
    for (const auto& row : rows_) {
        // isHidden asks about the row itself; isVisible would also be false for every row while
        // the panel is closed.
        if (row->widget->isHidden()) continue;
        texts.push_back({row->name->text(), row->summary->text(), row->size->text()});
    }
    return texts;
}

// Qt paints no background for this translucent widget, so the panel shape is drawn here, under the
// children.
void SizeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Style::paintRoundedPanel(painter, QRectF(rect()), Style::panelCornerRadius, Style::colour(Style::Colour::material),
                             Style::colour(Style::Colour::separator));
}

}  // namespace Marrowfen
