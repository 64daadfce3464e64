#pragma once
// The Undo History pane of the main window: the file changes the
// application made this session, newest first, and one button that undoes
// the newest through AppModel::undoLast. Its shortcut, Ctrl+Alt+Z, belongs
// to the menu bar's Undo File Change item (one registration per window).

// moc cannot read <concepts>, which the observable values and the time
// headers include, and needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Platform/FileURL.h"
#include "Marrowfen/base/Observable.h"
#include "MarrowfenKit/UndoLog.h"
#include <chrono>
#endif

#include <QString>
#include <QWidget>

class QPushButton;

namespace Marrowfen {

class AppModel;

#ifndef Q_MOC_RUN
// The symbol of a change's row.
QString historySymbol(MarrowfenKit::FileChange::Case changeCase);
// An entry's time of day in the system locale's short time format.
QString historyTime(std::chrono::system_clock::time_point date);
#endif

class HistoryView : public QWidget {
    Q_OBJECT

public:
    HistoryView(AppModel& model, Platform::FileURL home, QWidget* parent = nullptr);
    ~HistoryView() override;

    // The line under an entry's title: created items as "~" paths, all of
    // them; the first move's name and destination folder; the first three
    // renames as "old → new"; the first three unblocked names.
    static QString changeSummary(const MarrowfenKit::FileChange& change, const Platform::FileURL& home);
    QString changeSummary(const MarrowfenKit::FileChange& change) const { return changeSummary(change, home_); }

    // The undo button, while the history has entries.
    QPushButton* undoButton() const { return undoButton_; }

    static constexpr int listCornerRadius = 10;
    static constexpr double shading = 0.03;

private:
    void rebuild();
    QWidget* row(int k, const MarrowfenKit::UndoEntry& entry);

    AppModel& model_;
    Platform::FileURL home_;
    QWidget* content_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    Subscription watch_;
};

}  // namespace Marrowfen
