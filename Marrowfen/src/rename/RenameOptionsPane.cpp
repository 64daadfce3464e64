/*
 * Lets the user edit the rename rule through cards for find and replace, case and numbers. Data
 * runs in a circle: a user action copies the rule, changes one field and sets the rule in
 * RenameModel, whose observer calls showRule() to write the whole rule back to the controls. The
 * circle ends there because the connected signals come from user actions and not from values set
 * by code. An error in the pattern arrives separately, with the preview, through
 * showPatternError().
 */
#include "Marrowfen/rename/RenameOptionsPane.h"

#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/model/RenameModel.h"
#include "Marrowfen/model/RenameTexts.h"
#include "Marrowfen/widgets/Stepper.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"
#include "MarrowfenKit/CaseNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace Marrowfen {

using MarrowfenKit::RenameRule;

namespace {

// Steppers' ranges.
constexpr std::int64_t startMinimum = 0, startMaximum = 99999;
constexpr std::int64_t stepMinimum = 1, stepMaximum = 1000;
// Five digits already hold the largest start, 99999.
constexpr std::int64_t digitsMinimum = 1, digitsMaximum = 6;

// Passes the length along, since a string_view need not end in a zero.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QLineEdit* textField(const QString& placeholder, const QString& accessibleName) {
    auto* field = new QLineEdit;
    // The placeholder is the field's visible title and can change, as the replace field's does
    // with regular expressions. The accessible name stays the same and is still there once text
    // hides the placeholder.
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessibleName);
    field->setFont(Style::monospaced(Style::TextStyle::body));
    field->setClearButtonEnabled(false);
    return field;
}

// A picker with one item per case of the option, its title shown.
template <class Option>
QComboBox* picker(const QString& accessibleName) {
    auto* combo = new QComboBox;
    // An item's index is the place of its case in allCases(). position() and optionAt() depend on
    // that, so sorting the items or putting an extra one in would make the picker set the wrong
    // option.
    for (Option option : MarrowfenKit::allCases<Option>()) combo->addItem(text(MarrowfenKit::title(option)));
    combo->setAccessibleName(accessibleName);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

template <class Option>
int position(Option option) {
    // The index of the picker item for this option. A value that is not among the cases falls back
    // to the first item.
    const auto cases = MarrowfenKit::allCases<Option>();
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i] == option) return static_cast<int>(i);
    }
    return 0;
}

template <class Option>
Option optionAt(int index) {
    // The reverse of position(). The index is clamped, so with three cases -1, Qt's index for no
    // item, gives the first case and 7 gives the last. The option needs at least one case, or
    // there would be nothing to return.
    const auto cases = MarrowfenKit::allCases<Option>();
    return cases[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(cases.size()) - 1))];
}

// A labelled row: the label, then the control.
QWidget* labelled(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* name = Style::label(label, Style::TextStyle::body);
    // Ties the label to its control, so that assistive technology can name the control by it.
    name->setBuddy(control);
    layout->addWidget(name);
    layout->addWidget(control);
    layout->addStretch(1);
    return row;
}

QCheckBox* toggle(const QString& title) {
    auto* box = new QCheckBox(title);
    return box;
}

void setTextIfDifferent(QLineEdit& field, const QString& value) {
    // While the user types, each keystroke comes back here through the model with the text the
    // field already has. Setting it again would send the cursor to the end and drop the field's
    // undo history, so typing in the middle of a word would go astray.
    if (field.text() == value) return;
    const QSignalBlocker blocker(field);
    field.setText(value);
}

void setTextIfDifferent(QLabel& label, const QString& value) {
    if (label.text() != value) label.setText(value);
}

}  // namespace

