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
        held_.pop_front();
        if (context) {
            deliver();
            ++count;
        }
    }
    return count;
}

void FakeFinderBridge::frontFinderFolder(QObject* context, Completion<std::optional<Platform::FileURL>> done) {
    calls.emplace_back("frontFinderFolder");
    answer(context, [done = std::move(done), folder = frontFolder] { done(folder); });
}

void FakeFinderBridge::finderSelection(QObject* context, Completion<std::vector<Platform::FileURL>> done) {
    calls.emplace_back("finderSelection");
    answer(context, [done = std::move(done), items = selection] { done(items); });
}

void FakeFinderBridge::showInFinder(const Platform::FileURL& folder, QObject* context, Completion<bool> done) {
    calls.emplace_back("showInFinder");
    shownFolders.push_back(folder);
    answer(context, [done = std::move(done), ok = showSucceeds] { done(ok); });
}

std::optional<RunningApp> FakeFinderBridge::finderApp() const {
    calls.emplace_back("finderApp");
    return finder;
}

bool FakeFinderBridge::isFinderFrontmost() const {
    calls.emplace_back("isFinderFrontmost");
    return frontmost;
}

std::optional<WindowFrame> FakeFinderBridge::finderWindowFrame() const {
    calls.emplace_back("finderWindowFrame");
    return frame;
}

bool FakeFinderBridge::isFinderEditingText(pid_t) {
    calls.emplace_back("isFinderEditingText");
    return editingText;
}

bool FakeFinderBridge::postKey(std::uint16_t keyCode, std::uint64_t flags, pid_t pid) {
    calls.emplace_back("postKey");
    postedKeys.push_back({keyCode, flags, pid});
    return postSucceeds;
}

}  // namespace Marrowfen
