#include "Marrowfen/windows/MainView.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/widgets/DisplayText.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/windows/HelpView.h"
#include "Marrowfen/windows/HistoryView.h"
#include "Marrowfen/windows/SetupView.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Marrowfen {

namespace {

constexpr int badgeRole = Qt::UserRole + 1;
constexpr int paneRole = Qt::UserRole + 2;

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
    noticeText_ = new ClampedLabel(QString(), 2, noticeBar_);
    noticeText_->setObjectName(QStringLiteral("noticeText"));
    bar->addWidget(noticeText_, 1);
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
    noticeText_->setText(notice ? displayText(*notice, displayCharactersPerLine * 2) : QString());
    noticeBar_->setAccessibleName(noticeText_->text());
    noticeBar_->setVisible(notice.has_value());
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
