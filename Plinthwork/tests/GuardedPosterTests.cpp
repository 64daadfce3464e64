#include "Suites.h"

#include "Gate.h"
#include "Plinthwork/GuardedPoster.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Plinthwork;

namespace {

// A receiver whose calls write into it, so a call that ran on a destroyed
// one is a use after free the address sanitizer reports.
class Receiver : public QObject {
public:
    std::vector<int> got;
    std::vector<QThread*> threads;
};

}  // namespace

class GuardedPosterTests : public QObject {
    Q_OBJECT

private slots:
    void callsFromAWorkerRunOnTheUIThreadInOrder() {
        Receiver receiver;
        GuardedPoster poster(&receiver);
        std::thread worker([&] {
            for (int i = 0; i < 3; ++i) {
                poster.post([&receiver, i] {
                    receiver.got.push_back(i);
                    receiver.threads.push_back(QThread::currentThread());
                });
            }
        });
        worker.join();
        QVERIFY(receiver.got.empty());  // nothing runs before the event loop does
        QTRY_COMPARE(receiver.got.size(), std::size_t(3));
        QCOMPARE(receiver.got, (std::vector<int>{0, 1, 2}));
        for (QThread* thread : receiver.threads) QCOMPARE(thread, QThread::currentThread());
    }

    // Queued while the receiver lived, run after it was destroyed: dropped.
    void aCallQueuedForAReceiverDestroyedMeanwhileIsDropped() {
        auto receiver = std::make_unique<Receiver>();
        GuardedPoster poster(receiver.get());
        Receiver* raw = receiver.get();
        std::atomic<int> ran{0};
        std::thread worker([&] {
            poster.post([raw, &ran] {
                raw->got.push_back(1);
                ++ran;
            });
        });
        worker.join();
        QVERIFY(poster.isOpen());
        receiver.reset();
        QVERIFY(!poster.isOpen());
        poster.post([raw, &ran] {
            raw->got.push_back(2);
            ++ran;
        });  // posted after: dropped too
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(ran.load(), 0);
    }

    // A worker that keeps posting while the receiver is destroyed on the UI
    // thread: every call either ran while the receiver lived or was dropped.
    void postingWhileTheReceiverIsDestroyedNeverReachesIt() {
        for (int round = 0; round < 20; ++round) {
            auto receiver = std::make_unique<Receiver>();
            Receiver* raw = receiver.get();
            GuardedPoster poster(raw);
            TestSupport::Gate started;
            std::atomic<bool> stop{false};
            std::thread worker([&] {
                started.pass();
                while (!stop.load()) poster.post([raw] { raw->got.push_back(0); });
            });
            started.open();
            QVERIFY(started.waitForPassed(1));
            QCoreApplication::processEvents();
            receiver.reset();
            stop.store(true);
            worker.join();
            QCoreApplication::sendPostedEvents();
        }
    }

    void postersOfOneReceiverShareOneRelay() {
        Receiver receiver;
        GuardedPoster first(&receiver);
        GuardedPoster second(&receiver);
        QCOMPARE(receiver.children().size(), qsizetype(1));
        int ran = 0;
        first.post([&] { ++ran; });
        second.post([&] { ++ran; });
        QTRY_COMPARE(ran, 2);
    }

    void aDefaultPosterDropsEverything() {
        GuardedPoster nobody;
        QVERIFY(!nobody.isOpen());
        bool ran = false;
        nobody.post([&] { ran = true; });
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void theApplicationsPosterRunsWhileTheApplicationLives() {
        GuardedPoster poster = GuardedPoster::forApplication();
        QVERIFY(poster.isOpen());
        bool ran = false;
        std::thread([&] { poster.post([&] { ran = true; }); }).join();
        QTRY_VERIFY(ran);
    }
};

int runGuardedPosterTests(int argc, char** argv) {
    GuardedPosterTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "GuardedPosterTests.moc"
