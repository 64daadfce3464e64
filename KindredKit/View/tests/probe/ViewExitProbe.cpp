// Ends its application while a list view's refresh is still on its way:
// the answer arrives after the application object is gone, meets a closed
// gate and is dropped. Exits 0 when nothing went wrong.
// Usage: KindredKitViewExitProbe <cache folder>

#include "KindredKit/KindredListView.h"
#include "TestFeeds.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    using namespace KindredKit;
    int status = 0;
    {
        QApplication app(argc, argv);
        KindredLoader loader{"https://maker.example/mac/kindred.json",
                             Platform::FileURL(std::string(argv[1])),
                             [] { return std::optional<std::string>(); },
                             [] { return KindredDate(std::chrono::duration<double>(1800000000.0)); },
                             [](const HTTPRequest&) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(800));
                                 return HTTPResponse{200, {}, std::nullopt,
                                                     encodeFeed(KindredTests::feed({KindredTests::entry("a")}))};
                             },
                             KindredTests::hosts()};
        auto list = std::make_unique<KindredList>(
            KindredConfig("halvane", std::nullopt, Distribution::direct, std::nullopt, NetworkUse::allowed),
            std::move(loader), KindredList::MemoryCopy::used);
        auto* view = new KindredListView(std::move(list));
        view->show();
        QTimer::singleShot(100, &app, [] { QApplication::quit(); });
        status = QApplication::exec();
        delete view;
    }
    return status;
}
