#include "TestRegistry.h"

#include "Marrowfen/Desktop/Beep.h"
#include "Marrowfen/doubles/FakeBeep.h"

#include <QtTest>

using namespace Marrowfen;

class BeepTests : public QObject {
    Q_OBJECT

private slots:
    void fakeCountsEachBeep() {
        FakeBeep fake;
        Beep& beep = fake;
        beep.beep();
        beep.beep();
        QCOMPARE(fake.count, 2);
    }

    void systemBeepRunsOffscreen() {
        SystemBeep().beep();
    }
};

HALVANE_TEST_CLASS(BeepTests)
#include "BeepTests.moc"
