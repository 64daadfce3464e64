/*
 * Builds the help page: a header, four cards of key and explanation rows, a privacy card and, if
 * the caller supplies one, a footer. Rows are written as plain string pairs, which helpCard passes
 * through desktopText and helpRow turns into widgets. The privacy text depends on which feeds the
 * build has. The whole page is put together once, in the constructor.
 */
#include "Marrowfen/windows/HelpView.h"

#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/model/DesktopText.h"
#include "Marrowfen/widgets/KeyCap.h"
#include "Marrowfen/widgets/PaneHeader.h"
#include "Marrowfen/widgets/Style.h"
#include "KindredKit/KindredSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace Marrowfen {

namespace {

using Rows = std::initializer_list<std::pair<const char*, const char*>>;

// The inner widgets start without a parent; the layouts they are added to give them one. The row
// itself is returned without a parent, and helpCard hands it to its card.
QWidget* helpRow(const QString& key, const QString& explanation) {
    auto* rowWidget = new QWidget();
    rowWidget->setObjectName(QStringLiteral("helpRow"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(HelpView::rowSpacing);
    auto* cap = new KeyCap(key);
    // The key cap sits in a widget of its own, which carries the column's minimum width while the
    // cap keeps its natural size at the left. Explanations then start at the same place in each
    // row, except where a cap is wider than the column and pushes its own text along.
    auto* column = new QWidget();
    auto* columnLayout = new QHBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(cap, 0, Qt::AlignLeft | Qt::AlignTop);
    column->setMinimumWidth(HelpView::keyColumnWidth);
    row->addWidget(column, 0, Qt::AlignTop);
    // The stretch of 1 gives the explanation the width that the key column leaves.
    row->addWidget(new ClampedLabel(explanation, 3), 1);
    // Joined so that a screen reader can announce the key and its meaning together.
    rowWidget->setAccessibleName(key + QStringLiteral(" ") + explanation);
    return rowWidget;
}

// rows refers to an array that lasts only for the caller's statement, so it is used up here and
// not kept.
Card* helpCard(const QString& title, const char* symbol, Rows rows) {
    auto* card = new Card(title, QString::fromLatin1(symbol), Style::colour(Style::Colour::accent));
    card->setObjectName(QStringLiteral("helpCard"));
    // Keys and explanations may hold placeholders such as {cutKey}. The title is used as given, so
    // a caller expands its own.
    for (const auto& [key, explanation] : rows) card->addContent(helpRow(desktopText(key), desktopText(explanation)));
    return card;
}

}  // namespace

QString helpPrivacyText(const NetworkUse& network) {
    // The length is passed along with the pointer, so the conversion does not depend on a closing
    // null character.
    const QString site = QString::fromUtf8(KindredKit::KindredSettings::makerSite.data(),
                                           qsizetype(KindredKit::KindredSettings::makerSite.size()));
    QString requests;
    // The same four cases as in aboutCredits, at more length, so a change to what a build requests
    // has to be made in both. Each text starts with a space and a small letter, since it follows
    // "sends nothing anywhere;" in the same sentence.
    if (network.updateFeed && network.kindredFeed) {
        // arg fills in both places marked %1 with the one address.
        requests = QStringLiteral(
                       " its only network requests are the update checks, to %1, and the list of the maker’s "
                       "other apps, downloaded from %1 when you open it, at most once a day and the same file "
                       "for everyone. ")
                       .arg(site);
    } else if (network.updateFeed) {
        requests = QStringLiteral(
                       " its only network requests are the update checks, to %1; the list of the maker’s other "
                       "apps is the copy that comes with it. ")
                       .arg(site);
    } else if (network.kindredFeed) {
        requests = QStringLiteral(
                       " its only network request is the list of the maker’s other apps, downloaded from %1 "
                       "when you open it, at most once a day and the same file for everyone; this build never "
                       "checks for updates. ")
                       .arg(site);
    } else {
        requests = QStringLiteral(
            " it makes no network requests: this build never checks for updates, and the list of the maker’s "
            "other apps is the copy that comes with it. ");
    }
    // requests is joined in between the two expanded pieces and does not pass through desktopText
    // itself.
    return desktopText(
               "Halvane acts only on the files you point it at, on {computer}. It watches no keys: it "
               "notices files cut in {fileManager} on the clipboard, records no keys or file names and "
               "sends nothing anywhere;") +
           requests +
           desktopText(
               "It asks {fileManager} for the front window’s folder and selected items, and for Go to Path "
               "tells it which folder to show.");
}

HelpView::HelpView(const NetworkUse& network, const std::function<QWidget*()>& footer, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("helpView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(new PaneHeader(QStringLiteral("How to Use"),
                                     desktopText("Windows File Explorer habits that now work in {fileManager}.")));
    // addWidget makes this view the parent of the card, and so the one that deletes it in the end.
    column->addWidget(
        helpCard(QStringLiteral("Cut and Paste"), "scissors",
                 {{"{cutKey}",
                   "in a window of {fileManager} marks the selected files as cut (a reminder shows at the bottom "
                   "of the screen)."},
                  {"{pasteKey}",
                   "in another folder moves them there, with {fileManager}'s own Paste. Its {undoKey} moves "
                   "them back."},
                  {"{copyKey}", "or any other copy cancels the cut. Nothing is ever deleted."},
                  {"Menu",
                   "Right-click › Cut, then right-click a folder or a window's background › Paste Cut Items Here (a "
                   "taken name gets “ 2”, like Keep Both)."}}));
    // This title has a placeholder, which helpCard would leave as it is, hence the call here.
    column->addWidget(helpCard(
        desktopText("{FileManager} menu"), "contextualmenu.and.cursorarrow",
        {{"New File",
          "Folder, text, Markdown, rich text, Word, Excel, PowerPoint, CSV, HTML, Python, shell, or your "
          "own templates. The name is ready to type."},
         {"Send To",
          "Copies the selection to Desktop, Documents, Downloads, your favorite folders (Settings) or a "
          "connected drive; Settings can make it move instead. Also makes a zip next to them, or a new "
          "Mail message with them attached."},
         {"Copy as Path",
          "Path, path from ~, quoted for Terminal, file URL, or name only. Several items give one line "
          "each."},
         {"Terminal",
          "Open Terminal Here opens the selected folder (or the window's folder) in the terminal "
          "chosen in Settings."},
         {"Unblock", "Removes the “downloaded from the internet” mark after a plain warning; Undo puts it back."},
         {"Size", "Folder Size adds up the selected items (or this folder) on disk."},
         {"Rename", "Batch Rename opens the selected files in the rename window."}}));
    column->addWidget(
        helpCard(QStringLiteral("Go to Path"), "arrow.right.circle",
                 {{"Menu",
                   "Right-click a window's background › Halvane › Go to Path… (or Go to Path… in {trayMenu}) opens "
                   "an address bar over the window, filled in with the current folder."},
                  {"Tab",
                   "completes a name; ↑ and ↓ pick a suggestion; Return shows the folder (or selects the file); Esc "
                   "closes."},
                  {"Paste",
                   "~/…, /media/…, $HOME/…, file:// links, quoted paths and Terminal paths with backslashes all "
                   "work."}}));
    column->addWidget(helpCard(
        QStringLiteral("Batch Rename"), "character.cursor.ibeam",
        {{"Find", "plain text or a regular expression (use $1, $2 for groups in Replace), all matches or the first."},
         {"Change", "case, add numbers before or after the name, and choose name, extension or both."},
         {"Preview",
          "shows every new name live; problems (two files with one name, a name already taken) are marked "
          "and block Rename."},
         {"Undo", "puts the old names back."}}));
    // Put together directly, because helpCard makes only rows of keys; this card holds one running
    // text.
    auto* privacy =
        new Card(QStringLiteral("Privacy"), QStringLiteral("hand.raised"), Style::colour(Style::Colour::secondary));
    privacy->setObjectName(QStringLiteral("privacyCard"));
    privacy->addContent(new ClampedLabel(helpPrivacyText(network), 12));
    column->addWidget(privacy);
    // Both steps may come up empty: no function at all, or a function that returns null. In either
    // case the page ends with the privacy card.
    if (footer) {
        if (QWidget* made = footer()) column->addWidget(made);
    }
}

}  // namespace Marrowfen
