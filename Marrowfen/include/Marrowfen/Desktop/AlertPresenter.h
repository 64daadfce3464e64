#pragma once
// Modal alerts: a message, an informative text and buttons.

#include <string>
#include <vector>

namespace Marrowfen {

struct Alert {
    enum class Style { informational, warning, critical };

    std::string message;          // the bold first line
    std::string informativeText;  // the text under it (may be empty)
    // Button titles in order; the first is the default (Return). No
    // buttons: one "OK".
    std::vector<std::string> buttons;
    Style style = Style::warning;

    friend bool operator==(const Alert&, const Alert&) = default;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert and waits for the user; returns the chosen button's
    // index in `buttons` (0 with no buttons given; 0 also when the alert is
    // dismissed without a choice).
    virtual int run(const Alert& alert) = 0;
};

// QMessageBox, application-modal, texts as plain text, buttons added in
// order with the first as default.
class SystemAlertPresenter final : public AlertPresenter {
public:
    int run(const Alert& alert) override;
};

}  // namespace Marrowfen
