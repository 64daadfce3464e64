#pragma once
// A plain model of an application's menu bar: menus made of named command
// groups, which windows edit (replace a group, insert a group before or after
// one, add a menu) and which is then rendered into a QMenuBar.
//
// Shortcuts are Qt key sequences; the Command key of the original shortcuts
// is Ctrl here (Command-W is Ctrl+W).

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMenuBar;

namespace Plinthwork {

// One entry of a menu: an item that runs an action, or a separator.
struct MenuItem {
    enum class Kind { action, separator };

    Kind kind = Kind::action;
    QString title;          // plain text; "&" is shown as typed
    QKeySequence shortcut;  // empty for none
    bool enabled = true;
    std::function<void()> action;

    static MenuItem button(QString title, QKeySequence shortcut, std::function<void()> action);
    static MenuItem separatorItem();
};

// A run of items; consecutive non-empty groups are separated by a separator
// when rendered. A group inserted by an edit has no name.
struct CommandGroup {
    QString name;
    QList<MenuItem> items;
};

struct Menu {
    QString title;
    QList<CommandGroup> groups;
};

// The standard group names of the menu bar that commands are placed
// relative to.
namespace Placement {
inline const QString appInfo = QStringLiteral("appInfo");
inline const QString appSettings = QStringLiteral("appSettings");
inline const QString appTermination = QStringLiteral("appTermination");
inline const QString newItem = QStringLiteral("newItem");
inline const QString saveItem = QStringLiteral("saveItem");
inline const QString importExport = QStringLiteral("importExport");
inline const QString printItem = QStringLiteral("printItem");
inline const QString undoRedo = QStringLiteral("undoRedo");
inline const QString pasteboard = QStringLiteral("pasteboard");
inline const QString textEditing = QStringLiteral("textEditing");
inline const QString toolbar = QStringLiteral("toolbar");
inline const QString sidebar = QStringLiteral("sidebar");
inline const QString windowSize = QStringLiteral("windowSize");
inline const QString windowArrangement = QStringLiteral("windowArrangement");
inline const QString windowList = QStringLiteral("windowList");
inline const QString help = QStringLiteral("help");
}  // namespace Placement

// One change to a menu bar.
struct CommandEdit {
    enum class Kind {
        insertBefore,  // a new unnamed group before the group `target`, in its menu
        insertAfter,   // a new unnamed group after the group `target`
        replace,       // the items of group `target` become `items`
        addMenu,       // a new menu titled `target`, before the Window menu
    };

    Kind kind;
    QString target;
    QList<MenuItem> items;
};

// What a window contributes to the menu bar: edits applied in order.
using Commands = QList<CommandEdit>;

class MenuBarModel {
public:
    MenuBarModel() = default;

    // The standard menus with their named groups, all empty: the
    // application's menu (titled with its name: appInfo, appSettings,
    // appTermination), File (newItem, saveItem, importExport, printItem),
    // Edit (undoRedo, pasteboard, textEditing), View (toolbar, sidebar),
    // Window (windowSize, windowArrangement, windowList) and Help (help).
    static MenuBarModel standard(const QString& appName);

    QList<Menu>& menus() { return menus_; }
    const QList<Menu>& menus() const { return menus_; }

    // Edits; each returns false and changes nothing when its target group
    // does not exist.
    bool replace(const QString& group, QList<MenuItem> items);
    bool insertBefore(const QString& group, QList<MenuItem> items);
    bool insertAfter(const QString& group, QList<MenuItem> items);
    void addMenu(const QString& title, QList<MenuItem> items);

    // Applies every edit in order.
    MenuBarModel& apply(const Commands& commands);

    const Menu* menu(const QString& title) const;
    const CommandGroup* group(const QString& name) const;
    // The title of the menu that holds the named group, if any.
    std::optional<QString> menuOf(const QString& group) const;

    // Brings `bar` to this model: one QMenu per menu that has at least one
    // item (empty menus are left out), groups separated by separators, each
    // item a QAction that runs the item's action. Menus and items that stay
    // keep their QMenu and QAction, so an open menu stays open
    // (MenuRendering.h). Titles are plain text: "&" is escaped, so it never
    // becomes a mnemonic.
    void render(QMenuBar& bar) const;

private:
    struct Where {
        qsizetype menu;
        qsizetype group;
    };
    std::optional<Where> find(const QString& group) const;

    QList<Menu> menus_;
};

}  // namespace Plinthwork
