#pragma once
// The About panel: the application's icon, name and version, and two
// paragraphs of credits in small, secondary text: what the application does,
// and what it sends over the network.

#include "Marrowfen/model/AppIdentity.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Marrowfen {

// What this build asks of the network, for the privacy sentences of About
// and How to Use.
struct NetworkUse {
    // The update checks have a feed to read.
    bool updateFeed = false;
    // The list of the maker's other apps has a feed to read; without one the
    // list is the copy that comes with the program, and nothing is fetched.
    bool kindredFeed = false;

    // What this build does: the update feed it was built with, and the
    // feed the list's settings point at (KindredKit::KindredSettings).
    static NetworkUse thisBuild();
};

// The credits: the feature line, a line feed, the privacy statement, a line
// feed.
QString aboutCredits(const NetworkUse& network);

class AboutPanel final : public QDialog {
    Q_OBJECT

public:
    AboutPanel(const AppIdentity& identity, const NetworkUse& network, QWidget* parent = nullptr);
};

// Shows the About panel held in `panel` (made there on first use, kept when
// closed), then brings the application forward with `activate`.
void showAboutPanel(std::unique_ptr<AboutPanel>& panel, const std::function<void()>& activate = {});

}  // namespace Marrowfen
