/*
 * Turns an Alert into a modal QMessageBox, blocks until it is closed, and reports the clicked
 * button as its index in the alert's button list.
 */
#include "Marrowfen/Desktop/AlertPresenter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace Marrowfen {

int SystemAlertPresenter::run(const Alert& alert) {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(alert.message));
    // Has to precede the loop below: the message box creates the informative label only when this
    // text is set.
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    // Plain text for the informative text too: the box shows it in a label of its own.
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    switch (alert.style) {
    case Alert::Style::informational:
        box.setIcon(QMessageBox::Information);
        break;
    case Alert::Style::warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Alert::Style::critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // An empty list becomes a single "OK", which also keeps buttons.front() valid below.
    const std::vector<std::string> titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    // Filled in title order, so a position here equals the position in alert.buttons; the box owns
    // the buttons.
    std::vector<QPushButton*> buttons;
    for (const auto& title : titles) {
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    }
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace Marrowfen
