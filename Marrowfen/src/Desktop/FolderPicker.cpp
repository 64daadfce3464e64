/*
 * Asks the user for folders with Qt's own file dialog and returns them as file URLs. The dialog is
 * configured first, its child views and layout are then adjusted, and only after that does it run.
 * Dismissing it gives nullopt, not an empty list.
 */
#include "Marrowfen/Desktop/FolderPicker.h"

#include "Platform/UserFolders.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QTreeView>

namespace Marrowfen {

std::optional<std::vector<Platform::FileURL>> SystemFolderPicker::chooseFolders(QWidget* parent,
                                                                                const std::string& prompt,
                                                                                const std::string& message) {
    QFileDialog dialog(parent);
    // The code below looks for item views and a grid layout inside the dialog. They belong to Qt's
    // widget dialog, so with a native one there would be nothing to adjust.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    dialog.setWindowTitle(QString::fromStdString(message));
    // The user's home folder, not the folder the program was started in.
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(Platform::UserFolders::home().path())));
    // Qt's folder mode chooses one folder; its own views take several.
    for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QListView*>(view) != nullptr || qobject_cast<QTreeView*>(view) != nullptr) {
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    // The message above the folders, as plain text.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* label = new QLabel(QString::fromStdString(message), &dialog);
        // A label left to detect its format would render a message that looks like markup as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<Platform::FileURL> chosen;
    for (const QString& path : dialog.selectedFiles()) {
        // encodeName gives the path in the file system's own encoding, the reverse of decodeName
        // above.
        chosen.emplace_back(QFile::encodeName(path).toStdString());
    }
    return chosen;
}

}  // namespace Marrowfen
