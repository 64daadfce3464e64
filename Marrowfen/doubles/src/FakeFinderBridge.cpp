/*
 * Delivers answers at once or, while `deferAnswers` is set, holds them until releaseAnswers() runs
 * them in order.
 */
#include "Marrowfen/doubles/FakeFinderBridge.h"

namespace Marrowfen {

void FakeFinderBridge::answer(QObject* context, std::function<void()> deliver) {
    if (deferAnswers) {
        held_.emplace_back(QPointer<QObject>(context), std::move(deliver));
    } else if (context) {
        deliver();
    }
}

int FakeFinderBridge::releaseAnswers() {
    int count = 0;
    while (!held_.empty()) {
        auto [context, deliver] = std::move(held_.front());
        // Removed before it runs, since delivering may queue further answers, which this loop then
        // releases too.
        held_.pop_front();
        // An answer whose context is gone is dropped and not counted.
        if (context) {
            deliver();
            ++count;
        }
    }
    return count;
}

}  // namespace Marrowfen
