/*
 * Draws the go-to panel: a path field, an error line, a list of completions and a key guide. Edits
 * and keys go from the field to GoToState, and its four observers bring the changes back into the
 * widgets, so the view keeps no text or selection of its own apart from the list model's copy for
 * painting. The field holds the keyboard focus throughout; an event filter on it serves the keys
 * that steer the list. The state is held by reference and must outlive the view.
 */
#include "Marrowfen/panels/GoToView.h"

#include "Marrowfen/panels/GoToState.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace Marrowfen {

using MarrowfenKit::PathCompletion;
using MarrowfenKit::PathEntry;

namespace {

// Roles from Qt::UserRole upward are free for the application; the delegate reads these two from
// the model.
constexpr int isDirectoryRole = Qt::UserRole + 1;
constexpr int isSelectedRole = Qt::UserRole + 2;
constexpr int rowPadding = 14;
constexpr int rowSpacing = 8;
constexpr int iconWidth = 18;

}  // namespace

// The matches of the current completion, with the highlighted row.
class CompletionListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Copies what the rows need, so the model does not depend on the vector after the call. Null
    // empties the list. The highlighted row is left as it was, so setSelected has to follow.
    void setMatches(const std::vector<PathEntry>* matches) {
        // The reset brackets every change to the rows; attached views drop their old indexes and
        // ask again.
        beginResetModel();
        names_.clear();
        folders_.clear();
        if (matches != nullptr) {
            names_.reserve(static_cast<qsizetype>(matches->size()));
            for (const PathEntry& entry : *matches) {
                names_.push_back(QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
                folders_.push_back(entry.isDirectory);
            }
        }
        endResetModel();
    }

    // Repaints just the row that loses the highlight and the one that gains it. Either may be
    // missing or, after a shorter list was set, lie past the end: with old row 7 and 3 matches
    // now, only the new row is announced.
    void setSelected(std::optional<int> row) {
        const std::optional<int> old = std::exchange(selected_, row);
        for (const auto& changed : {old, row}) {
            if (changed && *changed >= 0 && *changed < rowCount()) emit dataChanged(index(*changed), index(*changed));
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const auto row = static_cast<size_t>(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return names_[row];
        case Qt::AccessibleTextRole:
            // The folder or file kind is otherwise shown by the symbol alone, so a screen reader
            // gets it in words.
            return (folders_[row] ? QStringLiteral("Folder ") : QStringLiteral("File ")) + names_[row];
        case isDirectoryRole:
            // vector<bool> hands out a proxy object; the conversion gives QVariant a plain bool.
            return bool(folders_[row]);
        case isSelectedRole:
            // An empty selection compares unequal to every row number.
            return selected_ == index.row();
        default:
            return {};
        }
    }

private:
    std::vector<QString> names_;
    std::vector<bool> folders_;
    std::optional<int> selected_;
};

namespace {

// One row: the folder or document symbol, the name on one line, and the
// highlight of the selected row.
class CompletionRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The view uses one painter for all rows, so the font and pen set here must be undone
        // before the next row.
        painter->save();
        const QRect row = option.rect;
        if (index.data(isSelectedRole).toBool()) {
            painter->fillRect(row, Style::colour(Style::Colour::accent, 0.2));
        }
        const bool folder = index.data(isDirectoryRole).toBool();
        const QColor tint = folder ? Style::colour(Style::Colour::accent) : Style::colour(Style::Colour::secondary);
        const int iconSize = 14;
        // The 14-pixel symbol is centred in its 18-pixel column: it starts 14 + (18 - 14) / 2 = 16
        // pixels from the left edge.
        const QRect icon(row.left() + rowPadding + (iconWidth - iconSize) / 2, row.center().y() - iconSize / 2 + 1,
                         iconSize, iconSize);
        painter->drawPixmap(icon, Symbols::pixmap(folder ? "folder.fill" : "doc", tint, iconSize,
                                                  painter->device()->devicePixelRatioF()));
        const QFont font = Style::font(Style::TextStyle::body);
        painter->setFont(font);
        painter->setPen(Style::colour(Style::Colour::primary));
        const int textLeft = row.left() + rowPadding + iconWidth + rowSpacing;
        // The text starts 14 + 18 + 8 = 40 pixels in and leaves the row padding free on the right.
        // For a row from 0 to 599 that makes 599 - 14 - 40 = 545 pixels, and a longer name ends in
        // an ellipsis.
        const QRect text(textLeft, row.top(), row.right() - rowPadding - textLeft, row.height());
        const QString name = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, GoToView::rowHeight};  // rows take the width of the list
    }
};

