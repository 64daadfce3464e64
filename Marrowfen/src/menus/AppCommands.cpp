/*
 * Builds the menu bar for the application's windows from the model's present state. menuBar takes
 * a standard bar and applies the edits that body lists, in their order. Nothing here watches the
 * model: the undo title and its enabled state are those of the moment of the call, so a caller has
 * to build a bar again and set it on the windows when the undo log changes.
 */
#include "Marrowfen/menus/AppCommands.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/AppActivation.h"
#include "Marrowfen/Desktop/WindowOpener.h"
#include "Plinthwork/Plinthset.h"

#include <QKeySequence>

namespace Marrowfen {

using Plinthwork::CommandEdit;
using Plinthwork::MenuItem;
namespace Placement = Plinthwork::Placement;

namespace {

// Calling an empty std::function throws std::bad_function_call, so an action that was not given is
// replaced by one that does nothing.
std::function<void()> orNothing(std::function<void()> action) {
    return action ? action : [] {};
}

}  // namespace

AppCommands::AppCommands(AppModel& model, AppActivation& activation, WindowOpener& opener, Actions actions)
    : model_(model), activation_(activation), opener_(opener), actions_(std::move(actions)) {}

// A last entry titled "Move" gives "Undo File Change: Move"; an empty log gives the bare title,
// and body disables the item then.
QString AppCommands::undoTitle(const AppModel& model) {
    const auto last = model.undo.get().last();
    if (!last) return QStringLiteral("Undo File Change");
    return QStringLiteral("Undo File Change: ") + QString::fromStdString(last->title);
}

Plinthwork::Commands AppCommands::body() const {
    // The items capture `self`, a copy of these commands; the model and the
    // layers they name outlive every menu.
    AppCommands self = *this;
    Plinthwork::Commands commands;

    commands.append(
        CommandEdit{CommandEdit::Kind::replace,
                    Placement::appInfo,
                    {MenuItem::button(QStringLiteral("About Halvane"), {}, orNothing(actions_.showAbout)),
                     MenuItem::button(QStringLiteral("Check for Updates…"), {}, orNothing(actions_.checkForUpdates)),
                     MenuItem::button(QStringLiteral("More Mac Apps…"), {}, orNothing(actions_.showKindredWindow))}});
    commands.append(CommandEdit{CommandEdit::Kind::replace, Placement::newItem, {}});
    commands.append(CommandEdit{CommandEdit::Kind::replace, Placement::saveItem, {}});

    MenuItem undo = MenuItem::button(undoTitle(model_), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z),
                                     [model = &model_] { model->undoLast(); });
    undo.enabled = model_.undo.get().last().has_value();
    commands.append(CommandEdit{CommandEdit::Kind::insertAfter, Placement::newItem, {undo}});

    QList<MenuItem> go;
    // The shortcuts follow the order of allPanes: Key_0 + 1 is Key_1, so the first pane gets
    // Ctrl+1. Reordering the panes moves their shortcuts, and a tenth pane would leave the digits,
    // as Key_0 + 10 is the colon key.
    int position = 1;
    for (Pane pane : allPanes) {
        go.append(MenuItem::button(paneTitle(pane), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + position)),
                                   [self, pane]() mutable { self.showPane(pane); }));
        ++position;
    }
    go.append(MenuItem::separatorItem());
    go.append(MenuItem::button(QStringLiteral("Batch Rename"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                               [self]() mutable { self.openBatchRename(); }));
    // The separator comes only with extra items, so the menu does not end in a bare line.
    if (!goExtras_.isEmpty()) {
        go.append(MenuItem::separatorItem());
        go.append(goExtras_);
    }
    commands.append(CommandEdit{CommandEdit::Kind::addMenu, QStringLiteral("Go"), go});

    // Without a tray nothing else would end the application.
    commands.append(CommandEdit{CommandEdit::Kind::replace,
                                Placement::appTermination,
                                {MenuItem::button(QStringLiteral("Quit Halvane"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                                                  orNothing(actions_.quit))}});

    const Plinthwork::Plinthset standard(
        Plinthwork::CloseWindowAction::performClose,
        Plinthwork::MenuHelp::action(QStringLiteral("Halvane"), QKeySequence(Qt::CTRL | Qt::Key_Question),
                                     [self]() mutable { self.showHelpPane(); }));
    commands.append(standard.body());
    return commands;
}

Plinthwork::MenuBarModel AppCommands::menuBar() const {
    auto bar = Plinthwork::MenuBarModel::standard(QStringLiteral("Halvane"));
    bar.apply(body());
    return bar;
}

// The pane is set before the window is asked for, so a main view made by that call already finds
// the wanted pane in the model.
void AppCommands::showPane(Pane pane) {
    model_.pane.set(pane);  // an equal pane is stored silently
    openAppWindow("main", activation_, opener_);
}

void AppCommands::openBatchRename() {
    openAppWindow("rename", activation_, opener_);
}

}  // namespace Marrowfen
