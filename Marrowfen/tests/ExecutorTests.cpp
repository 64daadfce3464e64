#include "TestRegistry.h"
#include "Gate.h"

#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/doubles/ManualExecutor.h"
#include "Marrowfen/work/FileWork.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace Marrowfen;

class ExecutorTests : public QObject {
    Q_OBJECT

private slots:
    void threadExecutorWorksOffTheUIThreadAndAnswersOnIt() {
        ThreadExecutor executor;
        QObject context;
        QThread* workThread = nullptr;
        QThread* doneThread = nullptr;
        int result = 0;
        runThen(
            executor, &context,
            [&] {
                workThread = QThread::currentThread();
                return 42;
            },
            [&](int value) {
                doneThread = QThread::currentThread();
                result = value;
            });
        QTRY_COMPARE(result, 42);
        QVERIFY(workThread != QThread::currentThread());
        QCOMPARE(doneThread, QThread::currentThread());
    }

    // The context is destroyed while its job is held in flight; the
    // continuation, which writes into the context, never runs (under the
    // address sanitizer a run would be a reported use after free).
    void resultForAContextGoneMeanwhileIsDropped() {
        struct Context : QObject {
            int results = 0;
        };
        ThreadExecutor executor;
        auto context = std::make_unique<Context>();
        Context* raw = context.get();
        TestSupport::Gate gate;
        std::atomic<int> done{0};
        runThen(
            executor, raw, [&] { gate.pass(); },
            [raw, &done] {
                ++raw->results;
                ++done;
            });
        QVERIFY(gate.waitForArrivals(1));
        context.reset();
        gate.open();
        executor.waitForIdle();
        QCoreApplication::sendPostedEvents();  // runs whatever was queued
        QCOMPARE(done.load(), 0);
    }

    // A cancelled job's result is dropped; its work sees the cancellation
    // through its stop test, and a job cancelled before it started does no
    // work at all.
    void cancellingAJobDropsItsResultAndStopsItsWork() {
        ThreadExecutor executor;
        QObject receiver;
        TestSupport::Gate gate;
        std::atomic<bool> sawCancel{false};
        bool done = false;
        const Cancellable running = runThen(
            executor, &receiver,
            [&](const Cancellable& job) {
                const auto stopped = job.test();
                gate.pass();
                sawCancel = stopped();
                return 1;
            },
            [&](int) { done = true; });
        QVERIFY(gate.waitForArrivals(1));
        running.cancel();
        gate.open();
        executor.waitForIdle();
        QCoreApplication::sendPostedEvents();
        QVERIFY(sawCancel.load());
        QVERIFY(!done);

        ManualExecutor manual;
        bool worked = false;
        runThen(
            manual, &receiver, [&] { worked = true; }, [&] { done = true; })
            .cancel();
        QCOMPARE(manual.drain(), 1);
        QVERIFY(!worked);
        QVERIFY(!done);
    }

    // A job stuck in the kernel (held at a gate here) holds only its own
    // thread: the next job runs and answers meanwhile.
    void aStuckJobHoldsOnlyItsOwnThread() {
        ThreadExecutor executor(4);
        QObject receiver;
        TestSupport::Gate gate;
        runThen(
            executor, &receiver, [&] { gate.pass(); }, [] {});
        QVERIFY(gate.waitForArrivals(1));
        bool answered = false;
        runThen(
            executor, &receiver, [] { return 2; }, [&](int value) { answered = value == 2; });
        QTRY_VERIFY(answered);
        QTRY_COMPARE(executor.runningJobs(), 1);
        gate.open();
    }

    // Work that throws ends nothing but its own job, on every executor: the
    // failure goes to the job's `failed` step, else where the executor tells
    // failures, never to `done`; and the next job still runs (on the
    // file-work queue too, which would otherwise wait for it forever).
    void aJobThatThrowsIsReportedAndTheNextOneRuns() {
        ThreadExecutor threads;
        FileWork serial(threads);
        ManualExecutor manual;
        QObject receiver;
        for (Executor* executor : std::vector<Executor*>{&threads, &serial, &manual}) {
            std::vector<std::string> reported;
            executor->reportFailuresTo([&](const std::string& what) { reported.push_back(what); });
            int done = 0;
            runThen(
                *executor, &receiver,
                []() -> int { throw std::system_error(EIO, std::generic_category(), "Couldn't read “/m”"); },
                [&](int) { ++done; });
            std::string failedWith;
            runThen(
                *executor, &receiver, [] { throw 42; }, [&] { ++done; },
                [&](const JobFailure& failure) { failedWith = failure.what(); });
            int next = 0;
            runThen(
                *executor, &receiver, [] { return 7; }, [&](int value) { next = value; });
            manual.drain();
            QTRY_COMPARE(next, 7);
            QTRY_COMPARE(reported, std::vector<std::string>{"Couldn't read “/m”: Input/output error"});
            QTRY_COMPARE(failedWith, std::string("an unknown error"));
            QCOMPARE(done, 0);
        }
        QVERIFY(!serial.running.get());
    }