// The box takes over the content as its child, but has no parent itself: the caller must put it
// into a layout.
QWidget* padded(QWidget* content, int horizontal, int vertical) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    layout->addWidget(content);
    return box;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The extra 8 pixels are the 4 above and 4 below the rows in the list's style sheet. Beyond
// maxListHeight the list scrolls instead of growing.
int GoToView::listHeight(int matches) {
    return std::min(maxListHeight, rowHeight * matches + 8);
}

// Builds the sections from top to bottom, then wires them to the state and last copies in what the
// state already holds. The error and list sections start hidden and are shown only when there is
// something in them.
GoToView::GoToView(GoToState& state, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(std::move(actions)) {
    setFixedWidth(width);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The input row.
    auto* input = new QWidget;
    auto* inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(14, 14, 14, 14);
    inputRow->setSpacing(10);
    const int symbolSize = QFontMetrics(Style::font(Style::TextStyle::title2)).height();
    inputRow->addWidget(new SymbolImage(QStringLiteral("folder"), Style::colour(Style::Colour::accent), symbolSize));
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("pathField"));
    field_->setPlaceholderText(tr("Type or paste a path: ~/Documents, /media, file://…"));
    field_->setAccessibleName(tr("Path"));
    field_->setFrame(false);
    field_->setFont(Style::font(Style::TextStyle::title3));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The filter sees key presses before the field does, which is how Tab and Return can be given
    // a meaning of their own here.
    field_->installEventFilter(this);
    inputRow->addWidget(field_, 1);
    inputRow->addWidget(Style::label(tr("⏎ Go"), Style::TextStyle::caption, Style::Colour::secondary));
    column->addWidget(input);

    // The error line.
    errorSection_ = new QWidget;
    auto* errorColumn = Style::columnBelowDivider(*errorSection_, 0);
    auto* errorLine = new QWidget;
    auto* errorRow = new QHBoxLayout(errorLine);
    errorRow->setContentsMargins(14, 8, 14, 8);
    errorRow->setSpacing(6);
    const QColor orange = Style::colour(Style::Colour::orange);
    errorRow->addWidget(new SymbolImage(QStringLiteral("exclamationmark.triangle.fill"), orange,
                                        QFontMetrics(Style::font(Style::TextStyle::body)).height()));
    errorText_ = Style::label(QString(), Style::TextStyle::body, Style::Colour::orange);
    errorText_->setObjectName(QStringLiteral("errorText"));
    errorRow->addWidget(errorText_, 1);
    errorColumn->addWidget(errorLine);
    errorSection_->hide();
    column->addWidget(errorSection_);

    // The list of completions.
    listSection_ = new QWidget;
    auto* listColumn = Style::columnBelowDivider(*listSection_, 0);
    model_ = new CompletionListModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("completionList"));
    list_->setModel(model_);
    // A view does not take ownership of its delegate, so the list is made its parent.
    list_->setItemDelegate(new CompletionRowDelegate(list_));
    // A click on a row must not take the focus from the field, or the next keys would miss the
    // event filter.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    // All rows have the same size hint, so the list need measure only one of them.
    list_->setUniformItemSizes(true);
    // The highlight comes from the state through isSelectedRole; Qt's own selection would be a
    // second one beside it.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(
        QStringLiteral("QListView { background: transparent; padding-top: 4px; padding-bottom: 4px; }"));
    list_->viewport()->setAutoFillBackground(false);
    // A click fills in the entry without going to it. The row is checked against the state's
    // present matches, since it was counted in the model's copy. The entry is copied because
    // accepting it changes the text, which can lead to a new list.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const auto& completion = state_.completion();
        if (!completion || index.row() < 0 || index.row() >= static_cast<int>(completion->matches.size())) return;
        state_.accept(PathEntry(completion->matches[static_cast<size_t>(index.row())]));
    });
    listColumn->addWidget(list_);
    listSection_->hide();
    column->addWidget(listSection_);

    // The key guide.
    column->addWidget(Style::divider());
    column->addWidget(padded(Style::label(tr("Tab completes · ↑↓ choose · Return goes · Esc closes"),
                                          Style::TextStyle::caption, Style::Colour::secondary),
                             14, 6));

    // textEdited reports only the user's edits, not setText calls, so text written by the observer
    // below does not come back here.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        state_.setText(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    });
    subscriptions_.push_back(state_.observeText([this](const std::string& text) {
        const QString shown = fromUtf8(text);
        // An edit returns here as the text the field already shows. Setting it again would move
        // the cursor to the end while the user types in the middle.
        if (field_->text() != shown) field_->setText(shown);
    }));
    subscriptions_.push_back(state_.observeCompletion([this](const auto&) { showCompletion(); }));
    subscriptions_.push_back(state_.observeSelected([this](const auto&) { showSelection(); }));
    subscriptions_.push_back(state_.observeError([this](const auto&) { showError(); }));

    // The observers report later changes; what the state held before is fetched here. The
    // selection needs no call of its own, as showCompletion passes it on too.
    field_->setText(fromUtf8(state_.text()));
    showCompletion();
    showError();
}