RenameOptionsPane::RenameOptionsPane(RenameModel& rename, QWidget* parent) : QScrollArea(parent), rename_(rename) {
    setObjectName(QStringLiteral("renameOptions"));
    // The column is fitted to the width of the viewport, so with the horizontal bar off only the
    // height is scrolled.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("renameOptionsColumn"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    const QColor accent = Style::colour(Style::Colour::accent);

    // Find and replace.
    auto* findCard = new Card(QStringLiteral("Find and replace"), QStringLiteral("magnifyingglass"), accent);
    find_ = textField(QStringLiteral("Find"), QStringLiteral("Find"));
    replace_ = textField(text(RenameTexts::replaceFieldTitle(false)), QStringLiteral("Replace with"));
    useRegex_ = toggle(QStringLiteral("Regular expression"));
    matchCase_ = toggle(QStringLiteral("Match case"));
    replaceAll_ = toggle(QStringLiteral("Replace every match (off: only the first)"));
    scope_ = picker<RenameRule::Scope>(QStringLiteral("Apply to"));
    // The symbol and the text share one row, so showPatternError() can show or hide them together.
    patternErrorRow_ = new QWidget;
    {
        auto* row = new QHBoxLayout(patternErrorRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const QFont caption = Style::font(Style::TextStyle::caption);
        // As tall as a line of the caption, and aligned to the top so that it stays beside the
        // first line when the error wraps.
        row->addWidget(new SymbolImage(QStringLiteral("exclamationmark.triangle.fill"),
                                       Style::colour(Style::Colour::orange), QFontMetrics(caption).height()),
                       0, Qt::AlignTop);
        patternErrorText_ = Style::label(QString(), Style::TextStyle::caption, Style::Colour::orange);
        patternErrorText_->setWordWrap(true);
        patternErrorText_->setObjectName(QStringLiteral("patternError"));
        row->addWidget(patternErrorText_, 1);
    }
    findCard->addContent(find_);
    findCard->addContent(replace_);
    findCard->addContent(useRegex_);
    findCard->addContent(matchCase_);
    findCard->addContent(replaceAll_);
    findCard->addContent(labelled(QStringLiteral("Apply to"), scope_));
    findCard->addContent(patternErrorRow_);
    stack->addWidget(findCard);

    // Case.
    auto* caseCard = new Card(QStringLiteral("Case"), QStringLiteral("textformat"), accent);
    caseChange_ = picker<RenameRule::CaseChange>(QStringLiteral("Change case"));
    {
        // The picker's label is not shown; the accessible name carries it.
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(caseChange_);
        layout->addStretch(1);
        caseCard->addContent(row);
    }
    stack->addWidget(caseCard);

    // Numbers.
    auto* numbersCard = new Card(QStringLiteral("Numbers"), QStringLiteral("number"), accent);
    numbering_ = picker<RenameRule::Numbering>(QStringLiteral("Add a number"));
    numbersCard->addContent(labelled(QStringLiteral("Add a number"), numbering_));
    // Holds the steppers and the separator together, so showRule() hides them with one call while
    // numbering is off.
    numberingControls_ = new QWidget;
    numberingControls_->setObjectName(QStringLiteral("numberingControls"));
    {
        auto* controls = new QVBoxLayout(numberingControls_);
        controls->setContentsMargins(0, 0, 0, 0);
        controls->setSpacing(Card::spacing);
        start_ = new Stepper(startMinimum, startMaximum);
        step_ = new Stepper(stepMinimum, stepMaximum);
        digits_ = new Stepper(digitsMinimum, digitsMaximum);
        start_->setObjectName(QStringLiteral("startStepper"));
        step_->setObjectName(QStringLiteral("stepStepper"));
        digits_->setObjectName(QStringLiteral("digitsStepper"));
        controls->addWidget(start_);
        controls->addWidget(step_);
        controls->addWidget(digits_);

        auto* separatorRow = new QWidget;
        auto* row = new QHBoxLayout(separatorRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(Style::label(QStringLiteral("Separator"), Style::TextStyle::body), 0, Qt::AlignVCenter);
        separator_ = textField(QStringLiteral("none"), QStringLiteral("Separator between name and number"));
        separator_->setFixedWidth(90);
        row->addWidget(separator_, 0, Qt::AlignVCenter);
        separatorCaption_ = Style::label(QString(), Style::TextStyle::caption, Style::Colour::secondary);
        separatorCaption_->setObjectName(QStringLiteral("separatorCaption"));
        row->addWidget(separatorCaption_, 0, Qt::AlignVCenter);
        row->addStretch(1);
        controls->addWidget(separatorRow);
    }
    numbersCard->addContent(numberingControls_);
    stack->addWidget(numbersCard);

    reset_ = new QPushButton(QStringLiteral("Reset Settings"));
    reset_->setAutoDefault(false);
    stack->addWidget(reset_, 0, Qt::AlignLeft);
    // Takes up the spare height, so the cards stay together at the top.
    stack->addStretch(1);
    // Comes after the column has its layout, as QScrollArea requires, and hands the column over to
    // the scroll area.
    setWidget(column);

    // Control → model: each user action edits one field of the rule.
    auto edit = [this](auto change) {
        // Works on a copy and sets the rule as a whole, so observers see a complete rule with the
        // one field changed. Typing in the find field changes r.find and leaves the other settings
        // as they were. The lambda holds only this, so each connection below can keep its own copy
        // of it.
        RenameRule rule = rename_.rule.get();
        change(rule);
        rename_.rule.set(std::move(rule));
    };
    // textEdited comes from the user's editing and not from setText(), so showRule() can write to
    // the field without starting another edit. The inner lambda runs before edit() returns, so it
    // may hold value by reference.
    connect(find_, &QLineEdit::textEdited, this,
            [edit](const QString& value) { edit([&](RenameRule& r) { r.find = value.toStdString(); }); });
    connect(replace_, &QLineEdit::textEdited, this,
            [edit](const QString& value) { edit([&](RenameRule& r) { r.replace = value.toStdString(); }); });
    connect(separator_, &QLineEdit::textEdited, this,
            [edit](const QString& value) { edit([&](RenameRule& r) { r.separator = value.toStdString(); }); });
    // clicked is used rather than toggled, because setChecked() in showRule() would emit toggled
    // as well.
    connect(useRegex_, &QCheckBox::clicked, this, [edit](bool on) { edit([&](RenameRule& r) { r.useRegex = on; }); });
    connect(matchCase_, &QCheckBox::clicked, this, [edit](bool on) { edit([&](RenameRule& r) { r.matchCase = on; }); });
    connect(replaceAll_, &QCheckBox::clicked, this,
            [edit](bool on) { edit([&](RenameRule& r) { r.replaceAll = on; }); });
    // activated reports only a choice made by the user; currentIndexChanged would also answer
    // setCurrentIndex(). The index is turned back into an option by the order of the cases.
    connect(scope_, &QComboBox::activated, this,
            [edit](int index) { edit([&](RenameRule& r) { r.scope = optionAt<RenameRule::Scope>(index); }); });
    connect(caseChange_, &QComboBox::activated, this, [edit](int index) {
        edit([&](RenameRule& r) { r.caseChange = optionAt<RenameRule::CaseChange>(index); });
    });
    connect(numbering_, &QComboBox::activated, this,
            [edit](int index) { edit([&](RenameRule& r) { r.numbering = optionAt<RenameRule::Numbering>(index); }); });
    // The requested value goes into the rule, and showRule() then passes the rule's value to the
    // stepper's display().
    connect(start_, &Stepper::valueRequested, this,
            [edit](qint64 value) { edit([&](RenameRule& r) { r.start = value; }); });
    connect(step_, &Stepper::valueRequested, this,
            [edit](qint64 value) { edit([&](RenameRule& r) { r.step = value; }); });
    connect(digits_, &Stepper::valueRequested, this,
            [edit](qint64 value) { edit([&](RenameRule& r) { r.digits = value; }); });
    // A default-constructed rule holds the starting settings, and the observer brings all the
    // controls into line with it.
    connect(reset_, &QPushButton::clicked, this, [this] { rename_.rule.set(RenameRule()); });

    // Model → controls.
    ruleWatch_ = rename_.rule.observe([this](const RenameRule&) { showRule(); });
    previewWatch_ = rename_.preview.observe([this](const auto&) { showPatternError(); });
    // Fills the controls from the rule and the preview as they are now, before any change is
    // reported.
    showRule();
    showPatternError();
}

// Writes the whole rule to the controls, whichever field changed. Running it again with the same
// rule leaves the texts, the cursor and the layout alone.
void RenameOptionsPane::showRule() {
    const RenameRule& rule = rename_.rule.get();
    setTextIfDifferent(*find_, text(rule.find));
    setTextIfDifferent(*replace_, text(rule.replace));
    setTextIfDifferent(*separator_, text(rule.separator));
    const QString replaceTitle = text(RenameTexts::replaceFieldTitle(rule.useRegex));
    if (replace_->placeholderText() != replaceTitle) replace_->setPlaceholderText(replaceTitle);

    for (auto [box, on] : {std::pair{useRegex_, rule.useRegex}, std::pair{matchCase_, rule.matchCase},
                           std::pair{replaceAll_, rule.replaceAll}}) {
        // Keeps the box quiet while code sets it, so that only the user's own clicks are reported.
        // The blocker ends with each turn of the loop.
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
    for (auto [combo, index] :
         {std::pair{scope_, position(rule.scope)}, std::pair{caseChange_, position(rule.caseChange)},
          std::pair{numbering_, position(rule.numbering)}}) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    }

    const bool numbered = rule.numbering != RenameRule::Numbering::off;
    // True when what is shown differs from what is wanted: hidden while numbering is on, or shown
    // while it is off. When they agree, the forced layout below is skipped, so an ordinary
    // keystroke does not pay for it.
    if (numberingControls_->isHidden() == numbered) {
        numberingControls_->setVisible(numbered);
        // Lay the card and the column out again now, so the card shrinks or
        // grows at once rather than after a round of posted layout requests.
        numberingControls_->parentWidget()->layout()->activate();
        // The column goes second, since it places the card by the size the card's own layout has
        // just worked out.
        widget()->layout()->activate();
    }
    start_->display(rule.start, text(RenameTexts::startLabel(rule.start)));
    step_->display(rule.step, text(RenameTexts::stepLabel(rule.step)));
    // This label depends on the start as well as the digits, so it has to be renewed when either
    // changes.
    digits_->display(rule.digits, text(RenameTexts::digitsLabel(rule.start, rule.digits)));
    setTextIfDifferent(*separatorCaption_, text(RenameTexts::separatorCaption(rule.separator)));
}

void RenameOptionsPane::showPatternError() {
    const auto& error = rename_.preview.get().patternError;
    // Without an error the row is hidden and the label keeps its old text unseen; a new error
    // replaces the text before the row is shown.
    if (error) setTextIfDifferent(*patternErrorText_, text(*error));
    patternErrorRow_->setVisible(error.has_value());
}

}  // namespace Marrowfen
