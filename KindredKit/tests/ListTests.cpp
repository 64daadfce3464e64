/*
 * Drives a KindredList through filling, filtering, refreshing and notifying, with a scripted
 * transport and a clock moved by hand. The fixture builds loaders over a temporary cache folder
 * and a bundled feed, and each test picks what those hold before it makes a list. A refresh hands
 * its second half to a poster, which queues it until the test's own thread runs it; the new feed
 * shows in the list after that. Lists also share one static memory copy, so the order in which a
 * test makes them matters.
 */
#include "KindredKit/KindredList.h"
#include "FakeTransport.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

using namespace KindredKit;
using namespace KindredTests;
namespace fs = Platform::FileSystem;

namespace {

// Stands in for the main loop: tasks posted from the refresh thread wait
// here until the test runs them on its own thread.
class MainQueue {
public:
    // The poster captures the shared state and not the queue, so a refresh thread that still holds
    // it can post after the MainQueue is gone.
    MainThreadPoster poster() {
        return [state = state_](std::function<void()> task) {
            std::lock_guard guard(state->lock);
            state->tasks.push_back(std::move(task));
            state->posted.notify_all();
        };
    }
    // Runs posted tasks until `finished` holds; false after 10 s without it.
    bool runUntil(const std::function<bool()>& finished) {
        // One deadline covers the whole call, however many tasks run. `finished` is tested first,
        // so a condition that already holds returns true at once, even with tasks still queued.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!finished()) {
            std::function<void()> task;
            {
                std::unique_lock guard(state_->lock);
                // The predicate covers both a task posted before the wait began and a spurious
                // wake-up.
                if (!state_->posted.wait_until(guard, deadline, [&] { return !state_->tasks.empty(); })) return false;
                task = std::move(state_->tasks.front());
                state_->tasks.pop_front();
            }
            // Runs with the lock released: a task that posts another one would otherwise deadlock
            // on the mutex.
            task();
        }
        return true;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable posted;
        std::deque<std::function<void()>> tasks;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

KindredConfig config(Distribution distribution = Distribution::direct,
                     std::optional<std::string> bundleID = std::nullopt) {
    return KindredConfig("halvane", std::nullopt, distribution, std::move(bundleID), NetworkUse::allowed);
}

// `cache` is built from `dir`, so `dir` has to stay declared above it.
struct ListTest : ::testing::Test {
    TestSupport::TempDir dir;
    Platform::FileURL cache = dir / "Kindred";
    FakeTransport fake;
    ManualClock clock;
    MainQueue main;
    // The loader's closure is copied along with the loader; through the shared pointer every copy
    // adds to the same count.
    std::shared_ptr<int> bundleReads = std::make_shared<int>(0);
    std::optional<std::string> bundled = encodeFeed(feed({entry("bundled")}));

    // The memory copy is static, so without clearing it a list could start from the feed of an
    // earlier test.
    void SetUp() override { KindredList::clearMemory(); }
    void TearDown() override { KindredList::clearMemory(); }

