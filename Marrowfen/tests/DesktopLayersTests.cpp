// TestRegistry.h (Qt) first: moc stumbles on <concepts> reached before any Qt header.
#include "TestRegistry.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/SystemLayers.h"
#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Platform/FileSystem.h"
#include "Platform/X11Desktop.h"

#include <QtTest>

using namespace Marrowfen;
using Platform::FileURL;
namespace FS = Platform::FileSystem;

// Tests the real layers mostly where they must refuse or answer "not there", and that the bundles
// hand out the very objects they were built from.
class DesktopLayersTests : public QObject {
    Q_OBJECT

private slots:
    // Qt names files by QString: a name that would not come back byte for
    // byte is refused rather than risk trashing another file.
    void trashRefusesANameQtCannotCarry() {
        TestSupport::TempDir dir;
        // The desktop's trash lies under XDG_DATA_HOME, so this keeps the trashed file out of the
        // user's own. Declared after `dir`, it is undone before the folder goes.
        TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", (dir / "data").path());
        const FileURL latin1 = dir.file("caf\xE9.txt", "x");
        // Decoding the lone byte E9 gives U+FFFD, which is EF BF BD when written back: exactly
        // this file's name. It has to exist, or trashing the wrong file would go unnoticed.
        const FileURL twin = dir.file("caf\xEF\xBF\xBD.txt", "y");  // what the name would decode to
        SystemTrash trash;
        QVERIFY_THROWS_EXCEPTION(TrashError, trash.trash(latin1));
        QVERIFY(FS::exists(latin1));
        QVERIFY(FS::exists(twin));
        // A file that is not there is an error too, not a silent success.
        QVERIFY_THROWS_EXCEPTION(TrashError, trash.trash(dir / "missing"));
        trash.trash(twin);  // a UTF-8 name goes
        QVERIFY(!FS::exists(twin));
    }

    void windowsOpenThroughTheStoredOpenerOnly() {
        FakeAppActivation activation;
        StoredWindowOpener opener;
        std::vector<std::string> opened;
        openAppWindow("main", activation, opener);  // empty opener: nothing opens
        QVERIFY(opened.empty());
        opener.store([&](const std::string& id) { opened.push_back(id); });
        openAppWindow("rename", activation, opener);
        QCOMPARE(opened, (std::vector<std::string>{"rename"}));
        using Call = FakeAppActivation::Call;
        // Each openAppWindow makes the application regular and then activates it, the first one
        // too although its opener was empty: two calls, four entries.
        QCOMPARE(activation.calls, (std::vector<Call>{Call::regular, Call::activate, Call::regular, Call::activate}));
        QCOMPARE(activation.policy(), ActivationPolicy::regular);
    }

    void noX11DescriptionInAWaylandSession() {
        QCOMPARE(sessionKindOf(""), SessionKind::x11);
        QCOMPARE(sessionKindOf("wayland-0"), SessionKind::wayland);
        // With a null description each layer has to report itself unavailable and turn requests
        // down, not reach through the pointer. The key poster gets the same null and these running
        // applications.
        SystemRunningApps none(nullptr);
        QVERIFY(!none.isAvailable());
        QVERIFY(!none.activate(RunningApp{1, std::nullopt, {}}));
        SystemKeyPoster keys(nullptr, none);
        QVERIFY(!keys.isAvailable());
        QVERIFY(!keys.post({KeyCode::f2, SyntheticKeyEvent::Phase::down, 0, 0}, 1));
    }

    void keysAndModifiersAsX11Types() {
        QCOMPARE(keysymOf(KeyCode::f2), std::optional<std::uint32_t>(0xffbf));
        QCOMPARE(keysymOf(KeyCode::returnKey), std::optional<std::uint32_t>(0xff0d));
        QCOMPARE(keysymOf(KeyCode::c), std::optional<std::uint32_t>(0x63));
        // A key code with no counterpart gives nullopt, so no wrong key is sent.
        QVERIFY(!keysymOf(99));
        QCOMPARE(modifierKeysymsOf(0), std::vector<std::uint32_t>{});
        // Command and Control are both Ctrl, held once.
        QCOMPARE(modifierKeysymsOf(KeyFlags::command | KeyFlags::control | KeyFlags::option),
                 (std::vector<std::uint32_t>{0xffe3, 0xffe9}));
    }

    void systemLayersAreHonestAndTheRealBundleIsOne() {
        SystemLayers system;
        Layers& real = system.layers();
        // Equal addresses show that the bundle refers to the same receiver and holds no second
        // one. The cast comes first because a base class part may have another address than the
        // whole object.
        QCOMPARE(static_cast<CommandReceiver*>(&system.commands()), &real.commands);
        // Without an X11 window manager (as here, offscreen) no other
        // application and no window is known.
        if (!real.runningApps.isAvailable()) {
            QVERIFY(real.runningApps.withIdentifier(std::string(gnomeFilesIdentifier)).empty());
            QVERIFY(!real.runningApps.frontmost());
            QVERIFY(!real.runningApps.windowList());
            QVERIFY(!real.keyPoster.isAvailable());
            QVERIFY(!real.finder.availability().windows);
        }
        // From here on the checks stand outside the condition: they have to hold with a window
        // manager and without one.
        QVERIFY(real.runningApps.primaryScreenTop().has_value());
        QVERIFY(!real.keyPoster.post({8, SyntheticKeyEvent::Phase::down, 0x100000, syntheticEventMarker}, 1));
        QVERIFY(!real.focus.focusedRole(1, std::chrono::milliseconds(150)));

        FakeLayers fake;
        // The same check of identity for the fakes: what a test sets on `fake` is what code using
        // its bundle sees.
        QCOMPARE(&fake.layers().scheduler, static_cast<Scheduler*>(&fake.scheduler));
        QCOMPARE(&fake.layers().finder, static_cast<FinderBridge*>(&fake.finder));
    }
};

HALVANE_TEST_CLASS(DesktopLayersTests)
#include "DesktopLayersTests.moc"
