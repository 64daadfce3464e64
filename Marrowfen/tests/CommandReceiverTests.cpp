// TestRegistry.h (Qt) first: moc stumbles on <concepts> reached before any Qt header.
#include "TestRegistry.h"
#include "TempDir.h"

#include "Marrowfen/Desktop/CommandReceiver.h"
#include "Marrowfen/doubles/FakeCommandReceiver.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <thread>

using namespace Marrowfen;
namespace Channel = Platform::CommandChannel;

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
        QTest::qWait(100);  // both arrive while no handler is set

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

    void aReceiverDestroyedWhileWaitingJoinsPromptly() {
        TestSupport::TempDir dir;
        auto receiver = std::make_unique<ChannelCommandReceiver>();
        receiver->attach(Channel::Listener::open(dir / "command.sock"));
        QTest::qWait(30);
        QElapsedTimer timer;
        timer.start();
        receiver.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    void aCommandQueuedForAGoneReceiverIsDropped() {
        TestSupport::TempDir dir;
        const auto socket = dir / "command.sock";
        auto listener = Channel::Listener::open(socket);
        int handled = 0;
        {
            ChannelCommandReceiver receiver;
            receiver.attach(std::move(listener));
            receiver.setHandler([&](const Channel::Message&) { ++handled; });
            Channel::SendOptions options;
            options.socketPath = socket;
            QCOMPARE(Channel::send({"marrowfen://run?action=goTo", false}, options), Channel::SendResult::delivered);
            QThread::msleep(100);  // received and queued, not yet handed over
        }
        QTest::qWait(20);
        QCOMPARE(handled, 0);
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