    KindredLoader make() {
        auto l = loader(cache, fake, clock);
        // `bundled` is copied when make() runs, so changing it affects loaders made later, not
        // those already in a list.
        l.bundled = [reads = bundleReads, bytes = bundled] {
            ++*reads;
            return bytes;
        };
        return l;
    }
    void writeCache(const KindredFeed& f) {
        fs::createDirectories(cache);
        fs::writeFileAtomically(cache.appending("kindred.json"), encodeFeed(f));
    }
    // Refreshes and runs the main-thread half; false when it never ended.
    bool refresh(KindredList& list) {
        bool ended = false;
        list.refresh(main.poster(), [&] { ended = true; });
        return main.runUntil([&] { return ended; });
    }
};

TEST_F(ListTest, FillsFromCacheThenBundleThenNothing) {
    writeCache(feed({entry("cached")}));
    {
        KindredList list(config(), make(), KindredList::MemoryCopy::unused);
        EXPECT_EQ(list.source(), KindredSource::cache);
        ASSERT_EQ(list.apps().size(), 1u);
        EXPECT_EQ(list.apps()[0].id, "cached");
    }
    // The leading 2 is the feed's schema number. The file still parses as JSON but is refused, and
    // the list moves on to the bundle.
    writeCache({2, {entry("cached")}});  // no longer valid
    {
        KindredList list(config(), make(), KindredList::MemoryCopy::unused);
        EXPECT_EQ(list.source(), KindredSource::bundled);
        EXPECT_EQ(list.apps()[0].id, "bundled");
    }
    bundled = std::nullopt;
    // Both sources now fail. The list stays empty and puts nothing in memory, even though it may
    // use the memory copy.
    KindredList list(config(), make(), KindredList::MemoryCopy::used);
    EXPECT_EQ(list.source(), KindredSource::none);
    EXPECT_TRUE(list.apps().empty());
    EXPECT_FALSE(KindredList::memory());

    // A refresh that brings a feed fills the list and the memory copy.
    fake.answer(200, encodeFeed(feed({entry("fresh")})));
    ASSERT_TRUE(refresh(list));
    EXPECT_EQ(list.source(), KindredSource::network);
    EXPECT_EQ(list.apps()[0].id, "fresh");
    ASSERT_TRUE(KindredList::memory());
    // The same feed carries two labels: the list that fetched it says network, while the memory
    // copy says cache, which is what later lists will report.
    EXPECT_EQ(KindredList::memory()->source, KindredSource::cache);
    EXPECT_EQ(KindredList::memory()->feed.apps[0].id, "fresh");
}

TEST_F(ListTest, LaterListsStartFromTheMemoryCopyWithoutReadingFiles) {
    KindredList first(config(), make(), KindredList::MemoryCopy::used);
    ASSERT_EQ(first.source(), KindredSource::bundled);
    EXPECT_EQ(*bundleReads, 1);
    writeCache(feed({entry("cached")}));  // would win if files were read
    KindredList second(config(), make(), KindredList::MemoryCopy::used);
    EXPECT_EQ(*bundleReads, 1);
    EXPECT_EQ(second.source(), KindredSource::bundled);
    EXPECT_EQ(second.apps(), first.apps());
    // A list told not to use the memory copy does read the files, and so finds the cache written
    // in the meantime.
    KindredList without(config(), make(), KindredList::MemoryCopy::unused);
    EXPECT_EQ(without.source(), KindredSource::cache);
}

TEST_F(ListTest, VisibleEntriesHideTheHostAndOutsideLinksInAppStoreBuilds) {
    auto self = entry("halvane");
    auto sameBundle = entry("renamed");
    sameBundle.bundleId = "com.maker.halvane";
    auto otherBundle = entry("other");
    otherBundle.bundleId = "com.maker.other";
    auto store = entry("store", "https://store.example/app/id1");
    auto storeCaps = entry("caps", "https://STORE.Example/app/id2");
    auto broken = entry("broken", "https://store.example/a b");
    const std::vector<KindredEntry> all = {self, sameBundle, otherBundle, store, storeCaps, broken};

    auto ids = [&](const KindredConfig& c) {
        std::vector<std::string> out;
        for (const auto& e : KindredList::visible(all, c, hosts())) out.push_back(e.id);
        return out;
    };
    using Ids = std::vector<std::string>;
    // Without a bundle ID only the entry with the host's own id goes. "renamed" stays, and a
    // direct build does not look at the links, so even "broken" is listed.
    EXPECT_EQ(ids(config(Distribution::direct)), (Ids{"renamed", "other", "store", "caps", "broken"}));
    // With the bundle ID set, "renamed" is recognised as the host under another id and is hidden
    // as well.
    EXPECT_EQ(ids(config(Distribution::direct, "com.maker.halvane")), (Ids{"other", "store", "caps", "broken"}));
    // An App Store build also needs a link to the store's host. The host is compared without
    // regard to case, so "caps" stays, while the space in the link of "broken" rules it out.
    EXPECT_EQ(ids(config(Distribution::appStore, "com.maker.halvane")), (Ids{"store", "caps"}));
    // Ids are compared with regard to case: "HALVANE" does not hide "halvane".
    EXPECT_EQ(
        ids(KindredConfig("HALVANE", std::nullopt, Distribution::direct, std::nullopt, NetworkUse::allowed)).front(),
        "halvane");
}

TEST_F(ListTest, RefreshRespectsTheNetworkSettingAndTheDailyStamp) {
    auto offline = config();
    offline.allowsNetwork = false;
    KindredList quiet(offline, make(), KindredList::MemoryCopy::unused);
    bool called = false;
    // With the network off, refresh() does nothing at all: no request is sent and the completion
    // is not called.
    quiet.refresh(main.poster(), [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(fake.requests(), 0);

    KindredList list(config(), make(), KindredList::MemoryCopy::used);
    fake.answer(200, encodeFeed(feed({entry("fresh")})));
    // This second answer must stay unused. 3600 s is less than a day, so the second refresh ends
    // without a request, yet its completion still runs.
    fake.answer(200, encodeFeed(feed({entry("newer")})));
    ASSERT_TRUE(refresh(list));
    clock.advance(3600);
    ASSERT_TRUE(refresh(list));
    EXPECT_EQ(fake.requests(), 1);
    EXPECT_EQ(list.apps()[0].id, "fresh");
    EXPECT_EQ(list.source(), KindredSource::network);
}

TEST_F(ListTest, ARefreshThatOutlivesItsListStillKeepsTheFeed) {
    fake.answer(200, encodeFeed(feed({entry("fresh")})));
    bool ended = false;
    {
        KindredList list(config(), make(), KindredList::MemoryCopy::used);
        list.refresh(main.poster(), [&] { ended = true; });
    }  // gone before the main-thread half runs
    ASSERT_TRUE(main.runUntil([&] { return ended; }));
    ASSERT_TRUE(KindredList::memory());
    EXPECT_EQ(KindredList::memory()->feed.apps[0].id, "fresh");
    // Starts from the memory copy that the orphaned refresh left behind, hence the source cache
    // and not network.
    KindredList next(config(), make(), KindredList::MemoryCopy::used);
    EXPECT_EQ(next.source(), KindredSource::cache);
}

TEST_F(ListTest, ExitDuringAnHTTPSRefreshIsClean) {
    // The probe exits while its refresh thread is inside a TLS handshake;
    // under the sanitizers a clean-up that ran under the transfer fails it.
    auto result = Platform::Process::run(KINDRED_EXIT_PROBE, {cache.path()});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 0) << result->standardError;
}

TEST_F(ListTest, ObserversHearRealChangesOnly) {
    // Held by pointer so that the test can destroy the list before the subscription.
    auto list = std::make_unique<KindredList>(config(), make(), KindredList::MemoryCopy::unused);
    int changes = 0;
    auto subscription = list->subscribe([&] { ++changes; });
    list->apply(feed({entry("bundled")}), KindredSource::bundled);  // the same as now
    EXPECT_EQ(changes, 0);
    // The entries are the same, but a new source counts as a change too.
    list->apply(feed({entry("bundled")}), KindredSource::network);
    EXPECT_EQ(changes, 1);
    list->apply(feed({entry("halvane"), entry("x")}), KindredSource::network);
    EXPECT_EQ(changes, 2);
    {
        // This subscription ends with its scope. Were it still active, the next change would bring
        // the count to 13 instead of 3.
        auto second = list->subscribe([&] { changes += 10; });
    }
    list->apply(feed({entry("y")}), KindredSource::network);
    EXPECT_EQ(changes, 3);
    list.reset();  // the subscription may outlive the list
}

TEST(KindredConfig, CampaignSourceDefaultsToTheHostsId) {
    EXPECT_EQ(KindredConfig("halvane", std::nullopt, Distribution::direct, std::nullopt, NetworkUse::allowed).utmSource,
              "halvane");
    EXPECT_EQ(KindredConfig("halvane", "promo", Distribution::direct, std::nullopt, NetworkUse::allowed).utmSource,
              "promo");
    // The first flag alone turns the answer to no, and the second lifts that again.
    EXPECT_TRUE(KindredNetwork::allowed(false, false));
    EXPECT_TRUE(KindredNetwork::allowed(true, true));
    EXPECT_FALSE(KindredNetwork::allowed(true, false));
    EXPECT_TRUE(KindredNetwork::allowedByEntitlements());
}

}  // namespace
