/*
 * Shows the files queued for a batch rename: a header with the buttons that fill and empty the
 * list, a table or an empty-state hint, and a footer with the status, the undo button and the
 * rename button. Clicks, keys and drops pass their work to RenameModel or AppModel, and the
 * observers set up in the constructor redraw the widgets when those models change. showFiles() and
 * showPreview() each draw their part and end in updateButtons(), which sets the enabled states in
 * one place. The constructor has to make the widgets before the observers, and both before the
 * first drawing.
 */
#include "Marrowfen/rename/RenameFileListPane.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/OpenPanel.h"
#include "Marrowfen/model/DesktopText.h"
#include "Marrowfen/actions/DroppedItems.h"
#include "Marrowfen/model/RenameModel.h"
#include "Marrowfen/rename/RenameRowsModel.h"
#include "Marrowfen/model/RenameTexts.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace Marrowfen {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QPushButton* button(const QString& title, const char* symbol = nullptr) {
    auto* result = new QPushButton(title);
    if (symbol != nullptr) result->setIcon(Symbols::icon(symbol, Style::colour(Style::Colour::primary)));
    // In a dialog an auto-default button becomes the default one when it gets the focus, and
    // Return would then press it instead of Rename.
    result->setAutoDefault(false);
    return result;
}

// The show methods run on each change of the model, often with the same words as before; equal
// text is left alone so the label is not updated for nothing.
void setTextIfDifferent(QLabel& label, const QString& value) {
    if (label.text() != value) label.setText(value);
}

// The number of rows that will be renamed (the preview's changes, without
// building them).
std::int64_t changeCount(const MarrowfenKit::RenamePreview& preview) {
    // Only rows whose status is ok count. Five rows with three ok, one unchanged and one with a
    // problem give 3.
    return std::count_if(preview.rows.begin(), preview.rows.end(), [](const MarrowfenKit::RenameRow& row) {
        return row.status.statusCase() == MarrowfenKit::RenameRow::Status::Case::ok;
    });
}

void setForeground(QLabel& label, Style::Colour colour) {
    // The label's present colour and text style are read back from its dynamic properties. A
    // property that was never set reads as 0, so the label has to carry both for the comparison
    // and the restyling to be right.
    if (label.property("foreground").toInt() == static_cast<int>(colour)) return;
    Style::apply(label, static_cast<Style::TextStyle>(label.property("textStyle").toInt()), colour);
}

}  // namespace

