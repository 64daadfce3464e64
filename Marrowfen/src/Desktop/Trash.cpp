#include "Marrowfen/Desktop/Trash.h"

#include "Platform/UserFolders.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Marrowfen {

void SystemTrash::trash(const Platform::FileURL& url) {
    const std::string& path = url.path();
    const QString name = QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
    // Qt names files by QString: a path that does not come back byte for
    // byte could name another file.
    const QByteArray back = QFile::encodeName(name);
    if (std::string(back.constData(), std::size_t(back.size())) != path) {
        throw TrashError("Its name can't be handed to the Trash unchanged.");
    }
    QFile file(name);
    if (!file.exists() && !QFileInfo(name).isSymLink()) {
        throw TrashError("It isn't there any more.");
    }
    // The home Trash is in the user's data folder (Platform::UserFolders).
    // Qt finds that folder from the same variables; where its answer differs
    // (a relative $HOME or $XDG_DATA_HOME, which Qt would read as relative to
    // the current folder) the item is not handed over. Qt makes the Trash
    // there but not the folder itself; without it Qt's Trash path comes out
    // empty and the item lands in "files/" of the current folder instead.
    const QString qtDataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const Platform::FileURL qtFolder(QFile::encodeName(qtDataHome).toStdString());
    const bool sameFolder =
        !qtDataHome.isEmpty() && qtFolder.standardized() == Platform::UserFolders::data().standardized();
    if (!sameFolder || !QDir().mkpath(qtDataHome)) {
        throw TrashError("It couldn't be moved to the Trash: there is no data folder.");
    }
    if (!file.moveToTrash()) {
        const std::string reason = file.errorString().toStdString();
        throw TrashError(reason.empty() ? std::string("It couldn't be moved to the Trash.")
                                        : "It couldn't be moved to the Trash: " + reason);
    }
}

}  // namespace Marrowfen