    void manualExecutorRunsOnDrainInOrder() {
        ManualExecutor executor;
        QObject context;
        auto gone = std::make_unique<QObject>();
        std::vector<std::string> log;
        runThen(
            executor, &context, [&] { log.push_back("work 1"); }, [&] { log.push_back("done 1"); });
        runThen(
            executor, gone.get(), [&] { log.push_back("work 2"); }, [&] { log.push_back("done 2"); });
        QCOMPARE(executor.queuedCount(), 2);
        QVERIFY(log.empty());
        gone.reset();
        QCOMPARE(executor.drain(), 2);
        const std::vector<std::string> expected{"work 1", "done 1", "work 2"};
        QCOMPARE(log, expected);
    }

    // Jobs run one at a time in the order asked, each result comes back
    // before the next job starts, and `running` covers exactly the busy time.
    void fileWorkIsOneSerialQueue() {
        ThreadExecutor executor(4);
        FileWork work(executor);
        QObject context;
        std::vector<bool> runningSeen;
        Subscription s = work.running.observe([&](const bool& now) { runningSeen.push_back(now); });

        std::mutex mutex;
        std::vector<std::string> log;
        std::atomic<int> inside{0};
        std::atomic<int> overlap{0};
        for (int i = 0; i < 6; ++i) {
            runThen(
                work, &context,
                [&, i] {
                    if (++inside > 1) ++overlap;
                    for (int spin = 0; spin < 1000; ++spin) std::this_thread::yield();
                    {
                        std::lock_guard lock(mutex);
                        log.push_back("work " + std::to_string(i));
                    }
                    --inside;
                    return i;
                },
                [&](int i) {
                    std::lock_guard lock(mutex);
                    log.push_back("done " + std::to_string(i));
                });
        }
        QTRY_VERIFY_WITH_TIMEOUT(!work.running.get(), 10000);
        QCOMPARE(overlap.load(), 0);
        std::vector<std::string> expected;
        for (int i = 0; i < 6; ++i) {
            expected.push_back("work " + std::to_string(i));
            expected.push_back("done " + std::to_string(i));
        }
        QCOMPARE(log, expected);
        const std::vector<bool> flips{true, false};
        QCOMPARE(runningSeen, flips);
    }

    void fileWorkKeepsGoingWhenAResultsContextIsGone() {
        ManualExecutor executor;
        FileWork work(executor);
        auto gone = std::make_unique<QObject>();
        QObject kept;
        std::vector<std::string> log;
        runThen(
            work, gone.get(), [&] { log.push_back("work 1"); }, [&] { log.push_back("done 1"); });
        runThen(
            work, &kept, [&] { log.push_back("work 2"); }, [&] { log.push_back("done 2"); });
        QCOMPARE(work.queuedCount(), 1);  // the first is with the executor
        gone.reset();
        executor.drain();
        const std::vector<std::string> expected{"work 1", "work 2", "done 2"};
        QCOMPARE(log, expected);
        QVERIFY(!work.running.get());
    }

    // Quitting waits for the job that runs and drops the ones waiting.
    void shutDownWaitsForTheRunningJobAndDropsTheRest() {
        ThreadExecutor executor;
        FileWork work(executor);
        QObject context;
        TestSupport::Gate gate;
        std::atomic<bool> finished{false};
        std::atomic<int> laterRuns{0};
        runThen(
            work, &context,
            [&] {
                gate.pass();
                finished = true;
            },
            [] {});
        runThen(
            work, &context, [&] { ++laterRuns; }, [] {});
        runThen(
            work, &context, [&] { ++laterRuns; }, [] {});
        QVERIFY(gate.waitForArrivals(1));
        // Opened from another thread: quitting blocks until the held job ends.
        std::thread opener([&] { gate.open(); });
        work.shutDown();
        opener.join();
        QVERIFY(finished.load());
        runThen(
            work, &context, [&] { ++laterRuns; }, [] {});
        executor.waitForIdle();
        QCoreApplication::sendPostedEvents();
        executor.waitForIdle();
        QCOMPARE(laterRuns.load(), 0);
    }

    // A job whose work finished just before quitting began, its result not
    // yet handed to the UI thread: the result is dropped all the same.
    void aResultArrivingAfterShutDownIsDropped() {
        // Runs the work at once and holds the continuation back.
        class HoldingExecutor final : public Executor {
        public:
            void submit(QObject*, Job job) override { held.push_back(job()); }
            std::vector<std::function<void()>> held;
        } executor;
        FileWork work(executor);
        QObject context;
        bool done = false;
        runThen(
            work, &context, [] {}, [&] { done = true; });
        QCOMPARE(executor.held.size(), std::size_t(1));
        work.shutDown();
        executor.held.front()();
        QVERIFY(!done);
    }
};

HALVANE_TEST_CLASS(ExecutorTests)
#include "ExecutorTests.moc"
