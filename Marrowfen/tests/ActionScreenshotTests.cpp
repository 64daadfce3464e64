/*
 * Drives real Qt dialogs and menus, saves a picture of each and checks the texts and effects that
 * go with it. The two message box tests arm a MessageBoxVisit first, then perform an action
 * through the fixture's services and drain it; the visit answers the box from a timer while the
 * action is still under way. After that the tests read what the visit noted and look at the files
 * and the undo titles. The menu test needs no visit, because a popup does not block.
 */
#include "TestRegistry.h"

#include "ActionsFixture.h"
#include "MarrowfenKit/Quarantine.h"
#include "Platform/DateText.h"
#include "Platform/ExtendedAttributes.h"
#include "Screenshot.h"
#include "Tmpfs.h"

#include "Platform/FileSystem.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace Marrowfen;
using MarrowfenKit::FinderAction;
using Platform::FileURL;
using TestSupport::ActionsFixture;

namespace {

// Once a message box is open: photographs it, notes its buttons and texts,
// then presses Return in it.
struct MessageBoxVisit {
    QString screenshot;
    QStringList buttons;
    QString defaultButton;
    QString text;
    QString informativeText;
    bool seen = false;

    // Call this before the action that opens the box. A modal box runs its own event loop, so the
    // test's next line is not reached until the box closes; only a timer firing inside that loop
    // can answer it.
    void arm(const QString& name) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll, name] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Keeps polling while there is no modal widget, while it is of another kind, or while
            // the box is not yet shown.
            if (box == nullptr || !box->isVisible()) return;
            // Stopped before anything is read, so no later tick can append the buttons a second
            // time.
            poll->stop();
            poll->deleteLater();
            seen = true;
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            if (box->defaultButton()) defaultButton = box->defaultButton()->text();
            text = box->text();
            informativeText = box->informativeText();
            screenshot = TestSupport::saveScreenshot(*box, name);
            // Comes last, since the box may be gone once the key is handled. Return goes to the
            // default button, so the test follows the choice a hasty user would make.
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll->start(5);
    }
};

}  // namespace

class ActionScreenshotTests : public QObject {
    Q_OBJECT

private slots:
    void unblockConfirmationCancelsOnReturn() {
        SystemAlertPresenter alerts;
        ActionsFixture f(ActionsFixture::Settings::file, ActionsFixture::Launchers::fake, &alerts);
        auto folder = f.dir.folder("Downloads");
        auto a = f.dir.file("Downloads/a.dmg");
        // The angle brackets here and in the origin look like markup. The origin has to turn up in
        // the message with its <b> unchanged.
        auto b = f.dir.file("Downloads/<b>bold</b>.zip");
        namespace Q = MarrowfenKit::Quarantine;
        const auto& xattrs = Platform::ExtendedAttributes::system();
        for (const auto& [file, origin] : {std::pair{a, "https://example.com/a.dmg"}, {b, "https://example.com/<b>"}}) {
            // The message takes its download time from the second field, in hex, and the
            // application's name from the third. The address is kept apart, in the origin
            // attribute, so it is set separately.
            Q::set("0083;65e7271e;Firefox;", file);
            QCOMPARE(xattrs.set(file.path(), Q::originAttribute, origin), 0);
        }

        // Dates as the application writes them, in a fixed locale and zone.
        Actions actions(ActionContext{f.model, f.keyTap, f.layers, f.panels.services(), f.menus, f.terminals, f.sharing,
                                      f.home, std::nullopt, [](std::chrono::sys_seconds date) {
                                          return Platform::DateText::mediumDateShortTime(date, "en_US", "UTC");
                                      }});
        MessageBoxVisit visit;
        visit.arm("unblock-confirmation");
        actions.perform(MarrowfenKit::FinderCommand(FinderAction::unblock, std::nullopt, std::nullopt, {folder}));
        f.drain();
        QVERIFY(visit.seen);
        QVERIFY(!visit.screenshot.isEmpty());
        QCOMPARE(visit.text, QString("Unblock “Downloads”?"));
        // Between the time and PM stands U+202F, a narrow no-break space; an ordinary space would
        // not match.
        QVERIFY(visit.informativeText.startsWith(
            QString::fromUtf8("Downloaded by Firefox on Mar 5, 2024, 2:07\u202fPM from https://example.com/<b>.\n\n")));
        // Only the folder was handed to the action, so a count of 2 shows that the files inside it
        // were found.
        QVERIFY(visit.informativeText.contains(QString::fromUtf8("mark from 2 files.")));
        QVERIFY(visit.informativeText.endsWith(" so no check is skipped. Undo puts the mark back."));
        QCOMPARE(visit.defaultButton, QString("Cancel"));
        QVERIFY(visit.buttons.contains("Cancel") && visit.buttons.contains("Unblock"));
        // Return cancelled: both files keep their mark.
        for (const auto& file : {a, b}) {
            QVERIFY(xattrs.get(file.path(), Q::quarantineAttribute) && xattrs.get(file.path(), Q::originAttribute));
        }
        // A cancelled unblock must not leave an undo step behind.
        QVERIFY(f.undoTitles().empty());
    }

