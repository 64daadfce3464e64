#include "Plinthwork/MenuRendering.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <vector>

namespace Plinthwork {

namespace {

QString plainMenuText(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}

// What identifies an entry when a menu is rendered again.
struct EntryKey {
    bool separator = false;
    QString text;  // as shown, "&" doubled

    friend bool operator==(const EntryKey&, const EntryKey&) = default;
};

EntryKey keyOf(const QAction& action) {
    return action.isSeparator() ? EntryKey{true, {}} : EntryKey{false, action.text()};
}

EntryKey keyOf(const MenuItem& item) {
    return item.kind == MenuItem::Kind::separator ? EntryKey{true, {}} : EntryKey{false, plainMenuText(item.title)};
}

// For each wanted entry, the index of the present entry it keeps, or -1 for
// a new one. The longest run of equal entries, in order, is kept; between two
// kept entries, the remaining ones are paired in order with one of the same
// kind (a separator with a separator, an item with an item whose title
// changed), so that a changed line keeps its place.
std::vector<qsizetype> matchEntries(const QList<EntryKey>& present, const QList<EntryKey>& wanted) {
    const qsizetype n = present.size(), m = wanted.size();
    // common[i][j]: the longest common subsequence of present[i…] and wanted[j…].
    std::vector<std::vector<int>> common(static_cast<std::size_t>(n + 1), std::vector<int>(std::size_t(m + 1), 0));
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            auto& cell = common[std::size_t(i)][std::size_t(j)];
            cell = present[i] == wanted[j] ? common[std::size_t(i + 1)][std::size_t(j + 1)] + 1
                                           : std::max(common[std::size_t(i + 1)][std::size_t(j)],
                                                      common[std::size_t(i)][std::size_t(j + 1)]);
        }
    }
    std::vector<qsizetype> match(std::size_t(m), -1);
    // Pairs the entries of one gap, present[from…to) with wanted[wantedFrom…wantedTo).
    auto pairGap = [&](qsizetype from, qsizetype to, qsizetype wantedFrom, qsizetype wantedTo) {
        for (qsizetype j = wantedFrom; j < wantedTo && from < to; ++j) {
            for (qsizetype i = from; i < to; ++i) {
                if (present[i].separator == wanted[j].separator) {
                    match[std::size_t(j)] = i;
                    from = i + 1;
                    break;
                }
            }
        }
    };
    qsizetype i = 0, j = 0, gapStart = 0, wantedGapStart = 0;
    while (i < n && j < m) {
        if (present[i] == wanted[j] &&
            common[std::size_t(i)][std::size_t(j)] == common[std::size_t(i + 1)][std::size_t(j + 1)] + 1) {
            pairGap(gapStart, i, wantedGapStart, j);
            match[std::size_t(j)] = i;
            gapStart = ++i;
            wantedGapStart = ++j;
        } else if (common[std::size_t(i + 1)][std::size_t(j)] >= common[std::size_t(i)][std::size_t(j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    pairGap(gapStart, n, wantedGapStart, m);
    return match;
}

// What an item's QAction runs. It is replaced when the item is rendered
// again; a run copies it first, so an item may cause a render from its own
// action.
class EntryAction final : public QObject {
public:
    static void set(QAction& action, std::function<void()> run) {
        EntryAction* entry = nullptr;
        for (QObject* child : action.children()) {
            if (auto* found = dynamic_cast<EntryAction*>(child)) entry = found;
        }
        if (entry == nullptr) entry = new EntryAction(action);
        entry->run_ = std::move(run);
    }

private:
    explicit EntryAction(QAction& action) : QObject(&action) {
        connect(&action, &QAction::triggered, this, [this] {
            const std::function<void()> run = run_;
            if (run) run();
        });
    }

    std::function<void()> run_;
};

// Removes `action` from `widget`; deleted later where `widget` made it, as
// it may be running the action that asked for this render.
void dropAction(QWidget& widget, QAction* action) {
    widget.removeAction(action);
    if (QMenu* menu = action->menu(); menu != nullptr && menu->parent() == &widget) {
        menu->deleteLater();
    } else if (action->parent() == &widget) {
        action->deleteLater();
    }
}

void update(QAction& action, const MenuItem& item) {
    if (item.kind == MenuItem::Kind::separator) return;
    action.setText(plainMenuText(item.title));
    action.setShortcut(item.shortcut);
    action.setEnabled(item.enabled);
    EntryAction::set(action, item.action);
}

}  // namespace

void renderItems(QMenu& menu, const QList<MenuItem>& items) {
    const QList<QAction*> present = menu.actions();
    QList<EntryKey> presentKeys, wantedKeys;
    for (const QAction* action : present) presentKeys.append(keyOf(*action));
    for (const MenuItem& item : items) wantedKeys.append(keyOf(item));
    const std::vector<qsizetype> match = matchEntries(presentKeys, wantedKeys);

    std::vector<bool> kept(std::size_t(present.size()), false);
    for (qsizetype index : match) {
        if (index >= 0) kept[std::size_t(index)] = true;
    }
    for (qsizetype i = 0; i < present.size(); ++i) {
        if (!kept[std::size_t(i)]) dropAction(menu, present[i]);
    }
    // From the last entry up, each new one goes before the entry after it.
    QAction* next = nullptr;
    for (qsizetype j = items.size() - 1; j >= 0; --j) {
        const MenuItem& item = items[j];
        QAction* action = match[std::size_t(j)] >= 0 ? present[match[std::size_t(j)]] : nullptr;
        if (action == nullptr) {
            action = new QAction(&menu);
            action->setSeparator(item.kind == MenuItem::Kind::separator);
            update(*action, item);
            menu.insertAction(next, action);
        } else {
            update(*action, item);
        }
        next = action;
    }
}

void renderMenus(QMenuBar& bar, const QList<MenuEntries>& menus) {
    const QList<QAction*> present = bar.actions();
    QList<EntryKey> presentKeys, wantedKeys;
    for (const QAction* action : present) presentKeys.append(keyOf(*action));
    for (const MenuEntries& menu : menus) wantedKeys.append(EntryKey{false, plainMenuText(menu.title)});
    const std::vector<qsizetype> match = matchEntries(presentKeys, wantedKeys);

    std::vector<bool> kept(std::size_t(present.size()), false);
    for (qsizetype index : match) {
        if (index >= 0 && present[index]->menu() != nullptr) kept[std::size_t(index)] = true;
    }
    for (qsizetype i = 0; i < present.size(); ++i) {
        if (!kept[std::size_t(i)]) dropAction(bar, present[i]);
    }
    QAction* next = nullptr;
    for (qsizetype j = menus.size() - 1; j >= 0; --j) {
        const qsizetype index = match[std::size_t(j)];
        QMenu* menu = index >= 0 && kept[std::size_t(index)] ? present[index]->menu() : nullptr;
        if (menu == nullptr) {
            menu = new QMenu(&bar);
            bar.insertAction(next, menu->menuAction());
        }
        menu->setTitle(plainMenuText(menus[j].title));
        renderItems(*menu, menus[j].items);
        next = menu->menuAction();
    }
}

}  // namespace Plinthwork
