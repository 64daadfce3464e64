/*
 * Shows a KindredList as a scrolling card of rows with a footer, and passes clicked links on. The
 * constructor settles the poster, builds the fixed frame once and then subscribes, so that a
 * change in the list runs rebuildRows(), which throws the old rows away and makes new ones. Clicks
 * on entry rows and on the See-all row meet in open(), which filters the link. Showing the widget
 * starts a refresh whose end is counted back through a QPointer, since the view may be gone by
 * then.
 */
#include "KindredKit/KindredListView.h"

#include "Plinthwork/GuardedPoster.h"
#include "RowParts.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace KindredKit {

using namespace Detail;

namespace {

// The grouped form's one section: a rounded card on the window's colour.
class Section final : public QWidget {
public:
    explicit Section(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half a pixel of inset puts the one-pixel outline on pixel centres, so it is drawn crisp
        // and is not cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor outline = palette().color(QPalette::WindowText);
        outline.setAlphaF(0.12f);
        painter.fillPath(shape, palette().color(QPalette::Base));
        painter.setPen(outline);
        painter.drawPath(shape);
    }
};

// A thin line between two rows, starting after the tiles.
class RowDivider final : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setObjectName(QStringLiteral("divider"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.1f);
        // 60 is the row's left margin of 12, the tile's 36 and the spacing of 12, so the line
        // starts where the texts do. It has to follow when rowLayout() or the tile size changes.
        painter.fillRect(QRect(60, 0, width() - 60, 1), colour);
    }
};

// The accessibility label of a row: where the link goes, with the entry's
// name in the view's language.
std::string rowLabel(const KindredEntry& entry, const std::string& language, const KindredHosts& hosts) {
    const std::string& name = entry.nameIn(language);
    if (entry.isAppStore(hosts)) return KindredTexts::opensInAppStore(name, language);
    if (entry.isMakerSite(hosts)) return KindredTexts::opensOnMakerSite(name, language, hosts);
    return KindredTexts::opensInBrowser(name, language);
}

std::unique_ptr<KindredList> standardList(const KindredConfig& config) {
    std::optional<std::string_view> bundle;
    // The view points into config's own string, so it is good for as long as config is, which
    // covers the loader call below.
    if (config.bundleID) bundle = *config.bundleID;
    return std::make_unique<KindredList>(config, KindredLoader::standard(bundle), KindredList::MemoryCopy::used);
}

}  // namespace

KindredListView::KindredListView(const KindredConfig& config, KindredViewEnvironment environment, QWidget* parent)
    : KindredListView(standardList(config), std::move(environment), parent) {}

KindredListView::KindredListView(std::unique_ptr<KindredList> list, KindredViewEnvironment environment, QWidget* parent)
    : QWidget(parent), list_(std::move(list)), environment_(std::move(environment)) {
    // This has to be settled before the view can be shown, because showEvent() hands post to the
    // list without checking it.
    if (!environment_.post) {
        // What a refresh brings runs while the application object lives: it
        // updates the memory copy even when the view is gone by then.
        environment_.post = [poster = Plinthwork::GuardedPoster::forApplication()](std::function<void()> task) {
            poster.post(std::move(task));
        };
    }
    build();
    // Subscribing comes after build(), as rebuildRows() needs section_ and sectionLayout_. The
    // subscription is declared after list_ and so is destroyed before it, and no callback reaches
    // a half-destroyed view.
    subscription_ = list_->subscribe([this] { rebuildRows(); });
}

KindredListView::~KindredListView() = default;

QString KindredListView::title(std::string_view language) {
    return QString::fromStdString(KindredTexts::title(language));
}

QString KindredListView::menuTitle(std::string_view language) {
    return QString::fromStdString(KindredTexts::menuTitle(language));
}

QString KindredListView::madeBy(std::string_view hostName, std::string_view language) {
    return QString::fromStdString(KindredTexts::madeBy(hostName, language));
}

