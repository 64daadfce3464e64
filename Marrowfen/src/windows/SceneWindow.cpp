#include "Marrowfen/windows/SceneWindow.h"

#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/windows/WindowPlacement.h"

#include <QGridLayout>
#include <QMenuBar>

namespace Marrowfen {

SceneLayout SceneLayout::main() {
    // The main window's title is the display name, as plain text.
    return {"main", QStringLiteral("Halvane"), QSize(780, 560), QSize(920, 660)};
}

SceneLayout SceneLayout::rename() {
    return {"rename", QStringLiteral("Batch Rename"), QSize(820, 520), QSize(980, 640)};
}

SceneWindow::SceneWindow(SceneLayout scene, QWidget* content) : scene_(std::move(scene)), content_(content) {
    setObjectName(QString::fromStdString(scene_.id));
    setWindowTitle(scene_.title);
    // Closing keeps the window for the next opening; the application lives on.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* holder = new QWidget(this);
    auto* layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    content_->setParent(holder);
    // The content keeps its minimum size (larger where its own parts need
    // more, so that nothing in it is cut off) and grows with the window; a
    // content with a maximum size of its own stays centred.
    content_->setMinimumSize(scene_.minimumSize.expandedTo(content_->minimumSizeHint()));
    layout->addWidget(content_, 0, 0, Qt::AlignCenter);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    if (content_->maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        layout->setAlignment(content_, Qt::Alignment());
    }
    setCentralWidget(holder);
}

void SceneWindow::setMenus(const Plinthwork::MenuBarModel& menus) {
    menus.render(*menuBar());
}

void SceneWindow::present() {
    if (!presented_) {
        presented_ = true;
        // The default size is the content's; the menu bar comes on top. The
        // window opens inside the screen it opens on, smaller where the
        // screen is.
        const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
        const QSize wanted =
            QSize(scene_.defaultSize.width(), scene_.defaultSize.height() + menuHeight).expandedTo(minimumSizeHint());
        resize(wanted);
        placeInsideScreen(*this, wanted, QtScreens());
    }
    show();
    raise();
    activateWindow();
}

}  // namespace Marrowfen
