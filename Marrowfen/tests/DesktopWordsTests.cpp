// Every window and menu speaks this desktop: built as this system has them
// (no key source, no Accessibility or file-manager control permission, no
// extension settings page) and again with every permission there but none
// granted, none of them names the original platform's things in any text,
// title, tooltip, placeholder or accessible name. The list of the maker's
// other applications keeps its own texts, which name the platform its
// products are for.

#include "TestRegistry.h"

#include "HeldTransport.h"
#include "Screenshot.h"
#include "ShellFixture.h"
#include "TempDir.h"

#include "KindredKit/KindredListView.h"
#include "KindredKit/KindredTexts.h"
#include "Marrowfen/doubles/FakeScreens.h"
#include "Marrowfen/windows/AboutPanel.h"
#include "Marrowfen/actions/ActionTexts.h"
#include "Marrowfen/actions/Actions.h"
#include "Marrowfen/model/AppIdentity.h"
#include "Marrowfen/panels/CutHUD.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/panels/FloatingPanel.h"
#include "Marrowfen/panels/GoToPanel.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/windows/KindredView.h"
#include "Marrowfen/windows/SceneWindow.h"
#include "Marrowfen/panels/SizePanel.h"
#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/DesktopWords.h"
#include "MarrowfenSync/FileManagerMenu.h"
#include "MarrowfenSync/FinderSync.h"
#include "MarrowfenSync/ServiceMenus.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QtTest>

#include <set>

using namespace Marrowfen;
using MarrowfenTests::ShellFixture;
using Platform::FileURL;

namespace {

// The words that name the original platform's things.
const QRegularExpression& forbidden() {
    // The \b marks keep longer words out: "Machine", "Docker" and "Options" do not match, while
    // "Finder" does even inside another word. Case counts, so "dock" passes. "Command-" needs its
    // hyphen, which finds "Command-C" but leaves the plain word alone.
    static const QRegularExpression pattern(
        QStringLiteral("Finder|⌘|⌥|⌃|⇧|\\bMac\\b|macOS|OS X|System Settings|System Preferences|Touch ID|\\bDock\\b|"
                       "Gatekeeper|AirDrop|iTerm|[Mm]enu bar|\\bOption\\b|Command-|/Volumes|this Mac"));
    return pattern;
}

// One text and where it was found.
struct Text {
    // A path that leads to the text, so a failure says which object to look at.
    QString where;
    QString text;
};

// Gathers texts from three kinds of source, live Qt objects, the extension's menu and the file
// managers' items, with one collect() for each, all ending in add(). Nothing is judged until
// offending() runs, so `allowed` may be filled at any time before that.
class TextCollector {
public:
    // Texts that may keep their words: those of the maker's other
    // applications.
    std::set<QString> allowed;

    // Empty texts are dropped here, so callers need not test for them and count() counts real
    // texts only. Repeated texts are kept, each with its place.
    void add(const QString& where, const QString& text) {
        if (!text.isEmpty()) texts_.push_back({where, text});
    }

