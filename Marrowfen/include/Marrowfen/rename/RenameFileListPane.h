#pragma once
// The right pane of the batch-rename window: a header with the file count
// and the buttons that add, remove and clear files; the preview table (or,
// with no files, the empty state); a footer with the model's message, the
// counts or the problems, Undo Rename and Rename. Files dropped anywhere on
// the pane are added in one call.
//
// Rename and Undo Rename wait while the file-work queue runs (a rename's or
// an undo's result is not back yet); the footer shows the pane busy then.

#ifndef Q_MOC_RUN
#include "Marrowfen/base/Observable.h"
#endif

#include <QWidget>

#include <cstdint>
#include <set>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace Marrowfen {

class AppModel;
class OpenPanel;
class RenameModel;
class RenameRowsModel;
class SymbolImage;

class RenameFileListPane final : public QWidget {
    Q_OBJECT

public:
    RenameFileListPane(AppModel& app, RenameModel& rename, OpenPanel& openPanel, QWidget* parent = nullptr);

    // The ids (positions) of the selected rows.
    std::set<std::int64_t> selection() const;

    // The actions of the buttons and keys.
    void addFinderSelection();
    void addFiles();
    void removeSelected();
    void clear();
    void undoRename();
    void renameFiles();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The tests reach the parts through RenameFileListParts (the test
    // doubles' ViewParts.h).
    friend struct RenameFileListParts;

    void showFiles();
    void showPreview();
    void showFooter();
    void updateButtons();

    AppModel& app_;
    RenameModel& model_;
    OpenPanel& openPanel_;
    QLabel* count_;
    QPushButton* addFinderSelection_;
    QPushButton* addFiles_;
    QPushButton* remove_;
    QPushButton* clear_;
    QStackedWidget* body_;
    QWidget* empty_;
    QLabel* hint_;
    QTableView* table_;
    RenameRowsModel* rows_;
    QLabel* status_;
    SymbolImage* statusSymbol_;
    QProgressBar* busy_;
    QPushButton* undo_;
    QPushButton* rename_;
    Subscription urlsWatch_;
    Subscription previewWatch_;
    Subscription messageWatch_;
    Subscription lastMovesWatch_;
    Subscription undoWatch_;
    Subscription workWatch_;
    Subscription bridgeWatch_;
};

}  // namespace Marrowfen
