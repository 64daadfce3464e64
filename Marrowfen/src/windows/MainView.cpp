#include "Marrowfen/windows/MainView.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/widgets/DisplayText.h"
#include "Marrowfen/widgets/PaneHeader.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/windows/HelpView.h"
#include "Marrowfen/windows/HistoryView.h"
#include "Marrowfen/windows/SetupView.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace Marrowfen {

namespace {

constexpr int badgeRole = Qt::UserRole + 1;
constexpr int paneRole = Qt::UserRole + 2;

// A notice is read whole up to this many characters (a path copied from a
// command can make it megabytes long); its tooltip and accessible name hold
// its beginning and end up to the second count.
constexpr qsizetype wholeNoticeCharacters = 100'000;
constexpr qsizetype noticeTipCharacters = 4'000;

// Sidebar rows with their badge, a rounded count at the trailing edge.
class BadgeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int badge = index.data(badgeRole).toInt();
        if (badge <= 0) return;
        const QString text = QString::number(badge);
        QFont font = Style::withWeight(Style::font(Style::TextStyle::caption), QFont::DemiBold);
        const QFontMetrics metrics(font);
        const int height = metrics.height() + 2;
        const int width = std::max(height, metrics.horizontalAdvance(text) + 10);
        const QRect box(option.rect.right() - 8 - width, option.rect.center().y() - height / 2, width, height);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Style::colour(Style::Colour::secondary, 0.25));
        painter->drawRoundedRect(box, height / 2.0, height / 2.0);
        painter->setPen(Style::colour(Style::Colour::primary));
        painter->setFont(font);
        painter->drawText(box, Qt::AlignCenter, text);
        painter->restore();
    }
};

// The notice bar's background: the window colour, a line on top.
class NoticeBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window).darker(103));
        painter.setPen(Style::colour(Style::Colour::separator));
        painter.drawLine(rect().topLeft(), rect().topRight());
    }
};

}  // namespace

