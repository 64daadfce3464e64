// TestRegistry.h (Qt) first: moc stumbles on <concepts> reached before any Qt header.
#include "TestRegistry.h"
#include "TempDir.h"

#include "Marrowfen/Desktop/CommandReceiver.h"
#include "Marrowfen/doubles/FakeCommandReceiver.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Marrowfen;
namespace Channel = Platform::CommandChannel;

namespace {

// Waits, without running the UI thread's events, until the receiving thread
// has handed `count` messages on; false when it never does.
bool waitUntilReceived(const ChannelCommandReceiver& receiver, int count) {
    QDeadlineTimer failSafe(std::chrono::seconds(60));
    while (receiver.receivedCount() < count) {
        if (failSafe.hasExpired()) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

class CommandReceiverTests : public QObject {
    Q_OBJECT

private slots:
    // Sent messages reach the handler on the UI thread, in order; those that
    // came before the handler was set wait for it.
    void sentCommandsReachTheHandlerOnTheUIThread() {
        TestSupport::TempDir dir;
        const auto socket = dir / "command.sock";
        ChannelCommandReceiver receiver;
        receiver.attach(Channel::Listener::open(socket));
        QVERIFY(receiver.isAttached());

        Channel::SendOptions options;
        options.socketPath = socket;
        const Channel::Message first{"marrowfen://run?action=goTo", false};
        const Channel::Message second{"marrowfen://run?action=folderSize", true};
        QCOMPARE(Channel::send(first, options), Channel::SendResult::delivered);
        QCOMPARE(Channel::send(second, options), Channel::SendResult::delivered);
        // Both arrive while no handler is set, and wait for one.
        QVERIFY(waitUntilReceived(receiver, 2));
        QCoreApplication::sendPostedEvents();

        std::vector<Channel::Message> got;
        std::vector<QThread*> threads;
        receiver.setHandler([&](const Channel::Message& message) {
            got.push_back(message);
            threads.push_back(QThread::currentThread());
        });
        QCOMPARE(got, (std::vector<Channel::Message>{first, second}));

        const Channel::Message third{"marrowfen://run?action=cut", false};
        // Sent from another thread, as the extension's process would.
        std::thread sender([&] { Channel::send(third, options); });
        sender.join();
        QTRY_COMPARE(got.size(), std::size_t(3));
        QCOMPARE(got.back(), third);
        for (QThread* thread : threads) QCOMPARE(thread, QThread::currentThread());
    }

    // An idle receiving thread sleeps in poll() with no time-out: only the
    // destructor's stop signal ends it, so a destructor that failed to wake
    // it would never return.
    void aReceiverDestroyedWhileWaitingJoins() {
        TestSupport::TempDir dir;
        auto receiver = std::make_unique<ChannelCommandReceiver>();
        receiver->attach(Channel::Listener::open(dir / "command.sock"));
        receiver.reset();
        QVERIFY(!receiver);
    }

    // A command on its way to the UI thread when the receiver is destroyed:
    // its handler, which writes into a record the receiver's owner holds,
    // never runs (under the address sanitizer a run would be a use after
    // free of the destroyed record).
    void aCommandQueuedForAGoneReceiverIsDropped() {
        TestSupport::TempDir dir;
        const auto socket = dir / "command.sock";
        auto listener = Channel::Listener::open(socket);
        struct Record {
            std::vector<std::string> urls;
        };
        auto record = std::make_unique<Record>();
        std::atomic<int> handled{0};
        auto receiver = std::make_unique<ChannelCommandReceiver>();
        receiver->attach(std::move(listener));
        receiver->setHandler([raw = record.get(), &handled](const Channel::Message& message) {
            raw->urls.push_back(message.url);
            ++handled;
        });
        Channel::SendOptions options;
        options.socketPath = socket;
        QCOMPARE(Channel::send({"marrowfen://run?action=goTo", false}, options), Channel::SendResult::delivered);
        // Received and on its way, not yet handed over: the UI thread runs no
        // events until the receiver and its owner's record are gone.
        QVERIFY(waitUntilReceived(*receiver, 1));
        receiver.reset();
        record.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(handled.load(), 0);
    }

    void fakeReceiverKeepsTheSameWaitingRule() {
        FakeCommandReceiver fake;
        fake.deliver({"a", false});
        fake.deliver({"b", false});
        QCOMPARE(fake.waitingCount(), 2);
        std::vector<std::string> got;
        fake.setHandler([&](const Channel::Message& m) { got.push_back(m.url); });
        fake.deliver({"c", false});
        QCOMPARE(got, (std::vector<std::string>{"a", "b", "c"}));
    }
};

HALVANE_TEST_CLASS(CommandReceiverTests)
#include "CommandReceiverTests.moc"
