#pragma once
// The left pane of the batch-rename window: the rename rule's controls in
// three cards (find and replace, case, numbers) and Reset Settings, in a
// vertical scroll area. Every control writes one field of the model's rule;
// the model then schedules the preview and stores the rule.
//
// Controls show the rule as it is stored and never write on their own: the
// model's changes reach them under signal blockers, a text field's text is
// replaced only when it differs, and a stepper shows a stored value outside
// its range until one of its buttons is pressed.

// moc of Qt 6.4 cannot parse the standard concepts header this pulls in.
#ifndef Q_MOC_RUN
#include "Marrowfen/base/Observable.h"
#endif

#include <QScrollArea>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Marrowfen {

class RenameModel;
class Stepper;

class RenameOptionsPane final : public QScrollArea {
    Q_OBJECT

public:
    explicit RenameOptionsPane(RenameModel& rename, QWidget* parent = nullptr);

private:
    // The tests reach the controls through RenameOptionsParts (the test
    // doubles' ViewParts.h).
    friend struct RenameOptionsParts;

    void showRule();
    void showPatternError();

    RenameModel& rename_;
    QLineEdit* find_;
    QLineEdit* replace_;
    QCheckBox* useRegex_;
    QCheckBox* matchCase_;
    QCheckBox* replaceAll_;
    QComboBox* scope_;
    QWidget* patternErrorRow_;
    QLabel* patternErrorText_;
    QComboBox* caseChange_;
    QComboBox* numbering_;
    QWidget* numberingControls_;
    Stepper* start_;
    Stepper* step_;
    Stepper* digits_;
    QLineEdit* separator_;
    QLabel* separatorCaption_;
    QPushButton* reset_;
    Subscription ruleWatch_;
    Subscription previewWatch_;
};

}  // namespace Marrowfen
