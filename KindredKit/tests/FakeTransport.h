#pragma once
// A scripted transport and a manual clock for loader and list tests.

#include "HeldTransport.h"
#include "KindredKit/KindredLoader.h"
#include "TestFeeds.h"

#include <chrono>
#include <memory>

namespace KindredTests {

// The scripted transport of the shared test support; these tests never
// hold it.
using FakeTransport = TestSupport::HeldTransport;

// A clock the test sets; starts on a whole second.
class ManualClock {
public:
    void set(double secondsSinceEpoch) { *seconds_ = secondsSinceEpoch; }
    void advance(double seconds) { *seconds_ += seconds; }
    KindredKit::KindredDate now() const { return KindredKit::KindredDate(std::chrono::duration<double>(*seconds_)); }
    std::function<KindredKit::KindredDate()> function() const {
        return [seconds = seconds_] { return KindredKit::KindredDate(std::chrono::duration<double>(*seconds)); };
    }

private:
    std::shared_ptr<double> seconds_ = std::make_shared<double>(1800000000.0);
};

inline std::optional<std::string> header(const KindredKit::HTTPRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

inline KindredKit::KindredLoader loader(const Platform::FileURL& cacheDirectory, const FakeTransport& transport,
                                        const ManualClock& clock, std::optional<std::string> bundled = std::nullopt) {
    return KindredKit::KindredLoader{
        "https://maker.example/mac/kindred.json",
        cacheDirectory,
        [bundled] { return bundled; },
        clock.function(),
        transport.transport(),
        hosts(),
    };
}

}  // namespace KindredTests
