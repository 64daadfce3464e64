/*
 * Shows the settings pane and keeps it in step with the model in both directions. A choice made
 * here goes through edit(), which changes a copy of the configuration and sets it on the model.
 * Changes come back through four observers that all run refresh(), which writes the pane from the
 * model with the widgets' signals blocked, so that drawing a value isn't taken for a choice. Open
 * at Login goes to the model directly and not through the configuration, and the Send To card
 * looks after itself. The terminal picker depends on what is installed, so it is also filled anew
 * each time it opens.
 */
#include "Marrowfen/windows/SettingsView.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/widgets/Card.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/TerminalLauncher.h"
#include "Marrowfen/model/DesktopText.h"
#include "Marrowfen/widgets/PaneHeader.h"
#include "Marrowfen/windows/SendToSettings.h"
#include "Marrowfen/widgets/Style.h"
#include "MarrowfenKit/PathStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace Marrowfen {

using MarrowfenKit::PathStyle;
using MarrowfenKit::TerminalApp;

QString terminalItemTitle(TerminalApp app, bool installed) {
    // The length is passed along with the pointer, so the title need not end in a null character.
    QString text = QString::fromUtf8(MarrowfenKit::title(app).data(), qsizetype(MarrowfenKit::title(app).size()));
    if (!installed) text += QStringLiteral(" (not installed)");
    return text;
}

// The system's terminal comes first and is offered without asking the lookup, so the result is
// never empty. The others follow in the order of allTerminalApps, provided that terminalPrograms()
// has something for them and the lookup says they are installed. With no lookup set, the system's
// terminal is the only one.
std::vector<TerminalApp> offeredTerminals(const TerminalLookup& isInstalled) {
    std::vector<TerminalApp> offered{TerminalApp::terminal};
    for (TerminalApp app : MarrowfenKit::allTerminalApps) {
        // The system's terminal is in the list already and would otherwise appear twice.
        if (app == TerminalApp::terminal || terminalPrograms(app).empty()) continue;
        if (isInstalled && isInstalled(app)) offered.push_back(app);
    }
    return offered;
}

// A stored terminal that isn't offered, such as one removed since it was picked, is shown as the
// system's. As offeredTerminals() always includes that one, the result is always an entry of its
// list.
TerminalApp shownTerminal(TerminalApp stored, const std::vector<TerminalApp>& offered) {
    return std::find(offered.begin(), offered.end(), stored) != offered.end() ? stored : TerminalApp::terminal;
}

namespace {

// A pop-up picker of the scrolling pane. The wheel scrolls the pane, never
// the choice: a picker passing under the pointer while the user scrolls
// would otherwise stop the scrolling and change a setting unseen. When
// `beforePopup` is set, it runs each time the picker opens.
class PanePicker final : public QComboBox {
public:
    std::function<void()> beforePopup;