MainView::MainView(AppModel& model, MainViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
    setObjectName(QStringLiteral("mainView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    sidebar_ = new QListWidget(split);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setItemDelegate(new BadgeDelegate(sidebar_));
    sidebar_->setMinimumWidth(sidebarMinimumWidth);
    sidebar_->setIconSize(QSize(16, 16));
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setSpacing(2);
    for (Pane pane : allPanes) {
        // The symbol in the accent colour, and in the selection's text
        // colour on the selected row.
        const std::string symbol = paneSymbol(pane).toStdString();
        QIcon icon;
        for (int size : {16, 32}) {
            icon.addPixmap(Symbols::pixmap(symbol, Style::colour(Style::Colour::accent), size), QIcon::Normal);
            icon.addPixmap(Symbols::pixmap(symbol, sidebar_->palette().color(QPalette::HighlightedText), size),
                           QIcon::Selected);
        }
        auto* item = new QListWidgetItem(icon, paneTitle(pane), sidebar_);
        item->setData(paneRole, static_cast<int>(pane));
        item->setData(Qt::AccessibleTextRole, paneTitle(pane));
    }
    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        // A cleared selection, or the pane already shown, changes nothing.
        if (row < 0 || row >= int(allPanes.size())) {
            refreshSelection();
            return;
        }
        const Pane chosen = allPanes[std::size_t(row)];
        if (chosen != model_.pane.get()) model_.pane.set(chosen);
    });

    auto* detail = new QWidget(split);
    detail->setObjectName(QStringLiteral("detail"));
    auto* stack = new QVBoxLayout(detail);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    scroll_ = new QScrollArea(detail);
    scroll_->setObjectName(QStringLiteral("paneScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stack->addWidget(scroll_, 1);

    noticeBar_ = new NoticeBar(detail);
    noticeBar_->setObjectName(QStringLiteral("noticeBar"));
    auto* bar = new QHBoxLayout(noticeBar_);
    bar->setContentsMargins(10, 10, 10, 10);
    noticeMark_ = new SymbolImage(QStringLiteral("checkmark.circle.fill"), Style::colour(Style::Colour::green), 16);
    noticeMark_->setObjectName(QStringLiteral("noticeMark"));
    bar->addWidget(noticeMark_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    noticeText_ = new ClampedLabel(QString(), 2, noticeBar_);
    noticeText_->setObjectName(QStringLiteral("noticeText"));
    noticeText_->installEventFilter(this);
    texts->addWidget(noticeText_);
    // The whole notice, opened by "Show All": plain text the user can
    // select and copy, scrolling past its twelve lines.
    noticeWhole_ = new QPlainTextEdit(noticeBar_);
    noticeWhole_->setObjectName(QStringLiteral("noticeWhole"));
    noticeWhole_->setReadOnly(true);
    noticeWhole_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    noticeWhole_->setFrameShape(QFrame::NoFrame);
    noticeWhole_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    noticeWhole_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    noticeWhole_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    noticeWhole_->document()->setDocumentMargin(0);
    noticeWhole_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    noticeWhole_->viewport()->setAutoFillBackground(false);
    noticeWhole_->installEventFilter(this);
    noticeWhole_->hide();
    texts->addWidget(noticeWhole_);
    bar->addLayout(texts, 1);
    noticeShowAll_ = new QPushButton(QStringLiteral("Show All"), noticeBar_);
    noticeShowAll_->setObjectName(QStringLiteral("noticeShowAll"));
    static_cast<QPushButton*>(noticeShowAll_)->setFlat(true);
    // Its room stays when it is hidden, so the notice's lines do not
    // depend on whether it shows.
    QSizePolicy keepRoom = noticeShowAll_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    noticeShowAll_->setSizePolicy(keepRoom);
    noticeShowAll_->hide();
    connect(noticeShowAll_, &QAbstractButton::clicked, this, [this] {
        setNoticeOpen(!noticeOpen_);
        // Closed after its notice has gone, the bar goes too.
        refreshNotice();
    });
    bar->addWidget(noticeShowAll_, 0, Qt::AlignVCenter);
    stack->addWidget(noticeBar_);

    split->addWidget(sidebar_);
    split->addWidget(detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({sidebarIdealWidth, 10000});

    watches_.push_back(model_.pane.observe([this](Pane pane) { showPane(pane); }));
    const auto badges = [this](const auto&) { refreshBadges(); };
    watches_.push_back(model_.trusted.observe(badges));
    watches_.push_back(model_.extensionEnabled.observe(badges));
    watches_.push_back(model_.accessibilityAvailable.observe(badges));
    watches_.push_back(model_.extensionAvailable.observe(badges));
    watches_.push_back(model_.undo.observe(badges));
    watches_.push_back(model_.lastNotice.observe([this](const auto&) { refreshNotice(); }));
    watches_.push_back(model_.noticeKind.observe([this](const auto&) { refreshNotice(); }));
    showPane(model_.pane.get());
    refreshBadges();
    refreshNotice();
}

MainView::~MainView() = default;

int MainView::badgeCount(Pane pane) const {
    switch (pane) {
    case Pane::overview:
        return setupBadge(SetupState::of(model_));
    case Pane::history:
        return static_cast<int>(model_.undo.get().entries.size());
    case Pane::settings:
    case Pane::help:
        return 0;
    }
    return 0;
}

void MainView::refreshSelection() {
    const int row = int(std::find(allPanes.begin(), allPanes.end(), model_.pane.get()) - allPanes.begin());
    const QSignalBlocker block(sidebar_);
    sidebar_->setCurrentRow(row);
}

void MainView::showPane(Pane pane) {
    refreshSelection();
    QWidget* view = nullptr;
    switch (pane) {
    case Pane::overview:
        view = new SetupView(model_, SetupActions{services_.startKeyTap, services_.closeWindow});
        break;
    case Pane::settings:
        view = new SettingsView(model_, services_.folderPicker, services_.terminalInstalled, services_.home);
        break;
    case Pane::history:
        view = new HistoryView(model_, services_.home);
        break;
    case Pane::help:
        view = new HelpView(services_.network, services_.footer);
        break;
    }
    // Padded by 24 on every edge, at most 900 wide with the padding, at the
    // leading edge of a wider column.
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("paneHolder"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* padded = new QWidget();
    padded->setObjectName(QStringLiteral("paddedPane"));
    padded->setMaximumWidth(paneMaximumWidth);
    auto* inner = new QVBoxLayout(padded);
    inner->setContentsMargins(panePadding, panePadding, panePadding, panePadding);
    inner->addWidget(view);
    inner->addStretch(1);
    row->addWidget(padded, 1);
    row->addStretch(0);
    paneView_ = view;
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(holder);
}

void MainView::refreshBadges() {
    for (int row = 0; row < sidebar_->count(); ++row) {
        sidebar_->item(row)->setData(badgeRole, badgeCount(allPanes[std::size_t(row)]));
    }
}

void MainView::refreshNotice() {
    const auto& notice = model_.lastNotice.get();
    // An opened notice stays while the user reads it, also once the notice
    // line was cleared.
    if (!notice && noticeOpen_) return;
    const QString text = notice ? displayText(*notice, wholeNoticeCharacters) : QString();
    if (text != noticeShown_) {
        noticeShown_ = text;
        setNoticeOpen(false);
    }
    noticeText_->setText(text);
    const QString tip = elidedForDisplay(text, noticeTipCharacters);
    noticeBar_->setAccessibleName(tip);
    // Rich text only so that the tooltip wraps; the notice stays plain.
    noticeBar_->setToolTip(tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal));
    noticeBar_->setVisible(notice.has_value());
    refreshShowAll();
    // A success has the green check, a failure or refusal the orange
    // warning; plain information has no mark.
    switch (model_.noticeKind.get()) {
    case NoticeKind::success:
        noticeMark_->setSymbol(QStringLiteral("checkmark.circle.fill"));
        noticeMark_->setColour(Style::colour(Style::Colour::green));
        noticeMark_->setVisible(true);
        break;
    case NoticeKind::failure:
        noticeMark_->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
        noticeMark_->setColour(Style::colour(Style::Colour::orange));
        noticeMark_->setVisible(true);
        break;
    case NoticeKind::information:
        noticeMark_->setVisible(false);
        break;
    }
}

void MainView::setNoticeOpen(bool open) {
    noticeOpen_ = open;
    if (open) noticeWhole_->setPlainText(noticeShown_);
    noticeText_->setVisible(!open);
    noticeWhole_->setVisible(open);
    noticeShowAll_->setText(open ? QStringLiteral("Show Less") : QStringLiteral("Show All"));
    // Beside the first line of the opened text, else centred.
    const Qt::Alignment beside = open ? Qt::AlignTop : Qt::AlignVCenter;
    noticeBar_->layout()->setAlignment(noticeMark_, beside);
    noticeBar_->layout()->setAlignment(noticeShowAll_, beside);
    if (open) refreshNoticeSize();
    refreshShowAll();
}

void MainView::refreshShowAll() {
    noticeShowAll_->setVisible(noticeOpen_ || noticeText_->isCutAt(noticeText_->width()));
}

void MainView::refreshNoticeSize() {
    // As high as its lines at this width, up to twelve; past them it
    // scrolls.
    const QFont font = noticeWhole_->font();
    int width = noticeWhole_->width();
    const auto lines = [&] { return int(clampedLines(noticeShown_, font, width, noticeOpenLines + 1).size()); };
    if (lines() > noticeOpenLines) width -= noticeWhole_->verticalScrollBar()->sizeHint().width();
    const int shown = std::clamp(lines(), 1, noticeOpenLines);
    // A few pixels to spare, so the last line is never cut at its foot.
    noticeWhole_->setFixedHeight(shown * QFontMetrics(font).lineSpacing() + 4);
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == noticeText_) refreshShowAll();
        if (watched == noticeWhole_ && noticeOpen_) refreshNoticeSize();
    }
    return QWidget::eventFilter(watched, event);
}

void MainView::onAppear() {
    model_.layers().windowOpener.store(services_.openWindow);
    // Already regular when the window was opened through the opener.
    AppActivation& activation = model_.layers().activation;
    if (activation.policy() != ActivationPolicy::regular) activation.setPolicy(ActivationPolicy::regular);
    model_.refreshPermissions();
    // The notice bar shows what was held for the user.
    model_.noticeSeen();
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    onAppear();
}

}  // namespace Marrowfen