GoToView::~GoToView() = default;

// Reading the completion can start a waiting refresh, so the value shown may be the earlier list;
// the observer calls again when the new one is stored.
void GoToView::showCompletion() {
    const auto& completion = state_.completion();
    const bool any = completion && !completion->matches.empty();
    model_->setMatches(any ? &completion->matches : nullptr);
    // After setMatches, because the model checks the row against its current number of rows.
    model_->setSelected(state_.selected());
    // With no matches the height stays as it was; the hidden section takes no space.
    if (any) list_->setFixedHeight(listHeight(static_cast<int>(completion->matches.size())));
    listSection_->setVisible(any);
    list_->scrollToTop();
}

void GoToView::showSelection() {
    const std::optional<int> selected = state_.selected();
    model_->setSelected(selected);
    if (selected && *selected >= 0 && *selected < model_->rowCount()) {
        list_->scrollTo(model_->index(*selected));
    }
}

void GoToView::showError() {
    const auto& error = state_.error();
    errorText_->setText(error ? fromUtf8(*error) : QString());
    errorSection_->setVisible(error.has_value());
}

// Return has two stages for a folder: the first press fills it in and stays open on its contents,
// the next one goes. A highlighted file is filled in and gone to at once, and with no highlight
// the text is used as it stands.
void GoToView::submit() {
    // Asked first: if an edit is still waiting for its refresh, this call starts it and clears the
    // highlight, so Return then goes to the typed text and not to a match of the earlier one.
    const std::optional<int> selected = state_.selected();
    const auto& completion = state_.completion();
    if (selected && completion && *selected >= 0 && *selected < static_cast<int>(completion->matches.size())) {
        // A copy, since accept changes the text and isDirectory is still needed afterwards.
        const PathEntry entry = completion->matches[static_cast<size_t>(*selected)];
        state_.accept(entry);
        if (entry.isDirectory) return;
    }
    if (actions_.go) actions_.go();
}

// True keeps the event from the field, false lets the field handle it. Events of other kinds or
// for other objects go to the base class, so the cast below meets key presses only.
bool GoToView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        submit();
        return true;
    case Qt::Key_Tab:
        // Consumed even when there is nothing to complete; otherwise Qt would move the focus to
        // another widget.
        state_.tab();
        return true;
    case Qt::Key_Backtab:
        return true;  // focus stays in the field
    case Qt::Key_Down:
        state_.move(+1);
        return true;
    case Qt::Key_Up:
        state_.move(-1);
        return true;
    case Qt::Key_Escape:
        if (actions_.close) actions_.close();
        return true;
    default:
        // Any other key counts as typing, a modifier on its own included. From then on, apply
        // leaves a non-empty text alone.
        state_.typed = true;
        return false;
    }
}

void GoToView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    field_->setFocus(Qt::OtherFocusReason);
}

// The window background is translucent, so the rounded panel has to be painted here before the
// children draw on it.
void GoToView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Style::paintRoundedPanel(painter, QRectF(rect()), Style::panelCornerRadius, Style::colour(Style::Colour::material),
                             Style::colour(Style::Colour::separator));
}

}  // namespace Marrowfen
