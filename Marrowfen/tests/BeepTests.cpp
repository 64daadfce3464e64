#include "TestRegistry.h"

#include "Marrowfen/Desktop/Beep.h"
#include "Marrowfen/doubles/FakeBeep.h"

#include <QGuiApplication>
#include <QWindow>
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

    // The beep is a sound only: it opens no window, takes no focus and
    // leaves the event loop with nothing to do for it.
    void systemBeepRunsOffscreen() {
        const auto windowsBefore = QGuiApplication::topLevelWindows();
        QWindow* focusBefore = QGuiApplication::focusWindow();
        SystemBeep().beep();
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::topLevelWindows(), windowsBefore);
        QCOMPARE(QGuiApplication::focusWindow(), focusBefore);
    }
};

HALVANE_TEST_CLASS(BeepTests)
#include "BeepTests.moc"
