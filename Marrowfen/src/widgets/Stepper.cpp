/*
 * Shows a label with an up and a down button for a whole number within a range. A click changes
 * nothing here: it emits valueRequested, and the number and label move only when display is called
 * with the new value.
 */
#include "Marrowfen/widgets/Stepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Marrowfen {

Stepper::Stepper(std::int64_t minimum, std::int64_t maximum, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(maximum),
      label_(new QLabel(this)),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
    label_->setTextFormat(Qt::PlainText);
    for (auto [button, arrow, name] :
         {std::tuple{up_, Qt::UpArrow, "Increment"}, std::tuple{down_, Qt::DownArrow, "Decrement"}}) {
        button->setArrowType(arrow);
        // Holding a button down repeats the click, until display brings the value to the limit and
        // updateButtons disables the button.
        button->setAutoRepeat(true);
        button->setFixedSize(18, 11);
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(QString::fromLatin1(name));
    }
    connect(up_, &QToolButton::clicked, this, &Stepper::stepUp);
    connect(down_, &QToolButton::clicked, this, &Stepper::stepDown);

    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(label_);
    row->addLayout(arrows);
    row->addStretch(1);
    updateButtons();
}

void Stepper::display(std::int64_t value, const QString& label) {
    value_ = value;
    if (label_->text() != label) {
        label_->setText(label);
        setAccessibleName(label);
    }
    updateButtons();
}

QString Stepper::label() const {
    return label_->text();
}

void Stepper::stepUp() {
    if (value_ >= maximum_) return;
    // A value below the range goes to its lower limit first: with a range of 5 to 10, a value of 2
    // asks for 5, not 3. The check above also keeps value_ + 1 from overflowing, since value_ is
    // below maximum_ here.
    emit valueRequested(value_ < minimum_ ? minimum_ : value_ + 1);
}

void Stepper::stepDown() {
    if (value_ <= minimum_) return;
    // From 14, with the same range, this asks for 10, not 13.
    emit valueRequested(value_ > maximum_ ? maximum_ : value_ - 1);
}

void Stepper::updateButtons() {
    up_->setEnabled(value_ < maximum_);
    down_->setEnabled(value_ > minimum_);
}

}  // namespace Marrowfen
