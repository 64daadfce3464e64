// The extension's registration on this desktop: Dolphin's service menus are
// written (executable, naming the host beside the program) by the system
// registry, and again after each settings save, so their Send To rows follow
// the favourites.

#include "AppTestSupport.h"
#include "TempDir.h"
#include "TestRegistry.h"

#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/ExtensionRegistry.h"
#include "MarrowfenSync/ServiceMenus.h"
#include "Platform/InstallLayout.h"
#include "Platform/FileSystem.h"

#include <QtTest>

#include <memory>

using namespace Marrowfen;
using namespace std::chrono_literals;
using Platform::FileURL;

// Covers both ends of the registration: what SystemExtensionRegistry really writes to disk, and
// when AppModel calls for it, the latter counted on a fake registry.
class ExtensionRegistrationTests : public QObject {
    Q_OBJECT

private slots:
    void registeringWritesTheServiceMenus() {
        TestSupport::TempDir data;
        // The registry is given no folder, so this variable is what steers its output into the
        // temporary directory. It has to be set before registerExtension runs, or the menus would
        // land elsewhere.
        TestSupport::ScopedEnv env("XDG_DATA_HOME", data.path());
        const FileURL folder = data / "kio/servicemenus";
        QVERIFY(!MarrowfenSync::ServiceMenus::installed(folder));

        SystemExtensionRegistry registry;
        registry.registerExtension({});
        QVERIFY(MarrowfenSync::ServiceMenus::installed(folder));
        const std::string text =
            Platform::FileSystem::readFile(folder.appending(MarrowfenSync::ServiceMenus::itemsFileName));
        namespace Layout = Platform::InstallLayout;
        // Built from the same layout helpers the program uses, so the expected Exec line follows
        // wherever the test executable lies. The text is matched up to its newline, so an extra
        // argument at the end would fail it.
        const std::string host = (Layout::executableFolder() / Layout::hostProgram).string();
        QVERIFY2(
            text.find("Exec=" + host + " --run contextualMenuForItems 200 --from dolphin -- %F\n") != std::string::npos,
            text.c_str());
    }

    void eachSettingsSaveRegistersAgain() {
        TestSupport::TempDir dir;
        FakeLayers fake;
        FakePanelServices panels;
        AppModel model(fake.layers(), dir / "Marrowfen/config.json", panels.services());
        model.config.modify([](MarrowfenKit::MarrowfenConfig& c) { c.sendToFavorites = {"/srv/Projects"}; });
        QCOMPARE(fake.extensionRegistry->registerCalls, 0);
        // Nothing is registered right after modify. The save needs the scheduler moved on by 400
        // ms first and the executor drained after it, in that order, and the one change gives
        // exactly one registration.
        fake.scheduler.advance(400ms);
        fake.executor.drain();
        QCOMPARE(fake.extensionRegistry->registerCalls, 1);
    }
};

HALVANE_TEST_CLASS(ExtensionRegistrationTests)
#include "ExtensionRegistrationTests.moc"