    // Every text of `object` and the objects inside it: each string
    // property (text, title, tooltip, placeholder, accessible name and
    // description, window title…), the items of pickers and lists, and the
    // actions of widgets and menus.
    void collect(QObject* object, const QString& where = {}) {
        // An object is read once: a later call with the same one adds nothing. This also keeps an
        // action that is met both through its widget and as a child from being listed twice, and
        // ends any loop between menus and actions.
        if (object == nullptr || !seen_.insert(object).second) return;
        // A QLabel named cutSummary adds "/QLabel#cutSummary" to the path of its parent, and its
        // text is then listed with ".text" after it.
        const QString here = where + u'/' + QString::fromLatin1(object->metaObject()->className()) +
                             (object->objectName().isEmpty() ? QString() : u'#' + object->objectName());
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // name() is a plain C string; as a QByteArray it is compared by content below, not by
            // address.
            const QByteArray name = property.name();
            // objectName and styleSheet hold strings for the code, not words a user reads.
            if (name == "objectName" || name == "styleSheet" || name == "symbol") continue;
            const QVariant value = property.read(object);
            // Only these two types are read. A text kept in a property of another type needs its
            // own step, like those below.
            if (value.typeId() == QMetaType::QString) {
                add(here + u'.' + QString::fromLatin1(name), value.toString());
            } else if (value.typeId() == QMetaType::QStringList) {
                for (const QString& item : value.toStringList()) add(here + u'.' + QString::fromLatin1(name), item);
            }
        }
        // As a property a combo box gives only its current text, so the other items are asked for
        // one by one.
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            for (int i = 0; i < combo->count(); ++i) add(here + QStringLiteral(".item"), combo->itemText(i));
        }
        // A view's cells are in its model and not among its children. A view may have no model
        // yet.
        if (auto* view = qobject_cast<QAbstractItemView*>(object); view != nullptr && view->model() != nullptr) {
            const QAbstractItemModel& model = *view->model();
            for (int column = 0; column < model.columnCount(); ++column) {
                add(here + QStringLiteral(".header"), model.headerData(column, Qt::Horizontal).toString());
                // At most 20 rows of each column are read, which bounds the work for long lists.
                // Only top-level rows are met, since index() gets no parent.
                for (int row = 0; row < std::min(model.rowCount(), 20); ++row) {
                    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)}) {
                        // A role the model does not fill gives an empty string, which add() drops.
                        add(here + QStringLiteral(".cell"), model.index(row, column).data(role).toString());
                    }
                }
            }
        }
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            // A widget can show actions and menus that belong to other objects, and those are not
            // among its children.
            for (QAction* action : widget->actions()) {
                collect(action, here);
                if (action->menu() != nullptr) collect(action->menu(), here);
            }
        }
        // Last come the children, with this object's path in front of theirs.
        for (QObject* child : object->children()) collect(child, here);
    }

    // The extension's menu as the file managers get it.
    void collect(const MarrowfenSync::Menu& menu, const QString& where) {
        add(where, QString::fromStdString(menu.title));
        for (const auto& item : menu.items) {
            add(where, QString::fromStdString(item.title));
            // A submenu is read with the title of its item added to the path; the recursion ends
            // at items without one.
            if (item.submenu) collect(*item.submenu, where + u'/' + QString::fromStdString(item.title));
        }
    }
    void collect(const MarrowfenSync::FileManagerItem& item, const QString& where) {
        add(where, QString::fromStdString(item.label));
        // Here the submenu is a plain list, and an empty one ends the recursion.
        for (const auto& child : item.submenu) collect(child, where + u'/' + QString::fromStdString(item.label));
    }

    // The texts that name the original platform's things.
    QStringList offending() const {
        QStringList found;
        for (const Text& text : texts_) {
            // The whole text has to be equal: a longer text that merely contains an allowed one is
            // still checked.
            if (allowed.contains(text.text)) continue;
            if (forbidden().match(text.text).hasMatch()) found << text.where + QStringLiteral(": ") + text.text;
        }
        return found;
    }
    // Allowed texts count as well, since they are sorted out only in offending().
    std::size_t count() const { return texts_.size(); }

private:
    std::vector<Text> texts_;
    std::set<QObject*> seen_;
};

// The maker's other applications keep their own texts.
std::set<QString> makersAppsTexts() {
    // offending() compares whole texts, so these come from the functions that make them, with the
    // application's own name put in, not from copies that could fall behind.
    const std::string language = "en";
    const QString name = AppIdentity::current().appName();
    return {
        QString::fromStdString(KindredKit::KindredTexts::title(language)),
        QString::fromStdString(KindredKit::KindredTexts::menuTitle(language)),
        QString::fromStdString(KindredKit::KindredTexts::madeBy(name.toStdString(), language)),
        QString::fromStdString(KindredKit::KindredTexts::seeAll(language)),
    };
}

// Fills the place of the workspace the extension needs; a request to open something does nothing.
class NoWorkspace final : public MarrowfenSync::Workspace {
public:
    void open(const std::string&, bool) override {}
};

// Which facts the windows are built with.
enum class Facts {
    thisSystem,      // no key source, no Accessibility or control permission, no extension settings page
    everyPermission  // every permission exists, none granted
};

// Puts the permissions of the fakes into one of the two states. Neither grants anything: the
// states differ in whether a permission and a settings page exist at all.
void applyFacts(ShellFixture& shell, Facts facts) {
    const bool all = facts == Facts::everyPermission;
    shell.fakes.accessibility.available = all;
    shell.fakes.accessibility.trusted = false;
    shell.fakes.automationConsent.available = all;
    shell.fakes.extensionStatus.available = true;
    shell.fakes.extensionStatus.enabled = false;
    shell.fakes.extensionStatus.managementInterface = all;
    // Comes last, so the model takes on the values set above and not the earlier ones.
    shell.model.refreshPermissions();
}

}  // namespace

// Builds the windows, panels and menus on fakes and temporary folders, puts their texts into one
// TextCollector and looks for forbidden words at the end. The helpers above do the reading; the
// table below runs the whole pass once for each set of facts.
class DesktopWordsTests : public QObject {
    Q_OBJECT

    TestSupport::TempDir dir_;
    TestSupport::HeldTransport transport_;

