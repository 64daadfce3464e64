#pragma once
// A menu presenter for tests: records the menus, picks as told.

#include "Marrowfen/Desktop/MenuPresenter.h"

#include <functional>

namespace Marrowfen {

// Records every menu and answers with the scripted choice; `whileOpen` runs
// while the menu is "open", as the user's other doings would.
class FakeMenuPresenter final : public MenuPresenter {
public:
    std::optional<std::size_t> popUp(const PopUpMenu& menu) override {
        shown.push_back(menu);
        if (whileOpen) whileOpen();
        return choice;
    }

    std::optional<std::size_t> choice;
    std::function<void()> whileOpen;
    std::vector<PopUpMenu> shown;
};

}  // namespace Marrowfen
