// Run by scripts/hung-mount-test only: its name is not "*Tests.cpp", so CTest
// does not list it. The script mounts a drive whose FUSE daemon is stopped
// (anything that touches its file system never returns) and a read-only
// drive stopped alike, and runs `MarrowfenTests StoppedMountProbe` with their
// mount points in HALVANE_STOPPED_DRIVE and HALVANE_STOPPED_READ_ONLY_DRIVE.
//
// What the application builds from the settings and the mounted drives comes
// back while they hang: Dolphin's service menus as written at start and
// after each save (with the drive and a favourite folder on it), the Send To
// card of the settings and the tray menu.

// TestRegistry.h (Qt) first: moc stumbles on <concepts> reached before any Qt header.
#include "TestRegistry.h"

#include "TempDir.h"

#include "Marrowfen/Desktop/ExtensionRegistry.h"
#include "Marrowfen/doubles/FakeFolderPicker.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/menus/MenuContent.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/model/SettingsWrites.h"
#include "Marrowfen/widgets/ClampedLabel.h"
#include "Marrowfen/windows/SendToSettings.h"
#include "MarrowfenSync/ServiceMenus.h"
#include "Platform/FileSystem.h"
#include "ScopedEnvironment.h"

#include <QtTest>

#include <cstdlib>

using namespace Marrowfen;
using Platform::FileURL;

class StoppedMountProbe : public QObject {
    Q_OBJECT

private slots:
    void menusAnswerAndListTheDrive() {
        const char* drive = std::getenv("HALVANE_STOPPED_DRIVE");
        const char* readOnly = std::getenv("HALVANE_STOPPED_READ_ONLY_DRIVE");
        if (!drive || !readOnly) QSKIP("scripts/hung-mount-test runs this with a stopped drive");
        const FileURL stick(drive);
        const std::string sealed = FileURL(readOnly).lastPathComponent();
        const std::string favorite = stick.appending("Photos").path();

        TestSupport::TempDir dir;
        TestSupport::ScopedEnvironment env("XDG_DATA_HOME", dir.path());
        MarrowfenKit::MarrowfenConfig settings;
        settings.sendToFavorites = {favorite};

        // Dolphin's service menus, as the start and every save write them.
        SettingsWrites writes(std::nullopt, std::make_shared<SystemExtensionRegistry>());
        writes.write(settings, SettingsWrites::What::menus)();
        const std::string sendTo = Platform::FileSystem::readFile(
            MarrowfenSync::ServiceMenus::standardFolder().appending("marrowfen-items-send-to.desktop"));
        for (const std::string& row : {std::string("Name=Photos\n"), "Name=" + stick.lastPathComponent() + "\n"}) {
            QVERIFY2(sendTo.find(row) != std::string::npos, sendTo.c_str());
        }
        QVERIFY2(sendTo.find(sealed) == std::string::npos, sendTo.c_str());

        // The Send To card shows the favourite on the drive; its one look at
        // the disk waits on the reading executor.
        FakeLayers fakes;
        FakePanelServices panels;
        AppModel model(fakes.layers(), std::nullopt, panels.services());
        model.config.set(settings);
        FakeFolderPicker picker;
        SendToSettings card(model, picker, FileURL(dir.path()));
        auto* name = card.findChild<ClampedLabel*>(QStringLiteral("favoriteName"));
        QVERIFY(name != nullptr);
        QCOMPARE(name->text(), QStringLiteral("Photos"));

        // The tray menu.
        model.notice("Copied 1 item to " + stick.lastPathComponent() + ".", NoticeKind::success);
        MenuContent tray(model, {});
        QVERIFY(!tray.items().isEmpty());
    }
};

HALVANE_TEST_CLASS(StoppedMountProbe)
#include "StoppedMountProbe.moc"
