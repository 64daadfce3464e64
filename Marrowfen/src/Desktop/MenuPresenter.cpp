/*
 * Shows a PopUpMenu as a Qt menu at the mouse pointer and reports the chosen item. Each action
 * carries its item's index from build to popUp, which reads it back as the result.
 */
#include "Marrowfen/Desktop/MenuPresenter.h"

#include <QAction>
#include <QMenu>
#include <QCursor>
#include <QPointer>
#include <QStyle>

namespace Marrowfen {

namespace {

QString text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// An action's text is read for "&" mnemonics; a name is shown as typed.
QString literal(const std::string& utf8) {
    // "Cut & Paste" becomes "Cut && Paste", which Qt shows with a single "&".
    return text(utf8).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

std::unique_ptr<QMenu> QtMenuPresenter::build(const PopUpMenu& menu) {
    auto qmenu = std::make_unique<QMenu>();
    qmenu->setTitle(literal(menu.title));
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        const auto& item = menu.items[index];
        if (item.kind == PopUpMenuItem::Kind::separator) {
            qmenu->addSeparator();
            continue;
        }
        QAction* action = qmenu->addAction(literal(item.title));
        // Separators count too: in {A, separator, B}, choosing B gives 2, a direct index into
        // menu.items.
        action->setData(QVariant::fromValue<qulonglong>(index));
        action->setEnabled(item.enabled);
        if (item.icon) {
            QIcon icon = ItemIcon::themeIcon(item.icon->names);
            if (icon.isNull()) {
                // Without an icon theme: the style's folder or file icon.
                icon = qmenu->style()->standardIcon(item.icon->names.folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
            }
            action->setIcon(QIcon(icon.pixmap(QSize(16, 16))));
        }
    }
    return qmenu;
}

std::optional<std::size_t> QtMenuPresenter::popUp(const PopUpMenu& menu) {
    auto qmenu = build(menu);
    QAction* chosen = qmenu->exec(QCursor::pos());
    // exec() returns null when the menu closes without a choice. The action belongs to qmenu, so
    // its data is read before qmenu is destroyed.
    if (chosen == nullptr) return std::nullopt;
    return static_cast<std::size_t>(chosen->data().toULongLong());
}

}  // namespace Marrowfen
