/*
 * Puts a KindredKit list into the application: a view that hosts it, a window around that view,
 * and a footer whose button runs a callback. The view makes the config, gets a list for it, and
 * passes the list on with an environment that opens links through the workspace and draws with the
 * application's symbols. The window is built at the first show() and reused after closing, so the
 * list is made once per window.
 */
#include "Marrowfen/windows/KindredView.h"

#include "Marrowfen/model/AppIdentity.h"
#include "Marrowfen/Desktop/AppActivation.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/Desktop/Workspace.h"
#include "Marrowfen/widgets/Style.h"
#include "Marrowfen/widgets/Symbols.h"
#include "Marrowfen/windows/WindowPlacement.h"
#include "KindredKit/KindredSettings.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace Marrowfen {

namespace {

// The lambdas capture nothing, so the returned object depends on no local and can be kept by
// whoever receives it.
KindredKit::KindredSymbols applicationSymbols() {
    KindredKit::KindredSymbols symbols;
    symbols.has = [](std::string_view name) { return Symbols::has(name); };
    symbols.pixmap = [](std::string_view name, const QColor& colour, int size, qreal ratio) {
        return Symbols::pixmap(name, colour, size, ratio);
    };
    return symbols;
}

}  // namespace

KindredKit::KindredConfig KindredView::config() {
    std::optional<std::string> identifier;
    // A missing name and an empty one are treated alike: the identifier stays unset instead of
    // becoming an empty string.
    if (const auto name = AppIdentity::current().name; name && !name->isEmpty()) identifier = name->toStdString();
    // Without a feed to read, the list shows the copy that comes with the
    // program and asks the network for nothing.
    return KindredKit::KindredConfig("halvane", std::string("halvane"), KindredKit::Distribution::direct, identifier,
                                     KindredKit::KindredSettings::hasPublicFeed() ? KindredKit::NetworkUse::allowed
                                                                                  : KindredKit::NetworkUse::denied);
}

std::unique_ptr<KindredKit::KindredList> KindredView::standardList(const KindredKit::KindredConfig& config) {
    std::optional<std::string_view> identifier;
    // This borrows the characters held by config instead of copying them, and stays unset when
    // config has no bundleID.
    if (config.bundleID) identifier = *config.bundleID;
    return std::make_unique<KindredKit::KindredList>(config, KindredKit::KindredLoader::standard(identifier),
                                                     KindredKit::KindredList::MemoryCopy::used);
}

KindredView::KindredView(Workspace& workspace, const ListFactory& factory, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kindredView"));
    setFixedSize(contentSize);
    KindredKit::KindredViewEnvironment environment;
    // The workspace is captured by reference, so it must outlive the list view that holds this
    // function.
    environment.openURL = [&workspace](const std::string& url) { workspace.open(url); };
    environment.symbols = applicationSymbols();
    const KindredKit::KindredConfig made = config();
    // An empty factory means the standard list; a given one receives the same config and replaces
    // it.
    auto list = factory ? factory(made) : standardList(made);
    list_ = new KindredKit::KindredListView(std::move(list), std::move(environment), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_, 0, Qt::AlignCenter);
    list_->setFixedSize(contentSize);
}

KindredWindow::KindredWindow(AppActivation& activation, Workspace& workspace, KindredView::ListFactory factory)
    : activation_(activation), workspace_(workspace), factory_(std::move(factory)) {}

KindredWindow::~KindredWindow() {
    // The window has no Qt parent to delete it, so its owner does. The QPointer is null if no
    // window was built or it is already gone, and deleting null does nothing.
    delete window_.data();
}

void KindredWindow::show() {
    QPointer<QWidget>& window = window_;
    if (window.isNull()) {
        // CustomizeWindowHint drops the default window buttons, so only the title and the close
        // button named here are asked for; the size is fixed below.
        auto* made = new QWidget(
            nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        made->setObjectName(QStringLiteral("kindredWindow"));
        made->setWindowTitle(KindredKit::KindredListView::title());
        // Closing only hides it; the list inside keeps its state.
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(made);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new KindredView(workspace_, factory_, made));
        made->setFixedSize(KindredView::contentSize);
        placeInsideScreen(*made, KindredView::contentSize, QtScreens());
        // Ctrl+W closes it, as it closes the application's other windows.
        auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), made);
        // Since deletion on close is off, close() hides the window and window_ stays valid for the
        // next show().
        QObject::connect(close, &QShortcut::activated, made, &QWidget::close);
        window = made;
    }
    // From here on the steps run on every call, for a new window and a reused one. show() brings
    // back a closed window; raise() and activateWindow() bring forward one that is already open.
    activation_.setPolicy(ActivationPolicy::regular);
    activation_.activate();
    window->show();
    window->raise();
    window->activateWindow();
}

KindredFooter::KindredFooter(std::function<void()> showWindow, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kindredFooter"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* line = Style::label(KindredKit::KindredListView::madeBy(AppIdentity::current().appName().toStdString()),
                              Style::TextStyle::caption, Style::Colour::secondary, this);
    line->setObjectName(QStringLiteral("madeBy"));
    line->setWordWrap(true);
    // The line takes the room a spacer would, so it wraps only when the
    // pane is too narrow for it.
    layout->addWidget(line, 1, Qt::AlignVCenter);
    auto* button = new QPushButton(KindredKit::KindredListView::menuTitle(), this);
    button->setObjectName(QStringLiteral("moreApps"));
    QFont small = button->font();
    // Scales the button's own font by 11/13, so 13 points become 11 and 26 become 22. This needs a
    // font sized in points, as pointSizeF() is -1 for one sized in pixels.
    small.setPointSizeF(small.pointSizeF() * 11.0 / 13.0);
    button->setFont(small);
    connect(button, &QPushButton::clicked, this, [run = std::move(showWindow)] {
        // Calling an empty std::function throws, so without a callback the click does nothing.
        if (run) run();
    });
    layout->addWidget(button, 0, Qt::AlignVCenter);
}

}  // namespace Marrowfen
