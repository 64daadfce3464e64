#pragma once
// The list of the maker's other applications, as a Qt widget.
//
// A grouped form: one clickable row per entry of a KindredList (a tinted
// tile with the entry's symbol, its name and detail, a trailing arrow), in
// a direct build a last row that leads to the page of all the maker's Mac
// applications, and a one-sentence footer. A click hands the row's link to
// the view's openURL. The list fills itself when the view is made and
// refreshes (at most once a day, by the loader's rule) each time the view
// is shown.
//
// Texts come from KindredTexts in the view's language; feed texts (names,
// details) are shown verbatim as plain text. UI thread only.

#include "KindredKit/KindredList.h"
#include "KindredKit/KindredTexts.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QVBoxLayout;

namespace KindredKit {

// The symbol images the rows draw, by name. A host passes its own table;
// the built-in one knows only the three symbols the view itself names.
struct KindredSymbols {
    // Whether the table has a picture of this name.
    std::function<bool(std::string_view name)> has;
    // The picture in `colour`, `size` pixels square, at the pixel ratio.
    std::function<QPixmap(std::string_view name, const QColor& colour, int size, qreal devicePixelRatio)> pixmap;

    static KindredSymbols builtIn();
};

// What the view takes from its host.
struct KindredViewEnvironment {
    // The language of the view's texts and of the entries' localized names.
    std::string language = KindredLanguage::libraryLanguage();
    // Opens a link. It is handed only absolute https URLs with a host and
    // no user information. Empty: the desktop's URL handler (Qt's).
    std::function<void(const std::string& url)> openURL;
    KindredSymbols symbols = KindredSymbols::builtIn();
    // Brings refresh results to the GUI thread. Empty: the application
    // object's guarded poster (Plinthwork::GuardedPoster::forApplication()),
    // which drops what arrives once the application object is gone.
    MainThreadPoster post;
};

// Whether the view hands `url` to openURL: an absolute "https" URL with a
// non-empty host and no user or password part.
bool isOpenableLink(std::string_view url);

// The clickable row of one entry.
class KindredRow final : public QAbstractButton {
    Q_OBJECT

public:
    KindredRow(KindredEntry app, const std::string& language, const KindredSymbols& symbols, QWidget* parent = nullptr);

    const KindredEntry& app() const { return app_; }
    // The symbol the tile shows: the entry's when the table has it, else
    // "app.fill".
    const std::string& tileSymbol() const { return tileSymbol_; }
    QColor tileColour() const { return tintColor(app_.tint); }

    // The colour of a tint name, by exact name; anything else is blue.
    static QColor tintColor(std::string_view tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KindredEntry app_;
    std::string tileSymbol_;
};

// The last row of a direct build: the page of all the maker's Mac apps.
class SeeAllMacAppsRow final : public QAbstractButton {
    Q_OBJECT

public:
    SeeAllMacAppsRow(std::string utmSource, const std::string& language, const KindredSymbols& symbols,
                     const KindredHosts& hosts = KindredHosts::standard(), QWidget* parent = nullptr);

    // "https://<maker's site>/mac?utm_source=…&utm_content=all"; the source
    // is "mac-app" when `utmSource` is no slug.
    const std::string& link() const { return link_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string link_;
};

class KindredListView final : public QWidget {
    Q_OBJECT

public:
    // A list over the standard loader for the config's bundle identifier,
    // filled from the memory copy when there is one.
    explicit KindredListView(const KindredConfig& config, KindredViewEnvironment environment = {},
                             QWidget* parent = nullptr);
    // A list the host made itself.
    explicit KindredListView(std::unique_ptr<KindredList> list, KindredViewEnvironment environment = {},
                             QWidget* parent = nullptr);
    ~KindredListView() override;

    // "More Mac Apps": a window title.
    static QString title(std::string_view language = KindredLanguage::libraryLanguage());
    // "More Mac Apps…": a menu item that opens the list.
    static QString menuTitle(std::string_view language = KindredLanguage::libraryLanguage());
    // "<host> is made by Brindlemoor, who also make other small Mac apps."
    static QString madeBy(std::string_view hostName, std::string_view language = KindredLanguage::libraryLanguage());

    KindredList& list() { return *list_; }
    const std::string& language() const { return environment_.language; }

    // A new row for an entry (its label, hint and click set up), or null
    // when the entry's link does not form.
    KindredRow* row(const KindredEntry& entry);
    // The footer sentence for the list's configuration.
    QString footer() const;

    // What is shown now: the entry rows in order, the See-all row (null in
    // a build that is not direct) and the footer.
    QList<KindredRow*> rows() const;
    SeeAllMacAppsRow* seeAllRow() const { return seeAll_; }
    QLabel* footerLabel() const { return footer_; }

    // The refreshes started by showing the view that have not ended yet.
    int refreshesRunning() const { return refreshing_; }

signals:
    // A refresh started by showing the view has ended.
    void refreshEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void rebuildRows();
    void open(const std::string& url);

    std::unique_ptr<KindredList> list_;
    KindredViewEnvironment environment_;
    KindredSubscription subscription_;
    QWidget* section_ = nullptr;
    QVBoxLayout* sectionLayout_ = nullptr;
    SeeAllMacAppsRow* seeAll_ = nullptr;
    QLabel* footer_ = nullptr;
    int refreshing_ = 0;
};

}  // namespace KindredKit
