// Stand-ins for the views that are built elsewhere: each factory below is
// replaced by a one-line call of the real view when it is there.

#include "Marrowfen/SceneContent.h"

#include "Marrowfen/Actions.h"
#include "Marrowfen/AppModel.h"
#include "Marrowfen/Desktop/FolderPicker.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/TerminalLauncher.h"
#include "Marrowfen/KeyTap.h"
#include "Marrowfen/MainView.h"
#include "Marrowfen/RenameView.h"
#include "Platform/UserFolders.h"
#include "Plinthwork/Plinthset.h"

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

QWidget* makeMainView(AppModel& model) {
    static SystemFolderPicker folderPicker;
    return new MainView(model, MainViewServices{
                                   model.layers().windowOpener.action(),
                                   folderPicker,
                                   [](MarrowfenKit::TerminalApp app) {
                                       static PathTerminalLauncher terminals;
                                       return terminals.isInstalled(app);
                                   },
                                   Platform::UserFolders::home(),
                                   NetworkUse{},
                                   [&model] { return model.keyTap() != nullptr && model.keyTap()->start(); },
                                   [] { Plinthwork::CloseWindowAction::performClose.run(); },
                                   [&model] { return makeKindredFooter(model); },
                               });
}

QWidget* makeKindredFooter(AppModel&) {
    // TEMPORARY: the footer that leads to the maker's other applications
    // takes this place when it lands.
    auto* footer = placeholder(QStringLiteral("kindredFooter"), QString());
    footer->setFixedHeight(1);
    return footer;
}

QWidget* makeRenameView(AppModel& model) {
    auto* view = new RenameView(model, model.rename);
    view->setObjectName(QStringLiteral("renameView"));
    return view;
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
