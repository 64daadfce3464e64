#pragma once
// The parts of views that tests and benchmarks click and read: the controls
// of the rename window's panes and the size panel's view. Each view names its
// struct here as a friend, so its own header shows no accessor for tests.

#include "Marrowfen/panels/SizeView.h"
#include "Marrowfen/rename/RenameFileListPane.h"
#include "Marrowfen/rename/RenameOptionsPane.h"

#include <vector>

namespace Marrowfen {

struct RenameOptionsParts {
    const RenameOptionsPane& pane;

    QLineEdit* findField() const { return pane.find_; }
    QLineEdit* replaceField() const { return pane.replace_; }
    QCheckBox* regexToggle() const { return pane.useRegex_; }
    QCheckBox* matchCaseToggle() const { return pane.matchCase_; }
    QCheckBox* replaceAllToggle() const { return pane.replaceAll_; }
    QComboBox* scopePicker() const { return pane.scope_; }
    QLabel* patternError() const { return pane.patternErrorText_; }
    QWidget* patternErrorRow() const { return pane.patternErrorRow_; }
    QComboBox* casePicker() const { return pane.caseChange_; }
    QComboBox* numberingPicker() const { return pane.numbering_; }
    QWidget* numberingControls() const { return pane.numberingControls_; }
    Stepper* startStepper() const { return pane.start_; }
    Stepper* stepStepper() const { return pane.step_; }
    Stepper* digitsStepper() const { return pane.digits_; }
    QLineEdit* separatorField() const { return pane.separator_; }
    QLabel* separatorCaption() const { return pane.separatorCaption_; }
    QPushButton* resetButton() const { return pane.reset_; }
};

struct RenameFileListParts {
    const RenameFileListPane& pane;

    QLabel* countLabel() const { return pane.count_; }
    QPushButton* addFinderSelectionButton() const { return pane.addFinderSelection_; }
    QPushButton* addFilesButton() const { return pane.addFiles_; }
    QPushButton* removeButton() const { return pane.remove_; }
    QPushButton* clearButton() const { return pane.clear_; }
    QWidget* emptyState() const { return pane.empty_; }
    QTableView* table() const { return pane.table_; }
    RenameRowsModel* rows() const { return pane.rows_; }
    QLabel* statusLabel() const { return pane.status_; }
    SymbolImage* statusSymbol() const { return pane.statusSymbol_; }
    QProgressBar* busyIndicator() const { return pane.busy_; }
    QPushButton* undoButton() const { return pane.undo_; }
    QPushButton* renameButton() const { return pane.rename_; }
};

struct SizeViewParts {
    const SizeView& view;

    QLabel* title() const { return view.title_; }
    QPushButton* copyButton() const { return view.copy_; }
    QPushButton* closeButton() const { return view.close_; }
    QWidget* spinner() const { return view.spinner_; }
    QLabel* moreLine() const { return view.more_; }
    QWidget* totalSection() const { return view.totalSection_; }
    QLabel* totalText() const { return view.total_; }
    // The rows shown, top to bottom: their name, contents and size texts.
    auto rowTexts() const { return view.rowTexts(); }
    // How many times a row was redrawn since the view was made.
    long long rowRedraws() const { return view.rowRedraws_; }
};

}  // namespace Marrowfen
