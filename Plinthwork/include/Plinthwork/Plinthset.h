#pragma once
// Standard menu commands for an application's menus: a Close Window item
// (Ctrl+W) placed before the File menu's save group, and a Help menu whose
// first item is the application's name followed by " Help".

#include "Plinthwork/MenuBarModel.h"

#include <QKeySequence>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace Plinthwork {

class CloseGuard;
class Plinthset;

// What the Close Window item runs.
class CloseWindowAction {
public:
    explicit CloseWindowAction(std::function<void()> run);

    // Asks the active window to close as if its close button were clicked,
    // so the window (or a guard filtering its close event) may refuse. Does
    // nothing when there is no application object or no active window.
    static const CloseWindowAction performClose;
    // guard.closeKeyWindow(): the guarded main window closes only when the
    // guard's shouldClose agrees; any other active window is asked to close.
    // The guard must outlive the action.
    static CloseWindowAction guardedBy(CloseGuard& guard);

    // Runs the action now.
    void run() const {
        if (run_) run_();
    }

private:
    friend class Plinthset;
    std::function<void()> run_;
};

// The Help item: the name in its title, its shortcut and what it does.
class MenuHelp {
public:
    static MenuHelp action(QString appName, std::optional<QKeySequence> shortcut, std::function<void()> action);
    // A Help item without a shortcut that opens `url` with the desktop's
    // handler; whether that succeeded is not reported.
    static MenuHelp page(const QUrl& url, QString appName);

    const QString& appName() const { return appName_; }

private:
    friend class Plinthset;
    MenuHelp(QString appName, std::optional<QKeySequence> shortcut, std::function<void()> action);

    QString appName_;
    std::optional<QKeySequence> shortcut_;
    std::function<void()> action_;
};

// The two standard command groups, as edits of a menu bar.
class Plinthset {
public:
    Plinthset(CloseWindowAction close, std::optional<MenuHelp> help);
    // Calls `helpItems` once, now, and keeps its items; they follow the Help
    // item in the Help menu.
    Plinthset(CloseWindowAction close, std::optional<MenuHelp> help, const std::function<QList<MenuItem>()>& helpItems);

    const CloseWindowAction& close() const { return close_; }
    const std::optional<MenuHelp>& help() const { return help_; }
    const QList<MenuItem>& helpItems() const { return helpItems_; }

    // 1. Before the save group: "Close Window" (in the library's language),
    //    Ctrl+W, running the close action.
    // 2. Only when there is a Help item: the help group replaced by the Help
    //    item (helpTitle for its name, its shortcut if any, its action),
    //    then the extra help items. Without one the Help menu is left as is.
    // The titles are looked up each time the body is made.
    Commands body() const;

private:
    CloseWindowAction close_;
    std::optional<MenuHelp> help_;
    QList<MenuItem> helpItems_;
};

// Attaches the commands to a window's menu bar model and returns it.
MenuBarModel& plinthset(MenuBarModel& menuBar, CloseWindowAction close, std::optional<MenuHelp> help);
MenuBarModel& plinthset(MenuBarModel& menuBar, CloseWindowAction close, MenuHelp help,
                        const std::function<QList<MenuItem>()>& helpItems);

}  // namespace Plinthwork