    // The list of the maker's applications never reaches the network.
    std::unique_ptr<KindredKit::KindredList> makeList(const KindredKit::KindredConfig& config) {
        // The loader gets a folder inside dir_, the bundled data and a clock that stands still, so
        // the list depends neither on the user's files nor on the day of the run.
        return std::make_unique<KindredKit::KindredList>(
            config,
            KindredKit::KindredLoader{KindredKit::KindredLoader::defaultFeedURL(), dir_ / "Kindred",
                                      KindredKit::KindredLoader::bundledData,
                                      [] { return KindredKit::KindredDate(std::chrono::duration<double>(1.8e9)); },
                                      transport_.transport(), KindredKit::KindredHosts::standard()},
            KindredKit::KindredList::MemoryCopy::used);
    }

private slots:

    void theWordsAreThisDesktops() {
        using namespace MarrowfenKit::DesktopWords;
        // A word in braces is replaced by this desktop's term, together with its article:
        // {fileManager} becomes "the file manager".
        QCOMPARE(desktopText("Select files in {fileManager} and press {cutKey}."),
                 std::string("Select files in the file manager and press Ctrl+X."));
        // The forms of one word differ in case and article, to fit their place: {FileManager}
        // starts a sentence, {FileManagerTitle} goes into a title, {fileManagerNoun} has no
        // article because more words follow.
        QCOMPARE(
            desktopText("{FileManager} extension; Add {FileManagerTitle} Selection; {fileManagerNoun} control; "
                        "{pasteKey} {undoKey} {copyKey} {goToKey}; on {computer}; in {tray}, {trayMenu}; {system}"),
            std::string("File manager extension; Add File Manager Selection; file manager control; Ctrl+V Ctrl+Z "
                        "Ctrl+C Ctrl+L; on this computer; in the system tray, the tray menu; the system"));
        // Braces that start no word stay.
        QCOMPARE(desktopText("{name} {unknown} {"), std::string("{name} {unknown} {"));
    }

    // Two rows, so that texts which depend on a permission being there or missing both come up.
    void everyWindowAndMenu_data() {
        QTest::addColumn<Facts>("facts");
        QTest::newRow("this system") << Facts::thisSystem;
        QTest::newRow("every permission") << Facts::everyPermission;
    }