    void showPopup() override {
        // Has to run before the base class opens the list, so that the items it changes are the
        // ones shown.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }

protected:
    // An ignored event goes on to the parent widget, which is how the wheel reaches the scrolling
    // pane.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

QCheckBox* makeSwitch(const QString& text, const char* objectName) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

// The label, then the picker, at most 360 wide, at the leading edge.
QWidget* labelledPicker(const QString& label, QComboBox* picker) {
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = Style::label(label, Style::TextStyle::body);
    row->addWidget(text);
    picker->setMaximumWidth(SettingsView::pickerMaximumWidth);
    row->addWidget(picker, 1);
    // The picker takes the free width first, up to its maximum; this item takes the rest and so
    // keeps the label and the picker together at the leading edge.
    row->addStretch(0);
    return holder;
}

QLabel* caption(const QString& text) {
    auto* label = Style::label(text, Style::TextStyle::caption, Style::Colour::secondary);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Hands the callable a copy of the current configuration, so the fields it doesn't touch keep
// their values. The handlers below each pass a lambda that sets one field.
template <class Edit>
void SettingsView::edit(Edit&& change) {
    auto config = model_.config.get();
    change(config);
    model_.config.set(std::move(config));  // an equal value writes nothing
}

// The order matters: first the widgets, then their connections, then the observers, and refresh()
// at the end. refresh() uses nearly all the widgets, and until it has run the switches show no
// stored value and the terminal picker is empty.
SettingsView::SettingsView(AppModel& model, FolderPicker& picker, TerminalLookup isInstalled, Platform::FileURL home,
                           QWidget* parent)
    : QWidget(parent), model_(model), isInstalled_(std::move(isInstalled)) {
    setObjectName(QStringLiteral("settingsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(new PaneHeader(QStringLiteral("Settings"), QStringLiteral("Saved as you change them.")));
    const QColor accent = Style::colour(Style::Colour::accent);

    // The title stays empty here because it depends, like the symbol, on whether keys can be
    // watched; refresh() sets both.
    keys_ = new Card(QString(), QStringLiteral("keyboard"), accent);
    keys_->setObjectName(QStringLiteral("keysCard"));
    cutPaste_ = makeSwitch(desktopText("{cutKey} cuts, {pasteKey} moves (true Cut and Paste)"), "cutPaste");
    showCutHUD_ = makeSwitch(QStringLiteral("Show a reminder while files are cut"), "showCutHUD");
    goToShortcut_ = makeSwitch(
        desktopText("{goToKey} opens Go to Path ({fileManager}'s own location bar stays in its menu)"), "goToShortcut");
    keysCaption_ =
        caption(desktopText("These only work in {fileManager}, and never while you're typing a name or searching."));
    keysCaption_->setObjectName(QStringLiteral("keysCaption"));
    keys_->addContent(cutPaste_);
    keys_->addContent(showCutHUD_);
    keys_->addContent(goToShortcut_);
    keys_->addContent(keysCaption_);
    column->addWidget(keys_);

    auto* newFile = new Card(QStringLiteral("New File"), QStringLiteral("doc.badge.plus"), accent);
    renameNewFiles_ = makeSwitch(QStringLiteral("Start renaming a new file right away"), "renameNewFiles");
    newFile->addContent(renameNewFiles_);
    auto* templatesRow = new QWidget();
    auto* templates = new QHBoxLayout(templatesRow);
    templates->setContentsMargins(0, 0, 0, 0);
    templates->addWidget(new ClampedLabel(QStringLiteral("Your own templates: any file you put in the Templates folder "
                                                         "shows under New File › From My Templates."),
                                          2),
                         1);
    auto* openTemplates = new QPushButton(QStringLiteral("Open Templates Folder"));
    openTemplates->setObjectName(QStringLiteral("openTemplatesFolder"));
    connect(openTemplates, &QPushButton::clicked, this, [this] { model_.openTemplatesFolder(); });
    templates->addWidget(openTemplates, 0, Qt::AlignVCenter);
    newFile->addContent(templatesRow);
    column->addWidget(newFile);

    // home is moved into the card, so nothing below may use it.
    column->addWidget(new SendToSettings(model_, picker, std::move(home), this));

    auto* paths = new Card(QStringLiteral("Copy as Path and Terminal"), QStringLiteral("apple.terminal"), accent);
    // beforePopup is set through this local pointer, as PanePicker is known only in this .cpp and
    // the member can't be declared with that type. Filling the list at each opening catches
    // terminals installed or removed while the pane is showing.
    auto* terminal = new PanePicker();
    terminal->beforePopup = [this] { refreshTerminalTitles(); };
    terminal_ = terminal;
    terminal_->setObjectName(QStringLiteral("terminalPicker"));
    pathStyle_ = new PanePicker();
    pathStyle_->setObjectName(QStringLiteral("pathStylePicker"));
    for (PathStyle style : MarrowfenKit::allPathStyles) {
        const auto title = MarrowfenKit::title(style);
        // The enum value travels as the item's data, so that neither the handler nor refresh()
        // depends on the order of the items.
        pathStyle_->addItem(QString::fromUtf8(title.data(), qsizetype(title.size())), static_cast<int>(style));
    }
    paths->addContent(labelledPicker(QStringLiteral("Open Terminal Here uses"), terminal_));
    paths->addContent(labelledPicker(QStringLiteral("Tray menu Copy as Path uses"), pathStyle_));
    column->addWidget(paths);

    auto* general = new Card(QStringLiteral("General"), QStringLiteral("gearshape"), accent);
    openAtLogin_ = makeSwitch(QStringLiteral("Open at Login"), "openAtLogin");
    general->addContent(openAtLogin_);
    lives_ = new ClampedLabel(QString(), 2);
    lives_->setObjectName(QStringLiteral("livesIn"));
    auto* lives = lives_;
    lives->setFont(Style::font(Style::TextStyle::caption));
    lives->setColour(Style::colour(Style::Colour::secondary));
    general->addContent(lives);
    column->addWidget(general);

    // toggled is also sent when code calls setChecked(). The switches connected this way must
    // therefore have their signals blocked in refresh(); a new switch needs a blocker there too.
    connect(cutPaste_, &QCheckBox::toggled, this, [this](bool on) { edit([on](auto& c) { c.cutPaste = on; }); });
    connect(showCutHUD_, &QCheckBox::toggled, this, [this](bool on) { edit([on](auto& c) { c.showCutHUD = on; }); });
    connect(goToShortcut_, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](auto& c) { c.goToShortcut = on; }); });
    connect(renameNewFiles_, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](auto& c) { c.renameNewFiles = on; }); });
    // activated is sent only for a choice by the user. The system's terminal shown in place of a
    // missing one is thus not stored unless the user picks it.
    connect(terminal_, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        const auto app = static_cast<TerminalApp>(terminal_->itemData(index).toInt());
        edit([app](auto& c) { c.terminal = app; });
    });
    connect(pathStyle_, &QComboBox::activated, this, [this](int index) {
        const auto style = static_cast<PathStyle>(pathStyle_->itemData(index).toInt());
        edit([style](auto& c) { c.pathStyle = style; });
    });
    connect(openAtLogin_, &QCheckBox::clicked, this, [this](bool on) {
        // The box shows the service's real status once it has answered,
        // also after a refusal.
        model_.setOpenAtLogin(on);
    });

    // All four sources run the same full refresh(), because some widgets depend on more than one
    // of them: the reminder's switch needs both the configuration and accessibilityAvailable.
    watch_ = model_.config.observe([this](const auto&) { refresh(); });
    bridgeWatch_ = model_.bridge.observe([this](const auto&) { refresh(); });
    keysWatch_ = model_.accessibilityAvailable.observe([this](const auto&) { refresh(); });
    loginWatch_ = model_.openAtLogin.observe([this](const auto&) { refresh(); });
    refresh();
}

