/*
 * Builds the undo history pane from the model's undo log: a button for the last step above a list
 * with the newest entry on top, or a card when the log is empty. The constructor subscribes to the
 * log and fills the pane once; each reported change then runs rebuild(), which makes the widgets
 * anew instead of editing them. A click on the button only asks the model to undo, and the pane
 * follows when the log reports the change.
 */
#include "Marrowfen/windows/HistoryView.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/model/DesktopText.h"
#include "Marrowfen/widgets/ListFrame.h"
#include "Marrowfen/widgets/ReplaceContent.h"
#include "Marrowfen/widgets/PaneHeader.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"
#include "MarrowfenKit/PathStyle.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Marrowfen {

using MarrowfenKit::FileChange;

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString arrowed(const std::string& from, const std::string& to) {
    return text(from) + QStringLiteral(" → ") + text(to);
}

}  // namespace

// There is no default, so a compiler can warn when a new kind lacks a symbol. A value that matches
// no case gives an empty name.
QString historySymbol(FileChange::Case changeCase) {
    switch (changeCase) {
    case FileChange::Case::created:
        return QStringLiteral("doc.badge.plus");
    case FileChange::Case::moved:
        return QStringLiteral("arrow.right.doc.on.clipboard");
    case FileChange::Case::renamed:
        return QStringLiteral("character.cursor.ibeam");
    case FileChange::Case::unquarantined:
        return QStringLiteral("lock.open");
    }
    return {};
}

// Gives the time of day in the local time zone and the system locale's short form, so 14:05:30 may
// read 14:05 or 2:05 PM. The date itself is dropped.
QString historyTime(std::chrono::system_clock::time_point date) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(ms).time(), QLocale::ShortFormat);
}

// Each kind of change is read through its own accessor: urls(), moves() or records(). An empty
// collection gives an empty string.
QString HistoryView::changeSummary(const FileChange& change, const Platform::FileURL& home) {
    QStringList pieces;
    switch (change.changeCase()) {
    case FileChange::Case::created:
        for (const auto& url : change.urls()) pieces << text(MarrowfenKit::tildePath(url.path(), home.path()));
        break;
    case FileChange::Case::moved: {
        // front() on an empty container is undefined, so a move without files returns early.
        if (change.moves().empty()) return {};
        const auto& first = change.moves().front();
        // Only the first move is described, by its old file name and the folder it went to:
        // /a/x.txt moved to /b/x.txt gives x.txt, the arrow and the folder /b.
        return arrowed(first.from.lastPathComponent(),
                       MarrowfenKit::tildePath(first.to.deletingLastPathComponent().path(), home.path()));
    }
    case FileChange::Case::renamed: {
        const auto& moves = change.moves();
        // Of five renames the pairs at 0, 1 and 2 are shown; with two, std::min stops the loop at
        // 2 so that it stays inside the vector. Created files above have no such limit.
        for (std::size_t i = 0; i < std::min<std::size_t>(3, moves.size()); ++i) {
            pieces << arrowed(moves[i].from.lastPathComponent(), moves[i].to.lastPathComponent());
        }
        break;
    }
    case FileChange::Case::unquarantined: {
        const auto& records = change.records();
        for (std::size_t i = 0; i < std::min<std::size_t>(3, records.size()); ++i) {
            pieces << text(Platform::FileURL(records[i].path).lastPathComponent());
        }
        break;
    }
    }
    return pieces.join(QStringLiteral(", "));
}

