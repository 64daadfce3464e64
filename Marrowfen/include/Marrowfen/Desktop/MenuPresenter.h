#pragma once
// Pop-up menus at the mouse pointer, described as plain values.

#include "Marrowfen/Desktop/ItemIcon.h"
#include "Platform/FileURL.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace Marrowfen {

// A file's icon in a menu: the file, and what its icon is made from, looked
// up beforehand off the UI thread (ItemIcon.h).
struct PopUpMenuIcon {
    Platform::FileURL file;
    ItemIcon::Names names;

    friend bool operator==(const PopUpMenuIcon&, const PopUpMenuIcon&) = default;
};

struct PopUpMenuItem {
    enum class Kind { item, separator };

    Kind kind = Kind::item;
    std::string title;  // shown as plain text
    // The item shows this file's icon at 16 × 16.
    std::optional<PopUpMenuIcon> icon;
    bool enabled = true;

    static PopUpMenuItem separator() { return PopUpMenuItem{Kind::separator, {}, std::nullopt, false}; }
    friend bool operator==(const PopUpMenuItem&, const PopUpMenuItem&) = default;
};

struct PopUpMenu {
    std::string title;
    std::vector<PopUpMenuItem> items;

    friend bool operator==(const PopUpMenu&, const PopUpMenu&) = default;
};

class MenuPresenter {
public:
    virtual ~MenuPresenter() = default;

    // Pops the menu up at the mouse pointer, with no item placed under it,
    // and tracks it until it closes (UI thread; a nested event loop runs
    // meanwhile). The index of the chosen item; nullopt when the menu was
    // dismissed.
    virtual std::optional<std::size_t> popUp(const PopUpMenu& menu) = 0;
};

// A QMenu at QCursor::pos(), its icons from the icon theme.
class QtMenuPresenter final : public MenuPresenter {
public:
    std::optional<std::size_t> popUp(const PopUpMenu& menu) override;

    // The QMenu for `menu`; each action's data() holds its item's index.
    static std::unique_ptr<QMenu> build(const PopUpMenu& menu);
};

}  // namespace Marrowfen