SettingsView::~SettingsView() = default;

// Without a lookup every terminal counts as not installed; the test also keeps an empty
// std::function from being called, which would throw.
bool SettingsView::isInstalled(TerminalApp app) const {
    return isInstalled_ ? isInstalled_(app) : false;
}

// Runs from refresh() and before the picker opens. When refresh() calls it, terminal_ is blocked
// already; a QSignalBlocker restores the state it found, so the picker is still blocked on return.
void SettingsView::refreshTerminalTitles() {
    // The terminals installed now, the stored one chosen when it is among
    // them; else the system's, which is what Open Terminal Here then runs.
    // The stored value stays as it is until the user picks another.
    const QSignalBlocker block(terminal_);
    const auto offered = offeredTerminals(isInstalled_);
    terminal_->clear();
    // Only the system's terminal can get the "(not installed)" ending here, since the others are
    // offered only when the lookup says yes.
    for (TerminalApp app : offered) terminal_->addItem(terminalItemTitle(app, isInstalled(app)), static_cast<int>(app));
    const TerminalApp shown = shownTerminal(model_.config.get().terminal, offered);
    terminal_->setCurrentIndex(terminal_->findData(static_cast<int>(shown)));
}

void SettingsView::refresh() {
    const auto& config = model_.config.get();
    // Without the blockers a setChecked() that changes a switch would run its handler, and edit()
    // would set the configuration while this method is still reading it through a reference.
    const QSignalBlocker b1(cutPaste_), b2(showCutHUD_), b3(goToShortcut_), b4(renameNewFiles_), b5(terminal_),
        b6(pathStyle_), b7(openAtLogin_);
    // The key options exist only where the session's keys can be watched
    // (the permission for that exists here); the reminder also shows for a
    // cut made in the file manager itself, so it stays.
    const bool keys = model_.accessibilityAvailable.get();
    keys_->setTitle(keys ? desktopText("Keys in {fileManager}") : QStringLiteral("Cut and Paste"));
    keys_->setSymbol(keys ? QStringLiteral("keyboard") : QStringLiteral("scissors"));
    cutPaste_->setVisible(keys);
    goToShortcut_->setVisible(keys);
    keysCaption_->setVisible(keys);
    cutPaste_->setChecked(config.cutPaste);
    showCutHUD_->setChecked(config.showCutHUD);
    // Where keys can be watched, the reminder is greyed out while Cut and Paste is off. Where they
    // can't, the Cut and Paste switch is hidden, so the reminder stays enabled whatever cutPaste
    // holds; otherwise the user could not get it back from here.
    showCutHUD_->setEnabled(config.cutPaste || !keys);
    goToShortcut_->setChecked(config.goToShortcut);
    renameNewFiles_->setChecked(config.renameNewFiles);
    // Offered only where the rename key can reach the file manager.
    renameNewFiles_->setVisible(model_.bridge.get().startRename);
    refreshTerminalTitles();
    lives_->setText(desktopText(keys ? "Halvane lives in {tray}; quitting it turns Cut and Paste and {goToKey} off. "
                                       "The Halvane menu in {fileManager} reopens it when needed."
                                     : "Halvane lives in {tray}; quitting it turns Cut and Paste off. The Halvane "
                                       "menu in {fileManager} reopens it when needed."));
    pathStyle_->setCurrentIndex(pathStyle_->findData(static_cast<int>(config.pathStyle)));
    openAtLogin_->setChecked(model_.openAtLogin.get());
}

// No observer tells of a terminal installed while the pane was hidden, so the pane is brought up
// to date each time it is shown.
void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

}  // namespace Marrowfen
