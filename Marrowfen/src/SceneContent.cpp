// The contents of the scenes. The main window's view is a stand-in until
// it is swapped in here.

#include "Marrowfen/SceneContent.h"

#include "Marrowfen/Actions.h"
#include "Marrowfen/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/KindredView.h"
#include "Marrowfen/MenuContent.h"
#include "Marrowfen/RenameView.h"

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

// The menu's commands: the application's actions (made when first used),
// the list window and what the shell hands over.
MenuCommands menuCommands(AppModel& model, const TrayMenuActions& actions) {
    return MenuCommands{
        [] { Actions::shared().renameFinderSelection(); },
        [] { Actions::shared().sizeOfFinderSelection(); },
        [](const std::vector<Platform::FileURL>& urls, MarrowfenKit::PathStyle style) {
            Actions::shared().copyPaths(urls, style);
        },
        actions.checkForUpdates,
        [&model] { showKindredWindow(model); },
        actions.quit,
    };
}

}  // namespace

QWidget* makeMainView(AppModel&) {
    return placeholder(QStringLiteral("mainView"), QStringLiteral("Halvane"));
}

QWidget* makeRenameView(AppModel& model) {
    auto* view = new RenameView(model, model.rename);
    view->setObjectName(QStringLiteral("renameView"));
    return view;
}

void fillTrayMenu(QMenu& menu, AppModel& model, const TrayMenuActions& actions) {
    bindMenu(menu, model, menuCommands(model, actions));
}

QList<Plinthwork::MenuItem> finderSelectionMenuItems(AppModel& model) {
    return MenuContent(model, menuCommands(model, TrayMenuActions{})).finderSelectionItems();
}

void showKindredWindow(AppModel& model) {
    showKindredWindow(model.layers().activation, model.layers().workspace);
}

void performCommand(const MarrowfenKit::FinderCommand&) {}

}  // namespace Marrowfen