    void couldNotCopyEverything() {
        SystemAlertPresenter alerts;
        ActionsFixture f(ActionsFixture::Settings::file, ActionsFixture::Launchers::fake, &alerts);
        // A destination with room for the small files only: the third item
        // fills it up.
        std::string why;
        // 256 KiB in total. photos.tar is 1 << 20 bytes, four times that, so it cannot fit
        // whatever overhead the file system has, while the one-byte files do.
        auto volume = TestSupport::Tmpfs::mount(256 * 1024, &why);
        if (!volume) {
            // Without a tmpfs the test is skipped, except where mustRun() demands one; there a
            // silent skip would hide the lost coverage.
            if (TestSupport::Tmpfs::mustRun()) QFAIL(("CI=true needs a tmpfs: " + why).c_str());
            QSKIP(("no tmpfs: " + why).c_str());
        }
        auto dest = volume->url().appending("Backups");
        Platform::FileSystem::createDirectory(dest);
        // The order matters: two items succeed, the third fails, and one more follows it. Had
        // later.txt been copied too, the message and the undo title would not say 2.
        std::vector<FileURL> items{f.dir.file("src/report.pdf", "r"), f.dir.file("src/notes.txt", "n"),
                                   f.dir.file("src/photos.tar", std::string(1 << 20, 'p')),
                                   f.dir.file("src/later.txt", "l")};

        MessageBoxVisit visit;
        visit.arm("could-not-copy-everything");
        f.perform(FinderAction::sendTo, "folder:" + dest.path(), std::nullopt, items);
        f.drain();
        QVERIFY(visit.seen);
        QVERIFY(!visit.screenshot.isEmpty());
        QCOMPARE(visit.text, QString("Couldn't copy everything"));
        QVERIFY(visit.informativeText.startsWith("2 copied first (on Undo History). “photos.tar”: "));
        QVERIFY(visit.informativeText.endsWith("No space left on device"));
        QCOMPARE(visit.buttons, QStringList{"OK"});
        QCOMPARE(f.undoTitles(), std::vector<std::string>{"Copy 2 Items to Backups"});
        // The copy that ran out of room must not leave a partial file under the final name.
        QVERIFY(!Platform::FileSystem::exists(dest.appending("photos.tar")));
    }

    void templatesMenuFullAndEmpty() {
        TestSupport::TempDir dir;
        auto templates = dir.folder("Templates");
        // Qt menus read a single & as the mark of a shortcut letter, so "Invoice & Receipt.xlsx"
        // shows whether the title comes through whole.
        for (const char* name : {"Letter.docx", "Invoice & Receipt.xlsx", "notes.md", "script.sh"}) {
            dir.file(std::string("Templates/") + name);
        }
        auto item = [&](const char* name) {
            const auto file = templates.appending(name);
            return PopUpMenuItem{PopUpMenuItem::Kind::item, name, PopUpMenuIcon{file, ItemIcon::lookUp(file.path())},
                                 true};
        };
        const PopUpMenu full{"My Templates",
                             {item("Invoice & Receipt.xlsx"), item("Letter.docx"), item("notes.md"), item("script.sh"),
                              PopUpMenuItem::separator(),
                              PopUpMenuItem{PopUpMenuItem::Kind::item, "Open Templates Folder", std::nullopt, true}}};
        const PopUpMenu empty{
            "My Templates",
            {PopUpMenuItem{PopUpMenuItem::Kind::item, "No templates yet: put files in the Templates folder",
                           std::nullopt, false},
             PopUpMenuItem::separator(),
             PopUpMenuItem{PopUpMenuItem::Kind::item, "Open Templates Folder", std::nullopt, true}}};
        for (const auto& [menu, name] :
             {std::pair{&full, "templates-menu-full"}, std::pair{&empty, "templates-menu-empty"}}) {
            auto qmenu = QtMenuPresenter::build(*menu);
            // popup() returns at once, unlike exec(). The wait then makes sure the menu is on
            // screen before its picture and its width are taken.
            qmenu->popup(QPoint(40, 40));
            QVERIFY(QTest::qWaitForWindowExposed(qmenu.get()));
            QVERIFY(!TestSupport::saveScreenshot(*qmenu, name).isEmpty());
            // Every title fits: the menu is wider than its longest text.
            QFontMetrics metrics(qmenu->font());
            for (QAction* action : qmenu->actions()) {
                // Separators have no text and pass with a width of 0.
                QVERIFY(metrics.horizontalAdvance(action->text()) < qmenu->width());
            }
            qmenu->close();
        }
    }
};

HALVANE_TEST_CLASS(ActionScreenshotTests)
#include "ActionScreenshotTests.moc"
