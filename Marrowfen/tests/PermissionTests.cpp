/*
 * Checks how Permission::automation arrives at its answer: the consent layer must be available, a
 * file manager must be running, and only then is the consent status asked for and translated. The
 * fakes record what they were asked, so the tests can also prove that a question was not put. The
 * later tests cover the request, the registration of the extension and what the real layers report
 * on this system.
 */
#include "AppTestSupport.h"
#include "TestRegistry.h"

#include "Marrowfen/Desktop/SystemLayers.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/model/Permission.h"

#include <QtTest>

using namespace Marrowfen;
using Permission::Automation;

// Lets the enum travel through QVariant, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(Automation)

class PermissionTests : public QObject {
    Q_OBJECT

private slots:
    void statuses_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<Automation>("state");
        QTest::newRow("0") << 0 << Automation::allowed;
        QTest::newRow("-1743") << -1743 << Automation::denied;
        QTest::newRow("-1744") << -1744 << Automation::notAsked;
        // This row and the next have a status with no state of its own, one negative and one
        // positive; both come out as unknown and not as denied.
        QTest::newRow("-600") << -600 << Automation::unknown;
        QTest::newRow("1") << 1 << Automation::unknown;
    }
    void statuses() {
        QFETCH(int, status);
        QFETCH(Automation, state);
        FakeLayers fake;
        // Without a running file manager the status would never be asked for, and each row would
        // give unknown.
        fake.runningApps.apps = {RunningApp{5, std::string(gnomeFilesIdentifier), "Finder"}};
        fake.automationConsent.answer = status;
        QCOMPARE(Permission::automation(fake.layers()), state);
        // Comparing the whole list shows that the question was put once, and about the file
        // manager.
        QCOMPARE(fake.automationConsent.asked, (std::vector<std::string>{std::string(gnomeFilesIdentifier)}));
    }

    void noTargetIsUnknown() {
        FakeLayers fake;
        fake.runningApps.apps = {RunningApp{5, std::string(gnomeFilesIdentifier), "Finder"}};
        // The file manager runs, but the consent layer has no status to give. That must not be
        // confused with status 0, which means allowed.
        fake.automationConsent.answer.reset();
        QCOMPARE(Permission::automation(fake.layers()), Automation::unknown);
    }

    // Whatever was granted before: without a running file manager the
    // system is not even asked.
    void noFileManagerRunningIsUnknownWithoutAsking() {
        FakeLayers fake;
        // If the status were asked for, the answer would be allowed; unknown therefore shows that
        // the running applications are looked at first.
        fake.automationConsent.answer = AutomationConsent::allowedStatus;
        fake.runningApps.apps = {RunningApp{9, std::string("org.example.other"), "Other"}};
        QCOMPARE(Permission::automation(fake.layers()), Automation::unknown);
        QVERIFY(fake.automationConsent.asked.empty());
        SystemLayers system;
        QCOMPARE(Permission::automation(system.layers()), Automation::unknown);
    }

    void requestAutomationAsksForTheFrontFolderOnce() {
        FakeLayers fake;
        Permission::requestAutomation(fake.layers());
        // The request consists of one call for the front folder. The exact list also rules out a
        // second call.
        QCOMPARE(fake.finder.calls, (std::vector<std::string>{"frontFinderFolder"}));
    }

    void registrationGoesToTheRegistry() {
        FakeLayers fake;
        Permission::registerExtension(*fake.extensionRegistry, {});
        QCOMPARE(fake.extensionRegistry->registerCalls, 1);
        // The system registry writes Dolphin's service menus (into a test
        // folder here) and reports no failure.
        QTemporaryDir data;
        // Keeps the service menus out of the user's own data folder. Declared after the temporary
        // folder, so it goes out of scope before that folder is removed.
        TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path().toStdString());
        SystemExtensionRegistry().registerExtension({});
    }

    // A system without the permission asks nothing, not even which
    // applications run.
    void noConsentOnThisSystemIsUnknownWithoutAsking() {
        FakeLayers fake;
        fake.automationConsent.available = false;
        fake.runningApps.apps = {RunningApp{5, std::string(gnomeFilesIdentifier), "Finder"}};
        QCOMPARE(Permission::automation(fake.layers()), Automation::unknown);
        QVERIFY(fake.automationConsent.asked.empty());
        // The file manager is in the list, yet the list is never read: availability is checked
        // before anything else.
        QCOMPARE(fake.runningApps.lookups, 0);
    }

    void systemPermissionLayersAreHonest() {
        SystemAccessibilityTrust trust;
        SystemAutomationConsent consent;
        QVERIFY(!trust.isTrusted());
        QVERIFY(!trust.isAvailable());
        QVERIFY(!consent.isAvailable());
        QVERIFY(!consent.status(std::string(gnomeFilesIdentifier)));
        // The extension exists where a supported file manager is installed.
        TestSupport::ScopedEnv path("PATH", "/nonexistent");
        // Created after PATH has been replaced, so the result holds whether the search runs in the
        // constructor or on the query.
        SystemExtensionStatus none;
        QVERIFY(!none.isAvailable());
        QVERIFY(!none.isEnabled());
    }

    void extensionStatusFindsAFileManagerOnPath() {
        QTemporaryDir bin;
        QFile program(bin.filePath("dolphin"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        // A search for programs on PATH passes over files that are not executable, so the empty
        // script needs the owner's execute bit.
        program.setPermissions(QFile::ExeOwner | QFile::ReadOwner);
        TestSupport::ScopedEnv path("PATH", bin.path().toStdString());
        SystemExtensionStatus notInstalled;
        QVERIFY(notInstalled.isAvailable());
        // Available and enabled are separate: the file manager is there, but the extension is not
        // installed for it.
        QVERIFY(!notInstalled.isEnabled());
        // The candidates and the installed check are passed in here. Only "dolphin" is on this
        // PATH, so one match out of two names is enough.
        SystemExtensionStatus installed({"nautilus", "dolphin"}, [] { return true; });
        QVERIFY(installed.isEnabled());
    }
};

HALVANE_TEST_CLASS(PermissionTests)
#include "PermissionTests.moc"
