#pragma once
// A labelled stepper: a text and a pair of small up and down buttons that
// change an integer one step at a time within a range. Unlike a spin box it
// shows the value it is given as it is, also outside the range (a value
// read from the settings file), and changes it only when a button is
// pressed: up from below the range goes to its lowest value, down from above
// to its highest.

#include <QWidget>

#include <cstdint>

class QLabel;
class QToolButton;

namespace Marrowfen {

class Stepper final : public QWidget {
    Q_OBJECT

public:
    Stepper(std::int64_t minimum, std::int64_t maximum, QWidget* parent = nullptr);

    // Shows `value` with `label`; emits nothing.
    void display(std::int64_t value, const QString& label);
    std::int64_t value() const { return value_; }
    QString label() const;

    // The buttons' actions, as a press runs them.
    void stepUp();
    void stepDown();
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    // A press asks for this value; the owner stores it and shows it back.
    void valueRequested(qint64 value);

private:
    void updateButtons();

    std::int64_t minimum_;
    std::int64_t maximum_;
    std::int64_t value_ = 0;
    QLabel* label_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace Marrowfen
