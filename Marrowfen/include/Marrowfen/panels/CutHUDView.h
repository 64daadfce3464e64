#pragma once
// The view of the cut display: scissors, the summary of the cut ("Cut:
// “Report.pdf”" or "Cut: 3 items") over a hint of the keys, and a cancel
// button, on a rounded panel outlined in orange. It reads the display's
// state and writes nothing into it.

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Marrowfen/panels/CutHUDState.h"
#endif

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace Marrowfen {

class CutHUDView : public QWidget {
    Q_OBJECT

public:
    CutHUDView(CutHUDState& state, std::function<void()> cancelCut, QWidget* parent = nullptr);

    QLabel* summary() const { return summary_; }
    QToolButton* cancelButton() const { return cancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCut(const std::optional<MarrowfenKit::PendingCut>& cut);

    QLabel* summary_;
    QToolButton* cancel_;
    Subscription subscription_;
};

}  // namespace Marrowfen
