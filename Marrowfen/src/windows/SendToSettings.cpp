/*
 * Draws the Send To card of the settings and turns its clicks into edits of the stored
 * configuration. An edit takes a copy of the configuration, changes it and sets it back on the
 * model; the observer registered in the constructor then runs refresh(), so the click handlers
 * leave the list's widgets alone. The list edits themselves are plain functions that take a list
 * by value and hand back the result. A row's buttons carry the row's index, which holds because a
 * changed list gets new rows. Rows are drawn before the disk has been looked at, and the answer
 * corrects them afterwards.
 */
#include "Marrowfen/windows/SendToSettings.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/Desktop/FolderPicker.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/widgets/ListFrame.h"
#include "Marrowfen/widgets/ReplaceContent.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"
#include "MarrowfenKit/DesktopWords.h"
#include "MarrowfenKit/PathStyle.h"
#include "Platform/FileSystem.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Marrowfen {

// Paths are compared as text in their standardized form. The search also covers what the same loop
// has added, so favorites {/a} with /b, /a, /b chosen gives {/a, /b}. Entries that were stored
// before stay as they are, in their order; they are neither standardized nor checked for
// duplicates.
std::vector<std::string> addingFavorites(std::vector<std::string> favorites,
                                         const std::vector<Platform::FileURL>& chosen) {
    for (const auto& url : chosen) {
        std::string path = url.standardized().path();
        if (std::find(favorites.begin(), favorites.end(), path) == favorites.end()) {
            favorites.push_back(std::move(path));
        }
    }
    return favorites;
}

// Swaps entry i with the one d places away. For the -1 and +1 that the buttons pass, this is a
// move by one row; a larger distance doesn't shift the entries between, so {a, b, c} with i = 0
// and d = 2 gives {c, b, a}. An index or a target outside the list gives the list back unchanged.
std::vector<std::string> movingFavorite(std::vector<std::string> favorites, int i, int d) {
    const auto n = static_cast<long long>(favorites.size());
    // Added as long long, so that the sum can't overflow an int before the range check.
    const long long j = static_cast<long long>(i) + d;
    if (i < 0 || i >= n || j < 0 || j >= n) return favorites;
    std::swap(favorites[std::size_t(i)], favorites[std::size_t(j)]);
    return favorites;
}

// An index outside the list, which on an empty list is any index, gives the list back unchanged.
// The check has to come before erase(), which is undefined for a position that isn't an element.
std::vector<std::string> removingFavorite(std::vector<std::string> favorites, int i) {
    if (i < 0 || i >= static_cast<long long>(favorites.size())) return favorites;
    favorites.erase(favorites.begin() + i);
    return favorites;
}

// Doesn't look at the disk: the caller says whether the folder was found. So favoriteList() can
// make both versions of a row up front, the one shown at first and the one for a missing folder.
// They differ in the detail text and the found flag, not in the name.
FavoriteRow favoriteRow(const std::string& path, const Platform::FileURL& home, bool found) {
    const Platform::FileURL url(path);
    FavoriteRow row;
    row.name = QString::fromStdString(url.lastPathComponent());
    row.found = found;
    row.detail = row.found ? QString::fromStdString(MarrowfenKit::tildePath(path, home.path()))
                           : QStringLiteral("Not found (its drive may be disconnected)");
    return row;
}

namespace {

QToolButton* rowButton(const char* symbol, const QString& help, const QString& accessible) {
    auto* button = new QToolButton();
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, Style::colour(Style::Colour::primary)));
    button->setToolTip(help.toHtmlEscaped());
    // The accessible name holds the folder's name, so that a screen reader can tell the same
    // button in two rows apart.
    button->setAccessibleName(accessible);
    return button;
}

}  // namespace

