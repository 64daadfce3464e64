#include "TestRegistry.h"

#include "Marrowfen/Desktop/FolderPicker.h"
#include "Marrowfen/Desktop/OpenPanel.h"
#include "Marrowfen/windows/AboutPanel.h"
#include "ScopedEnvironment.h"
#include "Screenshot.h"
#include "ShellFixture.h"
#include "TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Marrowfen;

namespace {

// Calls `step` once on the modal file dialog when it runs.
void onceDialogRuns(std::function<void(QFileDialog&)> step) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        timer->stop();
        timer->deleteLater();
        step(*dialog);
    });
    timer->start(20);
}

// The buttons of `window` that show a picture not taken from the icon theme.
QStringList buttonsWithBuiltInIcons(const QWidget& window) {
    QStringList found;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->icon().isNull() && button->icon().name().isEmpty())
            found << button->objectName() + u'/' + button->text();
    }
    return found;
}

}  // namespace

// The windows' standard icons come from the icon theme even where no desktop
// is named, never from Qt's built-in bitmaps; the file dialogs start in the
// home folder.
class DesktopIconsTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The offscreen platform names no icon folders; a desktop platform
        // names the XDG data folders' "icons".
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    }

    // The offscreen platform names no icon theme, as Qt names none in a
    // session whose desktop it does not know.
    void aboutAndTheFolderPickerUseTheIconTheme() {
        MarrowfenTests::ShellFixture shell;
        QCOMPARE(QIcon::themeName(), QStringLiteral("Adwaita"));

        AboutPanel about(AppIdentity::current(), NetworkUse::thisBuild());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(buttonsWithBuiltInIcons(about), QStringList());
        QVERIFY(!TestSupport::saveScreenshot(about, QStringLiteral("about-icons")).isEmpty());

        TestSupport::TempDir home;
        TestSupport::ScopedEnvironment homeVariable("HOME", home.path());
        bool checked = false;
        onceDialogRuns([&](QFileDialog& dialog) {
            QCOMPARE(buttonsWithBuiltInIcons(dialog), QStringList());
            // The tool buttons have no text: each shows a theme icon.
            for (const char* name : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                                     "listModeButton", "detailModeButton"}) {
                auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
                QVERIFY(button != nullptr);
                QVERIFY2(!button->icon().name().isEmpty(), name);
            }
            QCOMPARE(dialog.directory().absolutePath(), QString::fromStdString(home.path()));
            QVERIFY(!TestSupport::saveScreenshot(dialog, QStringLiteral("folder-picker")).isEmpty());
            checked = true;
            dialog.reject();
        });
        QVERIFY(!SystemFolderPicker().chooseFolders(nullptr, "Add", "Choose folders to add."));
        QVERIFY(checked);

        checked = false;
        onceDialogRuns([&](QFileDialog& dialog) {
            QCOMPARE(dialog.directory().absolutePath(), QString::fromStdString(home.path()));
            QCOMPARE(buttonsWithBuiltInIcons(dialog), QStringList());
            checked = true;
            dialog.reject();
        });
        QVERIFY(!SystemOpenPanel().chooseItems(nullptr, "Add"));
        QVERIFY(checked);
    }
};

HALVANE_TEST_CLASS(DesktopIconsTests)
#include "DesktopIconsTests.moc"
