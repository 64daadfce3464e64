/*
 * Pins down when an Observable calls its observers and what a Subscription guarantees about their
 * lifetime. Observers count or record their calls, and the expected totals show which of them ran.
 * The later tests change the set of observers while a notification is running, where a mistake
 * would call an ended observer or run a new one too soon.
 */
#include "TestRegistry.h"

#include "Marrowfen/base/Observable.h"

#include <QtTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Marrowfen;

namespace {
// Has no operator==, so a set cannot be compared with the current value and has to count as a
// change.
struct NoEquality {
    int value = 0;
};
}  // namespace

class ObservableTests : public QObject {
    Q_OBJECT

private slots:
    void setNotifiesOnlyOnChangeAndModifyAlways() {
        Observable<std::optional<std::string>> notice;
        std::vector<std::optional<std::string>> seen;
        // Observing does not deliver the current value: the list expected below begins with the
        // first change.
        Subscription s = notice.observe([&](const auto& now) { seen.push_back(now); });

        notice.set(std::nullopt);                 // equal: silent
        notice.set(std::string("a"));             // change
        notice.set(std::string("a"));             // equal: silent
        notice.modify([](auto& v) { v = "a"; });  // in place: always
        notice.set(std::nullopt);

        const std::vector<std::optional<std::string>> expected{std::string("a"), std::string("a"), std::nullopt};
        QCOMPARE(seen, expected);
        QCOMPARE(notice.get(), std::optional<std::string>());
    }

    void typeWithoutEqualityNotifiesOnEverySet() {
        Observable<NoEquality> value;
        int calls = 0;
        Subscription s = value.observe([&](const NoEquality&) { ++calls; });
        value.set(NoEquality{});
        value.set(NoEquality{});
        QCOMPARE(calls, 2);
    }

    void subscriptionEndsObservationAndMayOutliveTheValue() {
        Subscription kept;
        int calls = 0;
        {
            Observable<int> value{0};
            Subscription s = value.observe([&](const int&) { ++calls; });
            kept = value.observe([&](const int&) { ++calls; });
            value.set(1);
            // Both observers ran once. After s is reset only the kept one runs, which makes 3.
            QCOMPARE(calls, 2);
            s.reset();
            QVERIFY(!s.active());
            value.set(2);
            QCOMPARE(calls, 3);
        }
        kept.reset();  // the value is gone: harmless
        QVERIFY(!kept.active());
    }

    // An observer that ends another observer's subscription while a
    // notification runs: the other one is not called afterwards (ASan
    // catches a call into a destroyed owner).
    void observerUnsubscribedDuringNotificationIsNotCalled() {
        Observable<int> value{0};
        auto second = std::make_unique<int>(0);
        Subscription secondSub;
        Subscription first = value.observe([&](const int&) {
            // Ends the second observer and destroys the int it writes to. If it were still called
            // in this round, it would dereference a null pointer.
            secondSub.reset();
            second.reset();
        });
        secondSub = value.observe([&](const int&) { ++*second; });
        value.set(1);
        QVERIFY(!second);
    }

    void observerMaySubscribeAndUnsubscribeItself() {
        Observable<int> value{0};
        int calls = 0;
        // Declared before the observer is registered, because the lambda resets it by reference
        // while it runs.
        Subscription self;
        Subscription added;
        self = value.observe([&](const int&) {
            ++calls;
            self.reset();
            added = value.observe([&](const int&) { calls += 10; });
        });
        value.set(1);
        QCOMPARE(calls, 1);  // the observer added during the notification waits for the next one
        value.set(2);
        // The first observer ended itself, so only the added one runs: 1 + 10 = 11.
        QCOMPARE(calls, 11);
    }
};

HALVANE_TEST_CLASS(ObservableTests)
#include "ObservableTests.moc"
