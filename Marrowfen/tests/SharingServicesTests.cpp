/*
 * Checks sharing in its two steps: check() gives back a callable that yields an offer or nothing,
 * and perform() starts the offered program and reports whether it took the job. Stub programs
 * stand in for xdg-email and record their arguments, so no mail program is needed.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/SharingServices.h"
#include "StubPrograms.h"

#include <QtTest>

using namespace Marrowfen;

class SharingServicesTests : public QObject {
    Q_OBJECT

private slots:
    void mailAttachesEveryFileInOneMessage() {
        TestSupport::StubPrograms stubs;
        auto a = stubs.dir().file("it's $(touch x).txt", "a");
        // A leading dash could make a bare name look like an option, so the test expects the
        // file's path after its own --attach.
        auto b = stubs.dir().file("-b.txt", "b");
        DesktopSharingServices services;
        QVERIFY(!services.check(SharingService::composeEmail, {a, b})());  // no xdg-email yet

        const std::string program = stubs.add("xdg-email");
        const auto offer = services.check(SharingService::composeEmail, {a, b})();
        QCOMPARE(offer, std::optional(SharingOffer{SharingService::composeEmail, program}));
        QVERIFY(services.perform(*offer, {a, b}, nullptr, {}));
        QVERIFY(stubs.waitForRuns("xdg-email", 1));
        auto run = stubs.runs("xdg-email").front();
        run.erase(run.begin());  // the working directory
        // One run with both files means one message, and the odd characters of the first name
        // arrive as they were written.
        QCOMPARE(run, (std::vector<std::string>{"--attach", a.path(), "--attach", b.path()}));
        QVERIFY(!Platform::FileSystem::exists(stubs.dir() / "x"));
    }

    void mailWithoutAMailProgramIsRefusedLater() {
        TestSupport::StubPrograms stubs;
        auto file = stubs.dir().file("a.txt");
        DesktopSharingServices services;
        QObject context;
        int refusals = 0;
        // xdg-email ends with 3 when it finds no way to open a message.
        const auto offer = SharingOffer{SharingService::composeEmail, stubs.add("xdg-email", 3)};
        // perform() succeeds because the program starts; the refusal follows only once it has
        // exited, through the event loop that the wait below runs.
        QVERIFY(services.perform(offer, {file}, &context, [&] { ++refusals; }));
        QVERIFY(QTest::qWaitFor([&] { return refusals == 1; }, 5000));
    }

    void mailTakesOnlyRegularFiles() {
        TestSupport::StubPrograms stubs;
        stubs.add("xdg-email");
        auto file = stubs.dir().file("a.txt");
        auto folder = stubs.dir().folder("folder");
        DesktopSharingServices services;
        QVERIFY(!services.check(SharingService::composeEmail, {file, folder})());
        QVERIFY(!services.check(SharingService::composeEmail, {stubs.dir() / "gone.txt"})());
        QVERIFY(!services.check(SharingService::composeEmail, {})());
    }

    void nearbyTransferIsNeverAvailable() {
        TestSupport::StubPrograms stubs;
        stubs.add("xdg-email");
        auto file = stubs.dir().file("a.txt");
        DesktopSharingServices services;
        QVERIFY(!services.check(SharingService::sendViaAirDrop, {file})());
        // This offer names a program that could run, so the service itself must be what gets it
        // refused.
        QVERIFY(!services.perform({SharingService::sendViaAirDrop, stubs.add("xdg-email")}, {file}, nullptr, {}));
    }
};

HALVANE_TEST_CLASS(SharingServicesTests)
#include "SharingServicesTests.moc"
