#pragma once
// The About panel: the application's icon, name and version, and two
// paragraphs of credits in small, secondary text: what the application does,
// and what it sends over the network.

#include "Marrowfen/model/AppIdentity.h"

#include <QDialog>
#include <QString>

#include <functional>

namespace Marrowfen {

// What this build asks of the network, for the privacy sentence.
struct NetworkUse {
    // The update checks have a feed to read.
    bool updateFeed = false;
};

// The credits: the feature line, a line feed, the privacy statement, a line
// feed.
QString aboutCredits(const NetworkUse& network);

class AboutPanel final : public QDialog {
    Q_OBJECT

public:
    AboutPanel(const AppIdentity& identity, const NetworkUse& network, QWidget* parent = nullptr);
};

// Shows the one About panel (made on first use, kept when closed), then
// brings the application forward with `activate`.
void showAboutPanel(const std::function<void()>& activate = {});

}  // namespace Marrowfen
