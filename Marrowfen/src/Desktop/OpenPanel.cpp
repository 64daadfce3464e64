#include "Marrowfen/Desktop/OpenPanel.h"

#include "Platform/UserFolders.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

namespace Marrowfen {

namespace {

// A file dialog that chooses the selected files and folders together.
// QFileDialog on its own opens a selected folder instead of choosing it, and
// in its folder mode it refuses files; here a selection in the list is
// taken as it is, and only a typed path gets the dialog's own handling.
class ItemsDialog final : public QFileDialog {
public:
    ItemsDialog(QWidget* parent, const QString& prompt) : QFileDialog(parent), prompt_(prompt) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
        setLabelText(QFileDialog::Accept, prompt);
        // The user's home folder, not the folder the program was started in.
        setDirectory(QFile::decodeName(QByteArray::fromStdString(Platform::UserFolders::home().path())));
        setModal(true);
        list_ = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (list_ != nullptr && list_->selectionModel() != nullptr) {
            // While a folder is selected Qt renames the accept button "Open"
            // (it would open the folder) or disables it; here a selected
            // folder is a valid answer, so the button is put back after Qt's
            // own update.
            connect(
                list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { enableAccept(); },
                Qt::QueuedConnection);
            if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                connect(
                    name, &QLineEdit::textChanged, this, [this] { enableAccept(); }, Qt::QueuedConnection);
            }
        }
    }

    void accept() override {
        if (hasListSelection()) {
            chosen_ = selectedFiles();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted) chosen_ = selectedFiles();
    }

    const QStringList& chosen() const { return chosen_; }

private:
    bool hasListSelection() const {
        return list_ != nullptr && list_->selectionModel() != nullptr && list_->selectionModel()->hasSelection();
    }

    void enableAccept() {
        if (!hasListSelection()) return;
        if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
            if (QPushButton* button = buttons->button(QDialogButtonBox::Open)) {
                button->setEnabled(true);
                button->setText(prompt_);
            }
        }
    }

    QString prompt_;
    QAbstractItemView* list_ = nullptr;
    QStringList chosen_;
};

}  // namespace

std::optional<std::vector<Platform::FileURL>> SystemOpenPanel::chooseItems(QWidget* parent, const char* prompt) {
    ItemsDialog dialog(parent, QString::fromUtf8(prompt));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<Platform::FileURL> urls;
    urls.reserve(static_cast<size_t>(dialog.chosen().size()));
    for (const QString& path : dialog.chosen()) {
        const QByteArray bytes = QFile::encodeName(path);
        urls.emplace_back(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    return urls;
}

}  // namespace Marrowfen
