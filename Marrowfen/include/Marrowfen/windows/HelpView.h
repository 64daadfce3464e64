#pragma once
// The How to Use pane of the main window: a fixed page of cards naming each
// shortcut and menu command in a key-cap column with a one-line
// explanation beside it, a card on privacy, and the footer that leads to
// the maker's other applications. No state, no settings.

#include "Marrowfen/windows/AboutPanel.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace Marrowfen {

// The privacy card's text; its network clause names only the requests this
// build makes.
QString helpPrivacyText(const NetworkUse& network);

class HelpView : public QWidget {
    Q_OBJECT

public:
    // `footer` makes the footer that closes the page.
    HelpView(const NetworkUse& network, const std::function<QWidget*()>& footer, QWidget* parent = nullptr);

    static constexpr int keyColumnWidth = 86;
    static constexpr int rowSpacing = 10;
};

}  // namespace Marrowfen
