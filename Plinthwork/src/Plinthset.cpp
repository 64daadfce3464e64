/*
 * Turns a close-window action and an optional help entry into menu edits and applies them to a
 * menu bar model. The two plinthset functions build a temporary Plinthset and pass the result of
 * its body() to MenuBarModel::apply. The item closures hold copies of what they run, so they work
 * on after that temporary is gone. The main thread is checked when body() builds the edits and
 * again when an item runs.
 */
#include "Plinthwork/Plinthset.h"

#include "MainThread.h"
#include "Plinthwork/CloseGuard.h"
#include "Plinthwork/Language.h"

#include <QApplication>
#include <QDesktopServices>
#include <QWidget>

namespace Plinthwork {

using Detail::requireMainThread;

CloseWindowAction::CloseWindowAction(std::function<void()> run) : run_(std::move(run)) {}

const CloseWindowAction CloseWindowAction::performClose([] {
    requireMainThread("CloseWindowAction::performClose");
    // A null instance and a QCoreApplication without widgets both fail this cast, so QApplication
    // is not asked for an active window it can't have.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    if (QWidget* window = QApplication::activeWindow()) window->close();
});

CloseWindowAction CloseWindowAction::guardedBy(CloseGuard& guard) {
    // The guard is held by reference and must outlive every copy of the returned action, including
    // the copies inside menu items.
    return CloseWindowAction([&guard] {
        requireMainThread("CloseWindowAction::guarded");
        guard.closeKeyWindow();
    });
}

MenuHelp::MenuHelp(QString appName, std::optional<QKeySequence> shortcut, std::function<void()> action)
    : appName_(std::move(appName)), shortcut_(std::move(shortcut)), action_(std::move(action)) {}

MenuHelp MenuHelp::action(QString appName, std::optional<QKeySequence> shortcut, std::function<void()> action) {
    return MenuHelp(std::move(appName), std::move(shortcut), std::move(action));
}

MenuHelp MenuHelp::page(const QUrl& url, QString appName) {
    return MenuHelp(std::move(appName), std::nullopt, [url] {
        requireMainThread("MenuHelp::page");
        QDesktopServices::openUrl(url);
    });
}

Plinthset::Plinthset(CloseWindowAction close, std::optional<MenuHelp> help)
    : close_(std::move(close)), help_(std::move(help)) {}

// Calls helpItems once, here, and keeps the list for each later body(). An empty function gives an
// empty list.
Plinthset::Plinthset(CloseWindowAction close, std::optional<MenuHelp> help,
                     const std::function<QList<MenuItem>()>& helpItems)
    : close_(std::move(close)), help_(std::move(help)), helpItems_(helpItems ? helpItems() : QList<MenuItem>{}) {}

Commands Plinthset::body() const {
    requireMainThread("Plinthset::body");
    Commands commands;
    const Plinthset self = *this;
    commands.append(CommandEdit{CommandEdit::Kind::insertBefore,
                                Placement::saveItem,
                                {MenuItem::button(closeWindowTitle(), QKeySequence(Qt::CTRL | Qt::Key_W), [self] {
                                    requireMainThread("Close Window");
                                    if (self.close_.run_) self.close_.run_();
                                })}});
    if (help_) {
        const MenuHelp help = *help_;
        // With no shortcut given, the item gets an empty key sequence.
        QList<MenuItem> items{
            MenuItem::button(helpTitle(help.appName_), help.shortcut_.value_or(QKeySequence()), [help] {
                requireMainThread("Help");
                if (help.action_) help.action_();
            })};
        // The extra items join the help item's group, so without help_ they are not shown at all.
        items.append(helpItems_);
        commands.append(CommandEdit{CommandEdit::Kind::replace, Placement::help, std::move(items)});
    }
    return commands;
}

MenuBarModel& plinthset(MenuBarModel& menuBar, CloseWindowAction close, std::optional<MenuHelp> help) {
    return menuBar.apply(Plinthset(std::move(close), std::move(help)).body());
}

MenuBarModel& plinthset(MenuBarModel& menuBar, CloseWindowAction close, MenuHelp help,
                        const std::function<QList<MenuItem>()>& helpItems) {
    return menuBar.apply(Plinthset(std::move(close), std::move(help), helpItems).body());
}

}  // namespace Plinthwork