    void everyWindowAndMenu() {
        QFETCH(Facts, facts);
        // Goes into the names of the screenshots, so the second row does not overwrite those of
        // the first.
        const QString suffix = facts == Facts::thisSystem ? QStringLiteral("linux") : QStringLiteral("all");
        ShellFixture shell;
        applyFacts(shell, facts);
        // The undo entry, the rename list, the cut and the selection below all name this file, and
        // it lies in the fixture's temporary home.
        shell.home.file("Work/report.txt", "x");
        TextCollector texts;
        texts.allowed = makersAppsTexts();

        // The main window and each pane, with a notice and an undo entry.
        shell.model.record("New File", MarrowfenKit::FileChange::created({shell.home / "Work/report.txt"}));
        shell.model.notice("Copied 2 paths.", NoticeKind::success);
        shell.app->openWindow("main");
        SceneWindow* main = shell.app->window("main");
        QVERIFY(main != nullptr);
        for (Pane pane : allPanes) {
            shell.model.pane.set(pane);
            // Lets the window take up the new pane before anything is read or drawn.
            QApplication::processEvents();
            texts.collect(main, QStringLiteral("main:") + paneTitle(pane));
            // A title turns into a file name: spaces become hyphens and letters small, so "Two
            // Words" in the first row gives "words-main-two-words-linux".
            QVERIFY(!TestSupport::saveScreenshot(
                         *main,
                         QStringLiteral("words-main-%1-%2").arg(paneTitle(pane).replace(u' ', u'-').toLower(), suffix))
                         .isEmpty());
        }

        // The rename window, empty and with files and the hint.
        shell.app->openWindow("rename");
        SceneWindow* rename = shell.app->window("rename");
        QVERIFY(rename != nullptr);
        texts.collect(rename, QStringLiteral("rename:empty"));
        shell.model.rename.message.set(Actions::emptySelectionHint());
        shell.model.rename.add({shell.home / "Work/report.txt"});
        QApplication::processEvents();
        texts.collect(rename, QStringLiteral("rename:files"));
        QVERIFY(!TestSupport::saveScreenshot(*rename, QStringLiteral("words-rename-") + suffix).isEmpty());

        // The tray menu: with the setup line (where it shows), a cut, a notice.
        texts.collect(&shell.app->trayMenu(), QStringLiteral("tray"));
        shell.model.cut.set(MarrowfenKit::PendingCut({shell.home / "Work/report.txt"}, 1));
        QApplication::processEvents();
        texts.collect(&shell.app->trayMenu(), QStringLiteral("tray:cut"));

        // About, the maker's applications and the floating panels.
        AboutPanel about(AppIdentity::current(), NetworkUse{});
        texts.collect(&about, QStringLiteral("about"));
        // The window is given a function that makes its list. This one hands it the list of
        // makeList, which needs no network.
        KindredWindow kindred(shell.fakes.activation, shell.fakes.workspace,
                              [this](const KindredKit::KindredConfig& config) { return makeList(config); });
        kindred.show();
        texts.collect(kindred.window(), QStringLiteral("maker's apps"));

        FakeScreens screens;
        // The panels below place themselves by the screen under the pointer; (100, 100) lies
        // inside this one.
        screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
        screens.pointerAt = ScreenPoint{100, 100};
        GoToPanel goTo(shell.fakes.layers(), screens, shell.home.path(), shell.fakes.executor);
        goTo.show(shell.home.url());
        // A path that is not there, tried before the panel's texts are read.
        goTo.state().setText("~/none such");
        goTo.go();
        texts.collect(goTo.panel(), QStringLiteral("go to"));
        goTo.close();

        CutHUD cut(screens);
        // The flag has to be true: with the display off there is no panel, and collect() passes
        // over a null pointer without a word.
        cut.update(MarrowfenKit::PendingCut({shell.home / "Work/report.txt"}, 1), true);
        texts.collect(cut.panel(), QStringLiteral("cut display"));

        // A real executor, which does its work on another thread. It is declared before the panel
        // that uses it, so it is destroyed after it.
        ThreadExecutor reading;
        SizePanel size(shell.fakes.pasteboard, screens, reading,
                       [](const FileURL& url, const auto&) { return MarrowfenKit::SizeResult(url, 4096, 10, 1, 0); });
        size.show({shell.home / "Work", shell.home / "gone"});
        // Keeps the event loop running until the results are in; read earlier, the panel would
        // still show its unfinished state.
        QTRY_VERIFY(!size.state().working());
        texts.collect(size.panel(), QStringLiteral("size"));

        // The notices that name the desktop's things.
        texts.add(QStringLiteral("notice"), QString::fromStdString(ActionTexts::nothingCutNotice()));
        texts.add(QStringLiteral("notice"), QString::fromStdString(KeyTap::movedNotice()));

        // The extension's menus, as GNOME Files and Dolphin get them.
        MarrowfenSync::StaticFinderSyncController controller;
        NoWorkspace workspace;
        auto environment = MarrowfenSync::FinderSyncEnvironment::standard();
        // Home, settings and volumes are replaced, so the menus do not depend on the machine's own
        // files and disks. The functions hold `shell` by reference, and it outlives `sync`.
        environment.home = [&shell] { return shell.home.url(); };
        environment.settings = [&shell] {
            return MarrowfenKit::ConfigFile::load(MarrowfenKit::ConfigFile::standardURL(shell.home.url()));
        };
        environment.volumes = [] { return std::vector<MarrowfenKit::VolumeInfo>{}; };
        MarrowfenSync::FinderSync sync(controller, workspace, environment);
        // Target and selection may be set after `sync` is built, because it asks the controller
        // when a menu is wanted.
        controller.target = shell.home / "Work";
        controller.selection = std::vector<FileURL>{shell.home / "Work/report.txt"};
        // Once for selected files and once for the folder itself, since the two menus are made
        // separately.
        for (auto kind :
             {MarrowfenSync::MenuKind::contextualMenuForItems, MarrowfenSync::MenuKind::contextualMenuForContainer}) {
            const auto menu = sync.menu(kind);
            texts.collect(menu, QStringLiteral("extension"));
            // The same menu again in the form it is handed to the file managers, where labels
            // could still be changed or added.
            for (const auto& item : MarrowfenSync::fileManagerMenu(menu, "Halvane")) {
                texts.collect(item, QStringLiteral("GNOME Files"));
            }
        }
        for (const auto& file : MarrowfenSync::ServiceMenus::files("/usr/libexec/marrowfen-sync-host", environment)) {
            for (const QString& line : QString::fromStdString(file.contents).split(u'\n')) {
                // Of these files only the values of the two keys are words to be shown; the rest,
                // such as commands, is passed over.
                if (line.startsWith(QStringLiteral("Name=")) || line.startsWith(QStringLiteral("X-KDE-Submenu="))) {
                    // Takes everything after the first equals sign, so a label with one of its own
                    // stays whole: "Name=A=B" gives "A=B".
                    texts.add(QStringLiteral("Dolphin:") + QString::fromStdString(file.name), line.section(u'=', 1));
                }
            }
        }

        // Guards the check below: had the collector read nothing, there would be nothing offending
        // either and the test would pass.
        QVERIFY(texts.count() > 300);
        const QStringList offending = texts.offending();
        // QVERIFY would print only its expression, so the places and texts are written out first,
        // one a line.
        if (!offending.isEmpty()) qWarning().noquote() << offending.join(u'\n');
        QVERIFY(offending.isEmpty());
    }
};

HALVANE_TEST_CLASS(DesktopWordsTests)
#include "DesktopWordsTests.moc"
