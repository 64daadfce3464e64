#include "Marrowfen/rename/RenameView.h"

#include "Marrowfen/Desktop/OpenPanel.h"
#include "Marrowfen/rename/RenameFileListPane.h"
#include "Marrowfen/rename/RenameOptionsPane.h"

#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace Marrowfen {

RenameView::RenameView(AppModel& app, RenameModel& rename, OpenPanel& openPanel, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      options_(new RenameOptionsPane(rename)),
      fileList_(new RenameFileListPane(app, rename, openPanel)) {
    setObjectName(QStringLiteral("renameView"));
    setChildrenCollapsible(false);
    // At least 300, and never so narrow that the cards cut their controls.
    options_->setMinimumWidth(std::max(
        300, options_->widget()->minimumSizeHint().width() + options_->verticalScrollBar()->sizeHint().width()));
    options_->setMaximumWidth(400);
    addWidget(options_);
    addWidget(fileList_);
    // The file list takes most of a change of the window's width, so that at
    // the window's narrowest the options pane is at its minimum and the list
    // has room for its header.
    setStretchFactor(0, 1);
    setStretchFactor(1, 3);
    setSizes({330, defaultWidth - 330});

    for (QKeySequence key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, fileList_, &RenameFileListPane::renameFiles);
    }
}

}  // namespace Marrowfen