// Builds the fixed parts once; later only the widget inside listHolder_ is exchanged. The observer
// comes last because refresh() needs the radio buttons and the holder to exist.
SendToSettings::SendToSettings(AppModel& model, FolderPicker& picker, Platform::FileURL home, QWidget* parent)
    : QWidget(parent), model_(model), picker_(picker), home_(std::move(home)) {
    setObjectName(QStringLiteral("sendToSettings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ =
        new Card(QStringLiteral("Send To"), QStringLiteral("paperplane"), Style::colour(Style::Colour::accent), this);
    outer->addWidget(card_);

    auto* picker_row = new QWidget();
    auto* radios = new QVBoxLayout(picker_row);
    radios->setContentsMargins(0, 0, 0, 0);
    radios->addWidget(Style::label(QStringLiteral("Send To"), Style::TextStyle::body));
    copies_ = new QRadioButton(QStringLiteral("Copies"));
    moves_ = new QRadioButton(QStringLiteral("Moves"));
    copies_->setObjectName(QStringLiteral("copiesRadio"));
    moves_->setObjectName(QStringLiteral("movesRadio"));
    auto* group = new QButtonGroup(picker_row);
    group->addButton(copies_);
    group->addButton(moves_);
    radios->addWidget(copies_);
    radios->addWidget(moves_);
    card_->addContent(picker_row);
    const auto choose = [this](bool moves) {
        // A click on the radio button that is already chosen also arrives here and must not set
        // anything.
        if (model_.config.get().sendToMoves == moves) return;
        auto config = model_.config.get();
        config.sendToMoves = moves;
        model_.config.set(std::move(config));
    };
    // clicked is sent for the user's clicks and not for setChecked(), so refresh() can set the
    // buttons without coming back through choose().
    connect(copies_, &QRadioButton::clicked, this, [choose] { choose(false); });
    connect(moves_, &QRadioButton::clicked, this, [choose] { choose(true); });

    auto* note = new ClampedLabel(
        QStringLiteral("Compressed (zip) Folder, Mail Recipient, Desktop, Documents, Downloads and connected "
                       "drives are always in the menu. A taken name gets “ 2”; nothing is replaced, and Undo History "
                       "can take it back."),
        3);
    note->setFont(Style::font(Style::TextStyle::caption));
    note->setColour(Style::colour(Style::Colour::secondary));
    card_->addContent(note);

    auto* heading = Style::label(QStringLiteral("Favorite folders"), Style::TextStyle::callout);
    heading->setFont(Style::withWeight(Style::font(Style::TextStyle::callout), QFont::DemiBold));
    heading->setContentsMargins(0, 4, 0, 0);
    card_->addContent(heading);

    auto* holder = new QWidget();
    // The holder keeps the list's place between the heading and the Add button, whichever widget
    // is in it.
    listHolder_ = new QVBoxLayout(holder);
    listHolder_->setContentsMargins(0, 0, 0, 0);
    card_->addContent(holder);

    auto* add =
        new QPushButton(Symbols::icon("plus", Style::colour(Style::Colour::primary)), QStringLiteral("Add Folder…"));
    add->setObjectName(QStringLiteral("addFolderButton"));
    connect(add, &QPushButton::clicked, this, [this] { addFolders(); });
    card_->contentLayout()->addWidget(add, 0, Qt::AlignLeft);

    watch_ = model_.config.observe([this](const auto&) { refresh(); });
    refresh();
}

SendToSettings::~SendToSettings() = default;

// Runs on each change of the configuration, also one that has nothing to do with Send To. The
// radio buttons are set every time. The list is rebuilt only when the favorites differ from
// shown_, since a rebuild makes new rows and looks at the disk again for each folder.
void SendToSettings::refresh() {
    const auto& config = model_.config.get();
    // The two buttons are an exclusive group, in which Qt ignores setChecked(false) on the checked
    // button. It is the setChecked(true) on the other one that switches, so both calls are needed
    // to cover both directions.
    copies_->setChecked(!config.sendToMoves);
    moves_->setChecked(config.sendToMoves);
    // Without firstRefresh_ an empty list of favorites would equal the still empty shown_, and the
    // label for "None yet" would not be made.
    if (!firstRefresh_ && config.sendToFavorites == shown_) return;
    firstRefresh_ = false;
    shown_ = config.sendToFavorites;
    QWidget* list = nullptr;
    if (shown_.empty()) {
        auto* none = Style::label(QStringLiteral("None yet. Add the folders you send things to most."),
                                  Style::TextStyle::body, Style::Colour::secondary);
        none->setWordWrap(true);
        none->setObjectName(QStringLiteral("noFavorites"));
        list = none;
    } else {
        list = favoriteList(shown_);
    }
    replaceContent(*listHolder_, favorites_, list);
}

// Makes one row for each favorite. The rows' buttons capture the index i, so the widget fits only
// the list it was built from.
QWidget* SendToSettings::favoriteList(const std::vector<std::string>& favorites) {
    auto* frame = new ListFrame(listCornerRadius);
    frame->setObjectName(QStringLiteral("favoriteList"));
    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(1, 1, 1, 1);
    stack->setSpacing(0);
    const int n = static_cast<int>(favorites.size());
    for (int i = 0; i < n; ++i) {
        // Shown as found until the look at the disk says otherwise.
        const std::string& path = favorites[std::size_t(i)];
        const FavoriteRow info = favoriteRow(path, home_, true);
        auto* rowWidget = new QWidget();
        rowWidget->setObjectName(QStringLiteral("favoriteRow"));
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(10);
        auto* icon = new SymbolImage(QStringLiteral("folder.fill"), Style::colour(Style::Colour::accent), 18);
        icon->setFixedWidth(20);
        icon->setObjectName(QStringLiteral("favoriteIcon"));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        auto* nameLabel = new ClampedLabel(info.name, 1);
        nameLabel->setObjectName(QStringLiteral("favoriteName"));
        texts->addWidget(nameLabel);
        // Cut in the middle, so that the start of a long path and its last folder both stay
        // readable.
        auto* detail = new ClampedLabel(info.detail, 1, nullptr, ClampedLabel::Elide::middle);
        detail->setObjectName(QStringLiteral("favoriteDetail"));
        detail->setFont(Style::font(Style::TextStyle::caption));
        detail->setColour(Style::colour(Style::Colour::secondary));
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        // The check captures its own copy of path, as the reference points into a list that may
        // have changed by the time it runs. The answer holds plain pointers to icon and detail,
        // which belong to rowWidget, so it may run only while that row exists.
        runThen(
            model_.reading(), rowWidget, [path] { return Platform::FileSystem::exists(Platform::FileURL(path)); },
            [icon, detail, missing = favoriteRow(path, home_, false)](bool found) {
                // The row was drawn as found, so only a missing folder needs a change.
                if (found) return;
                icon->setSymbol(QStringLiteral("questionmark.folder"));
                icon->setColour(Style::colour(Style::Colour::orange));
                detail->setText(missing.detail);
            });
        auto* up = rowButton("chevron.up", QStringLiteral("Move up"),
                             QStringLiteral("Move ") + info.name + QStringLiteral(" up"));
        up->setObjectName(QStringLiteral("moveUp"));
        // The first row can't go up and the last can't go down; a single row has both buttons
        // disabled.
        up->setEnabled(i != 0);
        connect(up, &QToolButton::clicked, this, [this, i] { move(i, -1); });
        auto* down = rowButton("chevron.down", QStringLiteral("Move down"),
                               QStringLiteral("Move ") + info.name + QStringLiteral(" down"));
        down->setObjectName(QStringLiteral("moveDown"));
        down->setEnabled(i + 1 != n);
        connect(down, &QToolButton::clicked, this, [this, i] { move(i, +1); });
        auto* remove =
            rowButton("minus.circle", QStringLiteral("Remove from Send To"), QStringLiteral("Remove ") + info.name);
        remove->setObjectName(QStringLiteral("remove"));
        // The local button named remove hides the method here, hence this->.
        connect(remove, &QToolButton::clicked, this, [this, i] { this->remove(i); });
        row->addWidget(up);
        row->addWidget(down);
        row->addWidget(remove);
        stack->addWidget(rowWidget);
        if (i + 1 < n) stack->addWidget(Style::divider());
    }
    return frame;
}

void SendToSettings::setFavorites(std::vector<std::string> favorites) {
    auto config = model_.config.get();
    config.sendToFavorites = std::move(favorites);
    model_.config.set(std::move(config));
}

void SendToSettings::addFolders() {
    model_.layers().activation.activate();
    const auto chosen = picker_.chooseFolders(
        window(), "Add to Send To",
        MarrowfenKit::DesktopWords::desktopText("Choose folders to show in {fileManager}'s Send To menu."));
    // No value means that nothing was chosen, and the stored list stays as it is.
    if (!chosen) return;
    // The favorites are read after the picker has returned, so a change made while it was open
    // isn't lost.
    setFavorites(addingFavorites(model_.config.get().sendToFavorites, *chosen));
}

// Works on the list stored at the time of the click. If the index no longer fits that list,
// movingFavorite() changes nothing.
void SendToSettings::move(int i, int d) {
    setFavorites(movingFavorite(model_.config.get().sendToFavorites, i, d));
}

void SendToSettings::remove(int i) {
    setFavorites(removingFavorite(model_.config.get().sendToFavorites, i));
}

}  // namespace Marrowfen
