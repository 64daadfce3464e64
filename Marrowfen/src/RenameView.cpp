/*
 * Places the rename options beside the file list in a horizontal splitter, and lets a keyboard
 * shortcut start the rename in the list pane. Both panes work on the same rename model.
 */
#include "Marrowfen/RenameView.h"

#include "Marrowfen/Desktop/OpenPanel.h"
#include "Marrowfen/RenameFileListPane.h"
#include "Marrowfen/RenameOptionsPane.h"

#include <QShortcut>

namespace Marrowfen {

namespace {

OpenPanel& systemOpenPanel() {
    // Stateless: every run makes its own dialog.
    static SystemOpenPanel panel;
    return panel;
}

}  // namespace

// Uses the system's open panel; the other constructor takes one from the caller, which must
// outlive the view.
RenameView::RenameView(AppModel& app, RenameModel& rename, QWidget* parent)
    : RenameView(app, rename, systemOpenPanel(), parent) {}

RenameView::RenameView(AppModel& app, RenameModel& rename, OpenPanel& openPanel, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      options_(new RenameOptionsPane(rename)),
      fileList_(new RenameFileListPane(app, rename, openPanel)) {
    setObjectName(QStringLiteral("renameView"));
    setChildrenCollapsible(false);
    options_->setMinimumWidth(300);
    options_->setMaximumWidth(400);
    addWidget(options_);
    addWidget(fileList_);
    // Extra width goes to the file list. The options start at 330, inside their limits of 300 and
    // 400.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({330, defaultWidth - 330});

    // Qt treats the main Return key and the keypad's Enter as different keys. The context covers
    // child widgets, so the shortcut works with the focus in either pane.
    for (QKeySequence key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, fileList_, &RenameFileListPane::renameFiles);
    }
}

}  // namespace Marrowfen
