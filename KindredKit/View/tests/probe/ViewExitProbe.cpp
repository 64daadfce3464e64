// Ends its application while a list view's refresh is still on its way:
// the transfer is held at a gate until the application object is gone, so
// the answer always arrives after that, finds the application's poster
// closed and is dropped. Exits 0 when nothing went wrong.
// Usage: KindredKitViewExitProbe <cache folder>

#include "Gate.h"
#include "KindredKit/KindredListView.h"
#include "TestFeeds.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

KindredKit::KindredLoader heldLoader(const std::string& cache, std::shared_ptr<TestSupport::Gate> gate) {
    using namespace KindredKit;
    return KindredLoader{
        "https://maker.example/mac/kindred.json",
        Platform::FileURL(cache),
        [] { return std::optional<std::string>(); },
        [] { return KindredDate(std::chrono::duration<double>(1800000000.0)); },
        [gate](const HTTPRequest&) {
            gate->pass();
            return HTTPResponse{200, {}, std::nullopt, encodeFeed(KindredTests::feed({KindredTests::entry("a")}))};
        },
        KindredTests::hosts()};
}

KindredKit::KindredConfig config() {
    using namespace KindredKit;
    return KindredConfig("halvane", std::nullopt, Distribution::direct, std::nullopt, NetworkUse::allowed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    using namespace KindredKit;
    const std::string cache = argv[1];
    auto gate = std::make_shared<TestSupport::Gate>();
    int status = 0;
    {
        QApplication app(argc, argv);
        auto list =
            std::make_unique<KindredList>(config(), heldLoader(cache + "/first", gate), KindredList::MemoryCopy::used);
        auto* view = new KindredListView(std::move(list));
        view->show();
        // The transfer is under way before the application ends.
        if (!gate->waitForArrivals(1)) return 3;
        QTimer::singleShot(0, &app, [] { QApplication::quit(); });
        status = QApplication::exec();
        delete view;
    }
    gate->open();
    // The refresh thread takes one job at a time: once a second refresh has
    // posted, the first one's answer has met the closed poster.
    TestSupport::Signal secondPosted;
    KindredList second(config(), heldLoader(cache + "/second", gate), KindredList::MemoryCopy::unused);
    second.refresh([&secondPosted](std::function<void()>) { secondPosted.set(); });
    if (!secondPosted.waitSet()) return 4;
    return status;
}
