/*
 * Drives delayed and repeating tasks through two schedulers: a manual clock stepped with
 * advance(), and the Qt one on the real event loop. Each test keeps its ScheduledTask handles in
 * variables it controls, because a handle's life decides whether its callback still runs:
 * cancelling, destroying or overwriting it drops the pending task. Callbacks write to captured
 * locals, which the test then compares.
 */
#include "TestRegistry.h"

#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/doubles/ManualScheduler.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace Marrowfen;
using namespace std::chrono_literals;

class SchedulerTests : public QObject {
    Q_OBJECT

private slots:
    void manualClockRunsTasksInTimeOrderEachAtItsTime() {
        ManualScheduler clock;
        std::vector<std::string> log;
        auto stamp = [&](const std::string& name) {
            log.push_back(name + "@" + std::to_string(clock.elapsed().count()));
        };
        ScheduledTask late = clock.after(300ms, [&] { stamp("late"); });
        ScheduledTask early = clock.after(100ms, [&] { stamp("early"); });
        // Two tasks due at the same moment must run in the order they were scheduled, so a comes
        // before b.
        ScheduledTask sameTimeFirst = clock.after(200ms, [&] { stamp("a"); });
        ScheduledTask sameTimeSecond = clock.after(200ms, [&] { stamp("b"); });
        // Held outside the starter's callback: a handle local to that callback would be destroyed
        // on its return and cancel the task.
        ScheduledTask chained;
        ScheduledTask starter = clock.after(150ms, [&] {
            chained = clock.after(100ms, [&] { stamp("chained"); });  // due at 250, inside the step
        });

        // A single step has to stop at each deadline: the clock must read 150 in the starter, not
        // 299, for its task to fall due at 150 + 100 = 250.
        clock.advance(299ms);
        const std::vector<std::string> expected{"early@100", "a@200", "b@200", "chained@250"};
        QCOMPARE(log, expected);
        QVERIFY(late.isPending());
        clock.advance(1ms);
        QCOMPARE(log.back(), std::string("late@300"));
        QVERIFY(!late.isPending());
        QCOMPARE(clock.pendingCount(), 0);
    }

    void cancelledOrDroppedHandlesNeverRun() {
        ManualScheduler clock;
        int runs = 0;
        ScheduledTask cancelled = clock.after(10ms, [&] { ++runs; });
        cancelled.cancel();
        {
            ScheduledTask dropped = clock.after(10ms, [&] { ++runs; });
        }
        ScheduledTask replaced = clock.after(10ms, [&] { ++runs; });
        // Adding 100 instead of 1 tells the tasks apart: exactly 100 means that only the
        // replacement ran, while 101 would mean one of the others ran too.
        replaced = clock.after(20ms, [&] { runs += 100; });  // replacing cancels the first
        clock.advance(1s);
        QCOMPARE(runs, 100);
    }

    void repeatingTaskRunsEveryIntervalUntilCancelled() {
        ManualScheduler clock;
        std::vector<long> at;
        ScheduledTask poll;
        poll = clock.every(2s, [&] {
            at.push_back(static_cast<long>(clock.elapsed().count()));
            if (at.size() == 3) poll.cancel();  // a task may end itself
        });
        // Ten seconds hold five intervals, so a failed cancel would also log 8000 and 10000.
        clock.advance(10s);
        const std::vector<long> expected{2000, 4000, 6000};
        QCOMPARE(at, expected);
    }

    // An owner whose handle dies with it: its timer never calls into it.
    void ownerGoneBeforeItsTimerIsNeverTouched() {
        ManualScheduler clock;
        struct Owner {
            int fired = 0;
            ScheduledTask task;
        };
        auto owner = std::make_unique<Owner>();
        Owner* raw = owner.get();
        int ran = 0;
        owner->task = clock.after(100ms, [raw, &ran] {
            ++ran;
            ++raw->fired;
        });
        owner.reset();
        clock.advance(1s);  // ASan reports a use after free if it ran
        QCOMPARE(ran, 0);
    }

    void qtTimersFireOnTheEventLoopAndCancel() {
        QtScheduler scheduler;
        int once = 0, cancelled = 0, repeats = 0;
        ScheduledTask a = scheduler.after(5ms, [&] { ++once; });
        ScheduledTask b = scheduler.after(5ms, [&] { ++cancelled; });
        b.cancel();
        ScheduledTask c;
        c = scheduler.every(5ms, [&] {
            if (++repeats == 3) c.cancel();
        });
        QTRY_COMPARE_WITH_TIMEOUT(repeats, 3, 5000);
        QTRY_COMPARE(once, 1);
        // Timers fire in the order of their deadlines: once a later one has
        // fired, the cancelled one and the stopped repetition are overdue.
        bool later = false;
        ScheduledTask sentinel = scheduler.after(20ms, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(cancelled, 0);
        QCOMPARE(repeats, 3);
        QVERIFY(!a.isPending());
        // A task that replaces its own handle while it runs.
        int selfReplacing = 0;
        ScheduledTask d;
        d = scheduler.after(1ms, [&] {
            ++selfReplacing;
            // The assignment drops the handle of the very callback that is running, so the
            // scheduler has to cope with losing it in the middle of the call. The count is 1 here
            // and 2 after the replacement.
            d = scheduler.after(1ms, [&] { ++selfReplacing; });
        });
        QTRY_COMPARE(selfReplacing, 2);
    }
};

HALVANE_TEST_CLASS(SchedulerTests)
#include "SchedulerTests.moc"