// The row comes back without a parent, so the caller owns it until it is put into a widget;
// rebuildRows() does that for the rows it makes.
KindredRow* KindredListView::row(const KindredEntry& entry) {
    const auto link = entry.link(list_->config().utmSource, list_->hosts());
    if (!link) return nullptr;
    auto* row = new KindredRow(entry, environment_.language, environment_.symbols);
    row->setAccessibleName(QString::fromStdString(rowLabel(entry, environment_.language, list_->hosts())));
    row->setAccessibleDescription(QString::fromStdString(entry.detailIn(environment_.language)));
    // The closure keeps its own copy of the link, so a click does not depend on the entry still
    // being in the list. With the view as context, the connection ends when the view does.
    connect(row, &QAbstractButton::clicked, this, [this, url = *link] { open(url); });
    return row;
}

QString KindredListView::footer() const {
    if (list_->config().isDirect) {
        return QString::fromStdString(KindredTexts::footerDirect(environment_.language, list_->hosts()));
    }
    return QString::fromStdString(KindredTexts::footerAppStore(environment_.language));
}

// Reads the rows back from the layout, so there is no second list to keep in step. The cast gives
// null for dividers and for the See-all row, which are left out.
QList<KindredRow*> KindredListView::rows() const {
    QList<KindredRow*> shown;
    for (int i = 0; i < sectionLayout_->count(); ++i) {
        if (auto* row = qobject_cast<KindredRow*>(sectionLayout_->itemAt(i)->widget())) shown.append(row);
    }
    return shown;
}

void KindredListView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("kindredScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(6);
    section_ = new Section(content);
    section_->setObjectName(QStringLiteral("kindredSection"));
    sectionLayout_ = new QVBoxLayout(section_);
    sectionLayout_->setContentsMargins(0, 4, 0, 4);
    sectionLayout_->setSpacing(0);
    form->addWidget(section_);

    // The text is set once and not touched by rebuildRows(): it depends on the configuration,
    // hosts and language, not on the entries.
    footer_ = plainLabel(footer(), scaledFont(10, QFont::Normal), secondaryText(palette()), content);
    footer_->setObjectName(QStringLiteral("kindredFooter"));
    footer_->setContentsMargins(12, 0, 12, 0);
    form->addWidget(footer_);
    // The stretch takes the spare height, which keeps a short list at the top of the scroll area.
    form->addStretch(1);
    scroll->setWidget(content);
    rebuildRows();
}

void KindredListView::rebuildRows() {
    // takeAt() hands over the layout item but not its widget, so the two are disposed of apart.
    // The widget is hidden at once and deleted later, because the rebuild may be running inside a
    // click signal of that very row.
    while (QLayoutItem* item = sectionLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    seeAll_ = nullptr;
    QList<QWidget*> shown;
    for (const KindredEntry& entry : list_->apps()) {
        if (KindredRow* made = row(entry)) shown.append(made);
    }
    if (list_->config().isDirect) {
        seeAll_ = new SeeAllMacAppsRow(list_->config().utmSource, environment_.language, environment_.symbols,
                                       list_->hosts());
        connect(seeAll_, &QAbstractButton::clicked, this, [this] { open(seeAll_->link()); });
        shown.append(seeAll_);
    }
    // Dividers go between rows, not around them: three entries and a See-all row make four rows,
    // three dividers and seven layout items.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            sectionLayout_->addWidget(new RowDivider(section_));
        }
        shown[i]->setParent(section_);
        sectionLayout_->addWidget(shown[i]);
        // setParent() leaves a widget hidden, so each row has to be shown again explicitly.
        shown[i]->show();
    }
    // An empty section (a list with nothing to show in a store build) takes
    // no room.
    section_->setVisible(!shown.isEmpty());
}

void KindredListView::open(const std::string& url) {
    // Only a web link leaves the view: never a file, a program or a command.
    if (!isOpenableLink(url)) return;
    if (environment_.openURL) {
        environment_.openURL(url);
    } else {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    }
}

void KindredListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and do not start a refresh.
    if (event->spontaneous() || !list_->config().allowsNetwork) return;
    // Counted before the call, so that the callback finds its own refresh in the count whenever it
    // runs. Two shows in quick succession give a count of 2.
    ++refreshing_;
    list_->refresh(environment_.post, [view = QPointer<KindredListView>(this)] {
        if (!view) return;
        --view->refreshing_;
        emit view->refreshEnded();
    });
}

}  // namespace KindredKit
