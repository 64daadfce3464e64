/*
 * Fills a menu from the model's state and keeps the two in step. bindMenu attaches a MenuBinding
 * to the menu, which renders the list from MenuContent::items at once and again after each change
 * that watch reports. The list is built whole every time, so nothing in the menu is patched in
 * place and items only reads the model. The actions work later, when an item is chosen: they call
 * the model and its panels, or the MenuCommands given at binding.
 */
#include "Marrowfen/menus/MenuContent.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/widgets/DisplayText.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/model/DesktopText.h"
#include "Marrowfen/model/PanelServices.h"
#include "Plinthwork/MenuRendering.h"

#include <QKeySequence>
#include <QMenu>

#include <memory>

namespace Marrowfen {

using Plinthwork::MenuItem;

namespace {

// A menu does not wrap or shorten its items: a long notice is shortened in
// the middle to a readable width before the menu lays it out.
constexpr qsizetype menuLineCharacters = 200;

// A disabled button without an action serves as a line of text.
MenuItem textLine(const std::string& text) {
    MenuItem item = MenuItem::button(displayText(text, menuLineCharacters), {}, {});
    item.enabled = false;
    return item;
}

// An empty std::function throws when called, so an unset command becomes one that does nothing.
std::function<void()> orNothing(std::function<void()> action) {
    return action ? std::move(action) : [] {};
}

}  // namespace

MenuContent::MenuContent(AppModel& model, MenuCommands commands) : model_(model), commands_(std::move(commands)) {}

QList<MenuItem> MenuContent::finderSelectionItems() const {
    // The items can outlive this object, so their actions work on a copy. The copy refers to the
    // same model, not to a second one.
    MenuContent self = *this;
    QList<MenuItem> items{
        MenuItem::button(QStringLiteral("Go to Path…"), {},
                         [model = &model_] { model->panels().goTo.show(std::nullopt); }),
    };
    // The items on the file manager's selection only where the bridge can
    // tell the selection.
    if (!model_.bridge.get().selection) return items;
    items.append({
        MenuItem::button(desktopText("Batch Rename {FileManagerTitle} Selection…"), {},
                         orNothing(commands_.renameFinderSelection)),
        MenuItem::button(desktopText("Size of {FileManagerTitle} Selection"), {},
                         orNothing(commands_.sizeOfFinderSelection)),
        MenuItem::button(desktopText("Copy Path of {FileManagerTitle} Selection"), {},
                         [self]() mutable { self.copyFinderSelectionPaths(); }),
    });
    return items;
}

// In the status block the first match wins: missing permission hides a pending cut and its Cancel
// Cut item, and a cut hides the notice.
QList<MenuItem> MenuContent::items() const {
    MenuContent self = *this;
    QList<MenuItem> items;

    // The status block: at most one of setup, the cut, the notice.
    if (model_.needsAccessibility()) {
        items.append(MenuItem::button(QStringLiteral("Set Up Halvane…"), {},
                                      [self]() mutable { self.openMain(Pane::overview); }));
        items.append(MenuItem::separatorItem());
    } else if (const auto& cut = model_.cut.get()) {
        // The hint is joined on before the text is shortened, so the length limit covers both
        // together.
        items.append(textLine(cut->summary() +
                              MarrowfenKit::DesktopWords::desktopText(" ({pasteKey} in {fileManager} moves them)")));
        items.append(MenuItem::button(QStringLiteral("Cancel Cut"), {}, [self]() mutable { self.cancelCut(); }));
        items.append(MenuItem::separatorItem());
    } else if (const auto& notice = model_.lastNotice.get()) {
        items.append(textLine(*notice));
        items.append(MenuItem::separatorItem());
    }

    items.append(finderSelectionItems());
    items.append(MenuItem::separatorItem());

    // With a last entry titled "Move" the item reads "Undo Move"; with an empty log it reads
    // "Undo" and is disabled.
    const auto last = model_.undo.get().last();
    MenuItem undo =
        MenuItem::button(last ? QStringLiteral("Undo ") + QString::fromStdString(last->title) : QStringLiteral("Undo"),
                         {}, [model = &model_] { model->undoLast(); });
    undo.enabled = last.has_value();
    items.append(undo);
    items.append(MenuItem::separatorItem());

    items.append(MenuItem::button(QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                                  [self]() mutable { self.openMain(Pane::settings); }));
    items.append(
        MenuItem::button(QStringLiteral("Halvane Setup…"), {}, [self]() mutable { self.openMain(Pane::overview); }));
    items.append(MenuItem::button(QStringLiteral("How to Use"), {}, [self]() mutable { self.openMain(Pane::help); }));
    items.append(MenuItem::separatorItem());

    items.append(MenuItem::button(QStringLiteral("Check for Updates…"), {}, orNothing(commands_.checkForUpdates)));
    items.append(MenuItem::button(QStringLiteral("More Mac Apps…"), {}, orNothing(commands_.showKindredWindow)));
    items.append(MenuItem::separatorItem());

    items.append(MenuItem::button(QStringLiteral("Quit Halvane"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                                  orNothing(commands_.quit)));
    return items;
}

// The pane goes into the model first, so a main window that is only now created starts on it.
void MenuContent::openMain(Pane pane) {
    model_.pane.set(pane);  // an equal pane is stored silently
    openAppWindow("main", model_.layers().activation, model_.layers().windowOpener);
}

// A given cancelCut command takes over the whole job and nothing after it runs. Otherwise the
// model's cut and the HUD panel are both cleared here, so that they agree.
void MenuContent::cancelCut() {
    if (commands_.cancelCut) {
        commands_.cancelCut();
        return;
    }
    // No key tap, so only the mirror can hold a cut.
    model_.cut.set(std::nullopt);
    model_.panels().cutHUD.update(std::nullopt, model_.config.get().showCutHUD);
}

// The selection arrives through a callback, which may run after this object is gone. It therefore
// captures the model's address and a copy of the command, never `this`. An empty selection leads
// to a failure notice and copies nothing.
void MenuContent::copyFinderSelectionPaths() {
    model_.layers().finder.finderSelection(
        model_.context(), [model = &model_, copy = commands_.copyPaths](std::vector<Platform::FileURL> selection) {
            if (selection.empty()) {
                model->notice(MarrowfenKit::DesktopWords::desktopText("Select something in {fileManager} first."),
                              NoticeKind::failure);
                return;
            }
            // The style as it is now that the answer is here.
            if (copy) copy(selection, model->config.get().pathStyle);
        });
}

// These are the properties whose changes redraw the menu. One that items newly reads has to be
// added here, or the menu goes stale; trusted and accessibilityAvailable are both listed because
// needsAccessibility combines them.
std::vector<Subscription> MenuContent::watch(const std::function<void()>& changed) {
    std::vector<Subscription> watches;
    watches.push_back(model_.trusted.observe([changed](const auto&) { changed(); }));
    watches.push_back(model_.accessibilityAvailable.observe([changed](const auto&) { changed(); }));
    watches.push_back(model_.cut.observe([changed](const auto&) { changed(); }));
    watches.push_back(model_.lastNotice.observe([changed](const auto&) { changed(); }));
    watches.push_back(model_.undo.observe([changed](const auto&) { changed(); }));
    watches.push_back(model_.config.observe([changed](const auto&) { changed(); }));
    watches.push_back(model_.bridge.observe([changed](const auto&) { changed(); }));
    return watches;
}

namespace {

// Lives as a child of the menu: the content and its watches.
class MenuBinding final : public QObject {
public:
    MenuBinding(QMenu& menu, AppModel& model, MenuCommands commands)
        : QObject(&menu), menu_(menu), content_(model, std::move(commands)) {
        // The callback holds `this`, so the subscriptions belong to the binding itself and are not
        // handed on.
        watches_ = content_.watch([this] { Plinthwork::renderItems(menu_, content_.items()); });
        // The first rendering does not wait for a change, so the menu is filled as soon as it is
        // bound.
        Plinthwork::renderItems(menu_, content_.items());
    }

private:
    QMenu& menu_;
    MenuContent content_;
    // Declared after content_, so the subscriptions are destroyed before the content their
    // callbacks use.
    std::vector<Subscription> watches_;
};

}  // namespace

void bindMenu(QMenu& menu, AppModel& model, MenuCommands commands) {
    // One binding per menu: a later one replaces the earlier.
    const QString name = QStringLiteral("menuContentBinding");
    // The old binding is deleted at once, not with deleteLater, so that two never render into the
    // same menu. Only direct children are searched, which leaves a submenu's own binding alone.
    for (QObject* old : menu.findChildren<QObject*>(name, Qt::FindDirectChildrenOnly)) delete old;
    auto* binding = new MenuBinding(menu, model, std::move(commands));
    // This name is how the next bindMenu call finds the binding to replace.
    binding->setObjectName(name);
}

}  // namespace Marrowfen
