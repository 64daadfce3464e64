#include "Marrowfen/Desktop/FinderBridge.h"

#include <algorithm>

namespace Marrowfen {

bool isFileManagerIdentifier(const std::optional<std::string>& identifier) {
    if (!identifier) return false;
    return std::find(fileManagerIdentifiers.begin(), fileManagerIdentifiers.end(), *identifier) !=
           fileManagerIdentifiers.end();
}

// --- FakeFinderBridge ---------------------------------------------------------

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
        held_.pop_front();
        if (context) {
            deliver();
            ++count;
        }
    }
    return count;
}

}  // namespace Marrowfen
