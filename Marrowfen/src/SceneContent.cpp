// Stand-ins for the views that are built elsewhere: each factory below is
// replaced by a one-line call of the real view when it is there.

#include "Marrowfen/SceneContent.h"

#include "Marrowfen/Actions.h"
#include "Marrowfen/AppModel.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace Marrowfen {

namespace {

QWidget* placeholder(const QString& objectName, const QString& text) {
    auto* view = new QWidget();
    view->setObjectName(objectName);
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(text, view);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return view;
}

}  // namespace

QWidget* makeMainView(AppModel&) {
    return placeholder(QStringLiteral("mainView"), QStringLiteral("Halvane"));
}

QWidget* makeRenameView(AppModel&) {
    return placeholder(QStringLiteral("renameView"), QStringLiteral("Batch Rename"));
}

void fillTrayMenu(QMenu& menu, AppModel&, const TrayMenuActions& actions) {
    menu.addAction(QStringLiteral("Open Halvane"), [open = actions.openMain] {
        if (open) open();
    });
    menu.addAction(QStringLiteral("Check for Updates…"), [check = actions.checkForUpdates] {
        if (check) check();
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Quit Halvane"), [quit = actions.quit] {
        if (quit) quit();
    });
}

void showKindredWindow(AppModel&) {}

void performCommand(const MarrowfenKit::FinderCommand& command) {
    Actions::shared().perform(command);
}

}  // namespace Marrowfen