RenameFileListPane::RenameFileListPane(AppModel& app, RenameModel& rename, OpenPanel& openPanel, QWidget* parent)
    : QWidget(parent), app_(app), model_(rename), openPanel_(openPanel) {
    setObjectName(QStringLiteral("renameFileList"));
    // Without this Qt never calls the drag and drop handlers below.
    setAcceptDrops(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    header->setSpacing(10);
    count_ = Style::label(QString(), Style::TextStyle::headline);
    count_->setObjectName(QStringLiteral("itemCount"));
    // Room for counts into the tens of thousands, so the buttons never move
    // into it.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("10,000 items")));
    header->addWidget(count_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    addFinderSelection_ = button(desktopText("Add {FileManagerTitle} Selection"), "plus.rectangle.on.folder");
    addFiles_ = button(QStringLiteral("Add Files…"), "plus");
    remove_ = button(QStringLiteral("Remove"), "minus");
    clear_ = button(QStringLiteral("Clear"));
    // At the pane's narrowest the buttons give up their spare padding rather
    // than cut their titles; the pane is at least 480 wide, and wide enough
    // for the header in this font.
    int headerWidth = 2 * 10 + count_->minimumWidth();
    for (QPushButton* b : {addFinderSelection_, addFiles_, remove_, clear_}) {
        // A title 60 wide with an icon 16 wide gets 60 + 20 + 12 = 92, and headerWidth grows by
        // 102, as each button also brings one header spacing of 10. A button without an icon, such
        // as Clear, adds nothing for it.
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + icon + 12);
        header->addWidget(b, 0, Qt::AlignVCenter);
        headerWidth += 10 + b->minimumWidth();
    }
    setMinimumWidth(std::max(480, headerWidth));
    column->addLayout(header);
    column->addWidget(Style::divider());

    // Body: the empty state or the table.
    body_ = new QStackedWidget;
    empty_ = new QWidget;
    empty_->setObjectName(QStringLiteral("emptyState"));
    {
        auto* stack = new QVBoxLayout(empty_);
        stack->setSpacing(10);
        stack->addStretch(1);
        stack->addWidget(
            new SymbolImage(QStringLiteral("character.cursor.ibeam"), Style::colour(Style::Colour::secondary), 40), 0,
            Qt::AlignHCenter);
        auto* title = Style::label(QStringLiteral("No files yet"), Style::TextStyle::title3);
        title->setFont(Style::withWeight(title->font(), QFont::DemiBold));
        stack->addWidget(title, 0, Qt::AlignHCenter);
        auto* hint = Style::label(QString(), Style::TextStyle::body, Style::Colour::secondary);
        hint->setObjectName(QStringLiteral("emptyHint"));
        // Kept as a member because showFiles() writes the text, which depends on whether the
        // selection button is offered.
        hint_ = hint;
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignHCenter);
        hint->setFixedWidth(360);  // the pane is never narrower than 480
        // Centred by stretches, not by an alignment, so that the layout
        // asks the wrapped text for its height at that width.
        auto* hintRow = new QHBoxLayout;
        hintRow->addStretch(1);
        hintRow->addWidget(hint);
        hintRow->addStretch(1);
        stack->addLayout(hintRow);
        stack->addStretch(1);
    }
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("renameTable"));
    // The table is the parent of its model, so the two are destroyed together.
    rows_ = new RenameRowsModel(table_);
    table_->setModel(rows_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setWordWrap(false);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFrameShape(QFrame::NoFrame);
    table_->verticalHeader()->hide();
    // With fixed heights the view does not have to measure each row's contents. The height follows
    // the body font: a font 16 high gives rows of 24.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(Style::font(Style::TextStyle::body)).height() + 8);
    // Columns can be given a resize mode by number only once the model is set, as the header has
    // no sections before that. The two name columns share whatever width the status column leaves,
    // and the user can drag the status column from its 200.
    table_->horizontalHeader()->setSectionResizeMode(RenameRowsModel::now, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(RenameRowsModel::newName, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(RenameRowsModel::status, QHeaderView::Interactive);
    table_->horizontalHeader()->setMinimumSectionSize(60);
    table_->horizontalHeader()->resizeSection(RenameRowsModel::status, 200);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    body_->addWidget(empty_);
    body_->addWidget(table_);
    column->addWidget(body_, 1);
    column->addWidget(Style::divider());

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(12);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    statusSymbol_ =
        new SymbolImage(QStringLiteral("exclamationmark.triangle.fill"), Style::colour(Style::Colour::orange),
                        QFontMetrics(Style::font(Style::TextStyle::body)).height());
    status_ = Style::label(QString(), Style::TextStyle::body, Style::Colour::secondary);
    status_->setObjectName(QStringLiteral("footerStatus"));
    status_->setWordWrap(true);
    // A long message wraps to two lines at most, so it can't push the footer up over the table.
    status_->setMaximumHeight(2 * QFontMetrics(status_->font()).lineSpacing());
    status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    statusRow->addWidget(statusSymbol_, 0, Qt::AlignVCenter);
    statusRow->addWidget(status_, 1, Qt::AlignVCenter);
    footer->addLayout(statusRow, 1);
    busy_ = new QProgressBar;
    // An empty range turns the bar into a busy indicator, as the work reports no progress here.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedWidth(80);
    busy_->setAccessibleName(QStringLiteral("Working"));
    footer->addWidget(busy_, 0, Qt::AlignVCenter);
    undo_ = button(QStringLiteral("Undo Rename"), "arrow.uturn.backward");
    rename_ = button(QStringLiteral("Rename"));
    rename_->setDefault(true);
    {
        // The window's main action stands out: white on the accent colour
        // while it can be pressed.
        QPalette palette = rename_->palette();
        // The disabled group is left out on purpose of the colours: a button that can't be pressed
        // keeps the palette's ordinary look.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Button, Style::colour(Style::Colour::accent));
            palette.setColor(group, QPalette::ButtonText, Qt::white);
        }
        rename_->setPalette(palette);
    }
    rename_->setObjectName(QStringLiteral("renameButton"));
    footer->addWidget(undo_, 0, Qt::AlignVCenter);
    footer->addWidget(rename_, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    // Actions.
    connect(addFinderSelection_, &QPushButton::clicked, this, &RenameFileListPane::addFinderSelection);
    connect(addFiles_, &QPushButton::clicked, this, &RenameFileListPane::addFiles);
    connect(remove_, &QPushButton::clicked, this, &RenameFileListPane::removeSelected);
    connect(clear_, &QPushButton::clicked, this, &RenameFileListPane::clear);
    connect(undo_, &QPushButton::clicked, this, &RenameFileListPane::undoRename);
    connect(rename_, &QPushButton::clicked, this, &RenameFileListPane::renameFiles);
    for (QKeySequence key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
        // The shortcut's context is the table alone, so the keys remove rows only while the table
        // has the focus and still delete text when a text field has it.
        auto* shortcut = new QShortcut(key, table_, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &RenameFileListPane::removeSelected);
    }
    // The selection model came into being with setModel() above. Giving the table another model
    // later would replace it, and this connection would have to be made again.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });

    // Model → widgets.
    urlsWatch_ = model_.urls.observe([this](const auto&) { showFiles(); });
    // Each observer redraws just what depends on its value. A new preview changes the rows, the
    // rename title and the footer; a new message changes the footer alone; the undo and work
    // states change only the buttons. The lambdas capture this, so none of them may run once the
    // pane is gone.
    previewWatch_ = model_.preview.observe([this](const auto&) { showPreview(); });
    messageWatch_ = model_.message.observe([this](const auto&) { showFooter(); });
    lastMovesWatch_ = model_.lastMoves.observe([this](const auto&) { updateButtons(); });
    undoWatch_ = app_.undo.observe([this](const auto&) { updateButtons(); });
    workWatch_ = app_.fileWorkRunning.observe([this](const bool&) { updateButtons(); });
    // Add File Manager Selection only where the bridge can tell the selection.
    bridgeWatch_ = app_.bridge.observe(
        [this](const BridgeAvailability& bridge) { addFinderSelection_->setVisible(bridge.selection); });
    // Has to come before showFiles(), which words the hint by whether this button is hidden.
    addFinderSelection_->setVisible(app_.bridge.get().selection);
    // Draws the state the models already have. Between them the two calls reach all the drawing
    // methods, since showPreview() also runs showFooter().
    showFiles();
    showPreview();
}

// The ids are row numbers, so they are good only until the list changes. The table selects whole
// rows, which is why selectedRows() finds each selected file, once.
std::set<std::int64_t> RenameFileListPane::selection() const {
    std::set<std::int64_t> ids;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) ids.insert(index.row());
    return ids;
}

void RenameFileListPane::addFinderSelection() {
    model_.addFinderSelection(app_.layers().finder);
}

void RenameFileListPane::addFiles() {
    // When the panel returns no value the list stays as it is.
    if (auto chosen = openPanel_.chooseItems(window(), "Add")) model_.add(*chosen);
}

void RenameFileListPane::removeSelected() {
    // Taken before the removal, which changes what the row numbers stand for.
    const auto ids = selection();
    if (ids.empty()) return;
    model_.remove(ids);
    // The rows model shortens itself at the end and keeps the selection by position. With row 1 of
    // four removed, row 3 is the one that goes from the table, and row 1 would stay selected while
    // showing the file that used to be row 2.
    table_->clearSelection();
}

void RenameFileListPane::clear() {
    model_.urls.set({});
    // Comes after the list is emptied, so that the preview is worked out from no files.
    model_.refreshPreview();
    table_->clearSelection();
}

void RenameFileListPane::undoRename() {
    // The same test that enables the button in updateButtons(), made again here so that the method
    // holds to it however it is called.
    if (app_.fileWorkRunning.get() || !model_.canUndo()) return;
    app_.undoLast();
}

void RenameFileListPane::renameFiles() {
    // The button's state stands for the whole condition: no file work running and a preview that
    // can be applied. updateButtons() must therefore run whenever either changes, which the
    // observers see to.
    if (!rename_->isEnabled()) return;
    model_.apply();
}

void RenameFileListPane::showFiles() {
    const auto files = static_cast<std::int64_t>(model_.urls.get().size());
    setTextIfDifferent(*count_, text(RenameTexts::itemCount(files)));
    body_->setCurrentWidget(files == 0 ? empty_ : static_cast<QWidget*>(table_));
    // The hint names the selection button only while it is offered.
    setTextIfDifferent(*hint_, desktopText(addFinderSelection_->isHidden()
                                               ? "Right-click files in {fileManager} › Halvane › Batch Rename, or "
                                                 "drop files here."
                                               : "Right-click files in {fileManager} › Halvane › Batch Rename, click "
                                                 "Add {FileManagerTitle} Selection, or drop files here."));
    updateButtons();
}

void RenameFileListPane::showPreview() {
    // The rows model keeps the address of this vector instead of a copy, so it has to be handed
    // the rows again each time the preview changes.
    rows_->setRows(model_.preview.get().rows);
    const std::int64_t changes = changeCount(model_.preview.get());
    const QString title = text(RenameTexts::renameButtonTitle(changes));
    if (rename_->text() != title) rename_->setText(title);
    showFooter();
    updateButtons();
}

// One line serves three purposes, in a fixed order: a message from the model wins, then the number
// of problems, then the number of changes. With two problems and a message set, the message shows
// in the secondary colour without the symbol; once the message is cleared, the problem count
// appears in orange with it.
void RenameFileListPane::showFooter() {
    const auto& preview = model_.preview.get();
    const std::int64_t problems = preview.problemCount();
    if (const auto& message = model_.message.get()) {
        setTextIfDifferent(*status_, text(*message));
        setForeground(*status_, Style::Colour::secondary);
        statusSymbol_->hide();
    } else if (problems == 0) {
        setTextIfDifferent(*status_, text(RenameTexts::changeCount(changeCount(preview))));
        setForeground(*status_, Style::Colour::secondary);
        statusSymbol_->hide();
    } else {
        setTextIfDifferent(*status_, text(RenameTexts::problemCount(problems)));
        setForeground(*status_, Style::Colour::orange);
        statusSymbol_->show();
    }
}

// Safe to call at any time after construction, since it reads everything afresh. Running file work
// blocks Undo and Rename, while Remove and Clear depend only on the selection and the list.
void RenameFileListPane::updateButtons() {
    const bool working = app_.fileWorkRunning.get();
    remove_->setEnabled(table_->selectionModel()->hasSelection());
    clear_->setEnabled(!model_.urls.get().empty());
    undo_->setEnabled(!working && model_.canUndo());
    rename_->setEnabled(!working && model_.preview.get().canApply());
    busy_->setVisible(working);
}

void RenameFileListPane::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted on entry brings no drop here, so anything without a list of URIs
    // is turned away at this point.
    if (event->mimeData()->hasFormat(QString::fromLatin1(uriListMimeType))) event->acceptProposedAction();
}

void RenameFileListPane::dragMoveEvent(QDragMoveEvent* event) {
    // Makes the same test as dragEnterEvent(), so the answer is alike wherever the drag is over
    // the pane.
    if (event->mimeData()->hasFormat(QString::fromLatin1(uriListMimeType))) event->acceptProposedAction();
}

void RenameFileListPane::dropEvent(QDropEvent* event) {
    const QByteArray list = event->mimeData()->data(QString::fromLatin1(uriListMimeType));
    event->acceptProposedAction();
    // The view borrows the bytes of list, which must live until the call returns. The length is
    // passed along, so the parser does not depend on a closing zero.
    auto urls = fileURLsFromURIList(std::string_view(list.constData(), static_cast<size_t>(list.size())));
    // A drop that yields no file URLs leaves the list untouched.
    if (!urls.empty()) model_.add(urls);
}

}  // namespace Marrowfen