HistoryView::HistoryView(AppModel& model, Platform::FileURL home, QWidget* parent)
    : QWidget(parent), model_(model), home_(std::move(home)) {
    setObjectName(QStringLiteral("historyView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout must exist before the first rebuild(), which fetches it through layout(). The
    // callback captures this, so the subscription in watch_ must not outlast the view.
    watch_ = model_.undo.observe([this](const auto&) { rebuild(); });
    rebuild();
}

HistoryView::~HistoryView() = default;

// k counts from the top, 0 being the newest entry, and decides the shading and the title's weight.
// The returned widget has no parent until the caller adds it to a layout.
QWidget* HistoryView::row(int k, const MarrowfenKit::UndoEntry& entry) {
    auto* rowWidget = new QWidget();
    rowWidget->setObjectName(QStringLiteral("historyRow"));
    rowWidget->setProperty("shaded", k % 2 == 0);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* icon = new SymbolImage(historySymbol(entry.change.changeCase()), Style::colour(Style::Colour::accent), 18);
    icon->setFixedWidth(22);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = Style::label(text(entry.title), Style::TextStyle::body);
    title->setObjectName(QStringLiteral("historyTitle"));
    if (k == 0) title->setFont(Style::withWeight(title->font(), QFont::DemiBold));
    texts->addWidget(title);
    const QString summaryText = changeSummary(entry.change);
    // Cutting in the middle keeps both ends in view, such as a moved file's name and its
    // destination.
    auto* summary = new ClampedLabel(summaryText, 1, nullptr, ClampedLabel::Elide::middle);
    summary->setObjectName(QStringLiteral("historySummary"));
    summary->setFont(Style::font(Style::TextStyle::caption));
    summary->setColour(Style::colour(Style::Colour::secondary));
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    const QString time = historyTime(entry.date);
    auto* timeLabel = Style::label(time, Style::TextStyle::caption, Style::Colour::secondary);
    timeLabel->setObjectName(QStringLiteral("historyTime"));
    row->addWidget(timeLabel);
    rowWidget->setAccessibleName(text(entry.title) + QStringLiteral(", ") + summaryText + QStringLiteral(", ") + time);
    return rowWidget;
}

void HistoryView::rebuild() {
    const auto& log = model_.undo.get();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(new PaneHeader(QStringLiteral("Undo History"),
                                     QStringLiteral("Everything ") + QStringLiteral("Halvane") +
                                         QStringLiteral(" changed this session, newest first. Undo goes one step at "
                                                        "a time from the top.")));
    // The old button goes with the old content. With an empty log this stays null, so code using
    // the pointer must check it.
    undoButton_ = nullptr;
    if (log.entries.empty()) {
        auto* empty =
            new Card(QStringLiteral("Nothing yet"), QStringLiteral("clock"), Style::colour(Style::Colour::secondary));
        empty->setObjectName(QStringLiteral("nothingYet"));
        empty->addContent(new ClampedLabel(
            desktopText("New files, Send To copies, moves and zips, renames and unblocks show up here. Moves made "
                        "with {cutKey} and {pasteKey} are {fileManager}'s own: undo them in {fileManager} with "
                        "{undoKey}."),
            3));
        column->addWidget(empty);
    } else {
        auto* buttonRow = new QHBoxLayout();
        const auto last = log.last();
        undoButton_ = new QPushButton(Symbols::icon("arrow.uturn.backward", Style::colour(Style::Colour::primary)),
                                      QStringLiteral("Undo ") + text(last->title));
        undoButton_->setObjectName(QStringLiteral("undoButton"));
        undoButton_->setDefault(true);
        // If the log reports the change at once, rebuild() replaces this button before undoLast()
        // returns, so the lambda must not use the button after the call.
        connect(undoButton_, &QPushButton::clicked, this, [this] { model_.undoLast(); });
        buttonRow->addWidget(undoButton_);
        auto* note = Style::label(QStringLiteral("New files, copies and zips go to the Trash on undo; nothing is ever "
                                                 "deleted."),
                                  Style::TextStyle::caption, Style::Colour::secondary);
        note->setWordWrap(true);
        buttonRow->addWidget(note, 1);
        column->addLayout(buttonRow);

        // Every other row shaded, from the top.
        auto* list = new ListFrame(listCornerRadius, shading);
        list->setObjectName(QStringLiteral("historyList"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(1, 1, 1, 1);
        rows->setSpacing(0);
        int k = 0;
        // The newest entry is at the back of the log. Entries A, B, C become C with k 0, B with 1
        // and A with 2, so C and A are marked shaded and C is semi-bold.
        for (auto it = log.entries.rbegin(); it != log.entries.rend(); ++it) rows->addWidget(row(k++, *it));
        column->addWidget(list);
    }
    // The cast is unchecked and relies on the constructor having installed a QVBoxLayout.
    replaceContent(*static_cast<QVBoxLayout*>(layout()), content_, content);
}

}  // namespace Marrowfen
