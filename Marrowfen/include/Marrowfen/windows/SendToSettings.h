#pragma once
// The Send To card of the Settings pane: whether a plain Send To copies or
// moves, and the ordered list of favourite folders the file manager's Send
// To menu shows. Every change assigns AppModel::config at once (saved 0.4 s
// later); the extension reads the file afresh each time it builds its menu.
//
// The list edits are plain functions, tested without widgets.

#include <QString>
#include <QWidget>

class QRadioButton;
class QVBoxLayout;

#include <optional>
#include <string>
#include <vector>

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Platform/FileURL.h"
#include "Marrowfen/base/Observable.h"
#endif

namespace Marrowfen {

class AppModel;
class Card;
class FolderPicker;

// `favorites` with each chosen folder's standardized path appended, in the
// panel's order, unless the list already holds exactly that text.
std::vector<std::string> addingFavorites(std::vector<std::string> favorites,
                                         const std::vector<Platform::FileURL>& chosen);
// `favorites` with rows i and i + d exchanged; unchanged unless both are rows.
std::vector<std::string> movingFavorite(std::vector<std::string> favorites, int i, int d);
// `favorites` without row i; unchanged when i is not a row.
std::vector<std::string> removingFavorite(std::vector<std::string> favorites, int i);

// One favourite as its row shows it.
struct FavoriteRow {
    QString name;    // the last path component
    QString detail;  // "~/…" path, or "Not found (its drive may be disconnected)"
    bool found = false;
};
// `found`: whether anything is at the path (links followed). The card asks
// the file system on the reading executor and shows a row as found until
// the answer says otherwise.
FavoriteRow favoriteRow(const std::string& path, const Platform::FileURL& home, bool found);

class SendToSettings : public QWidget {
    Q_OBJECT

public:
    SendToSettings(AppModel& model, FolderPicker& picker, Platform::FileURL home, QWidget* parent = nullptr);
    ~SendToSettings() override;

    // Runs the folder panel and appends the chosen folders.
    void addFolders();
    // Swaps favourite i with its neighbour i + d when both exist.
    void move(int i, int d);
    // Removes favourite i; an index that is not a row is ignored.
    void remove(int i);

    static constexpr int listCornerRadius = 8;

private:
    void refresh();
    QWidget* favoriteList(const std::vector<std::string>& favorites);
    void setFavorites(std::vector<std::string> favorites);

    AppModel& model_;
    FolderPicker& picker_;
    Platform::FileURL home_;
    Card* card_ = nullptr;
    QWidget* favorites_ = nullptr;
    QRadioButton* copies_ = nullptr;
    QRadioButton* moves_ = nullptr;
    QVBoxLayout* listHolder_ = nullptr;
    std::vector<std::string> shown_;
    bool firstRefresh_ = true;
    Subscription watch_;
};

}  // namespace Marrowfen
