/*
 * Tests the KindredLoader on its own: when a request is due, which headers it carries, which
 * answers replace the cache and what happens when storing fails. A refresh reads the record in
 * kindred.meta.json, asks the fake transport and writes its results back to the cache folder,
 * where the tests compare them byte for byte. Many tests make several loaders over one folder, so
 * state passes between them through those files. Because each attempt is stamped, a test has to
 * move the clock on by a day before it can expect another request.
 */
#include "KindredKit/KindredLoader.h"
#include "KindredKit/KindredValidator.h"
#include "FakeTransport.h"
#include "FileSizeLimit.h"
#include "Platform/FileSystem.h"
#include "Platform/Json.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace KindredKit;
using namespace KindredTests;
namespace fs = Platform::FileSystem;

namespace {

struct LoaderTest : ::testing::Test {
    TestSupport::TempDir dir;
    // None of these nested folders exists at first, so a test that does not call a write helper
    // also checks that the loader creates them.
    Platform::FileURL cache = dir / "Caches/host/Kindred";
    FakeTransport fake;
    ManualClock clock;
    KindredLoader make() const { return loader(cache, fake, clock); }

    // Dereferences the parse result unchecked, so call it only once a valid record has been
    // written.
    Platform::Json::Value meta() const {
        return *Platform::Json::parse(fs::readFile(cache.appending("kindred.meta.json")));
    }
    void writeMetaText(std::string_view text) const {
        fs::createDirectories(cache);
        fs::writeFileAtomically(cache.appending("kindred.meta.json"), text);
    }
    void writeCache(std::string_view bytes) const {
        fs::createDirectories(cache);
        fs::writeFileAtomically(cache.appending("kindred.json"), bytes);
    }
    std::string cacheBytes() const { return fs::readFile(cache.appending("kindred.json")); }
};

TEST_F(LoaderTest, EveryAttemptIsStampedAndWaitsADay) {
    auto loader = make();
    EXPECT_TRUE(loader.isDue());
    EXPECT_EQ(loader.refreshIfDue(), std::nullopt);  // the transport fails
    ASSERT_EQ(fake.requests(), 1);
    auto stamp = meta();
    // A failed attempt leaves a record with nothing but the stamp.
    EXPECT_EQ(stamp.size(), 1u);
    // The record holds the Unix time less 978307200, so 1800000000 is stored as 821692800.
    EXPECT_EQ(Platform::Json::asNumber(stamp["checkedAt"]), 1800000000.0 - 978307200.0);

    // A tenth of a second short of a day is not yet due; exactly 86400 s, set below, is.
    clock.advance(86399.9);
    EXPECT_FALSE(loader.isDue());
    EXPECT_EQ(loader.refreshIfDue(), std::nullopt);
    EXPECT_EQ(fake.requests(), 1);  // nothing sent
    clock.set(1800000000.0 + 86400);
    EXPECT_TRUE(loader.isDue());
    // A stamp that lies in the future counts as due. Otherwise a clock set back would stop
    // refreshes until it had caught up again.
    clock.set(1800000000.0 - 1);  // the clock was set back
    EXPECT_TRUE(loader.isDue());
}

TEST_F(LoaderTest, UnreadableRecordsAreDueAndReplaced) {
    // A stamp of the wrong type, text that is not JSON, an etag of the wrong type and a record
    // without a stamp are all treated alike: as no earlier check.
    for (const char* text :
         {R"({"etag":"\"e\"","checkedAt":"yesterday"})", "not json", R"({"etag":7})", R"({"etag":"\"e\""})"}) {
        writeMetaText(text);
        auto loader = make();
        EXPECT_TRUE(loader.isDue()) << text;
    }
    writeMetaText(R"({"etag":"\"e\"","lastModified":"x","checkedAt":"yesterday"})");
    make().refreshIfDue();
    // Neither old validator is carried over from the damaged record; the failed attempt writes
    // only its own stamp.
    EXPECT_EQ(meta(), Platform::Json::Value({{"checkedAt", 1800000000.0 - 978307200.0}}));
}

TEST_F(LoaderTest, ConditionalHeadersNeedAUsableCacheAndCleanValues) {
    // The last two fields are the headers expected in the request. Without a usable cache neither
    // is sent, since a 304 would then leave the loader with no feed. An etag with a line break,
    // which would start a header of its own, or with non-ASCII bytes is dropped alone, and the
    // date is still sent.
    struct Case {
        const char* what;
        std::string cache;
        std::string etag;
        std::optional<std::string> ifNoneMatch, ifModifiedSince;
    } cases[] = {
        {"valid cache", feedA, "\"v1\"", "\"v1\"", "Tue, 01 Dec 2026 10:00:00 GMT"},
        {"invalid cache", encodeFeed({2, {entry("a")}}), "\"v1\"", std::nullopt, std::nullopt},
        {"edited etag", feedA, "\"v1\"\r\nX-Injected: 1", std::nullopt, "Tue, 01 Dec 2026 10:00:00 GMT"},
        {"non-ASCII etag", feedA, "\"v\xC3\xA9\"", std::nullopt, "Tue, 01 Dec 2026 10:00:00 GMT"},
    };
    for (const auto& c : cases) {
        // A new transport for each case makes its first request the one under test. It has no
        // answer queued, but the request is recorded all the same.
        FakeTransport transport;
        writeCache(c.cache);
        // The record has no stamp, so the refresh is due without moving the clock.
        KindredLoader::Meta record{c.etag, "Tue, 01 Dec 2026 10:00:00 GMT", std::nullopt};
        auto loader = KindredTests::loader(cache, transport, clock);
        loader.writeMeta(record);
        loader.refreshIfDue();
        const auto requests = transport.sent();
        ASSERT_EQ(requests.size(), 1u) << c.what;
        const auto& request = requests[0];
        EXPECT_EQ(request.url, "https://maker.example/mac/kindred.json");
        EXPECT_EQ(header(request, "Accept"), "application/json");
        EXPECT_EQ(header(request, "If-None-Match"), c.ifNoneMatch) << c.what;
        EXPECT_EQ(header(request, "If-Modified-Since"), c.ifModifiedSince) << c.what;
        // 262144 bytes are 256 KiB. The transport is given the limit so that it can stop a
        // download early.
        EXPECT_EQ(request.maxBodyBytes, 262144u);
        EXPECT_EQ(request.timeout, std::chrono::seconds(5));
    }
}

TEST_F(LoaderTest, OkAnswerIsStoredVerbatimWithItsValidators) {
    const std::string body = "  " + feedB + "\n";  // stored as received, not re-encoded
    // The lower-case "etag" shows that header names are matched without regard to case.
    fake.answer(200, body, {{"etag", "\"v2\""}, {"Last-Modified", "Wed, 02 Dec 2026 10:00:00 GMT"}});
    auto loader = make();
    EXPECT_EQ(loader.refreshIfDue(), decodeFeed(feedB));
    EXPECT_EQ(cacheBytes(), body);
    EXPECT_EQ(loader.readMeta(), (KindredLoader::Meta{"\"v2\"", "Wed, 02 Dec 2026 10:00:00 GMT", clock.now()}));

    // Not-modified keeps the cache byte for byte and moves only the stamp.
    clock.advance(86400);
    fake.answer(304, "");
    // No value here means no new feed, not a failure.
    EXPECT_EQ(loader.refreshIfDue(), std::nullopt);
    EXPECT_EQ(cacheBytes(), body);
    EXPECT_EQ(loader.readMeta(), (KindredLoader::Meta{"\"v2\"", "Wed, 02 Dec 2026 10:00:00 GMT", clock.now()}));

    // A new answer without validators, or with unusable ones, forgets them.
    const std::string longTag(201, 'e');
    // An empty entry stands for an answer without the header. The others are too long, hold a tab
    // or hold non-ASCII bytes. In each case the old date goes as well, because it described a body
    // that has been replaced.
    for (const auto& tag : {std::string(), longTag, std::string("\"a\tb\""), std::string("\"\xC3\xA9\"")}) {
        clock.advance(86400);
        HTTPHeaders headers;
        if (!tag.empty()) headers.emplace_back("ETag", tag);
        fake.answer(200, feedA, headers);
        EXPECT_EQ(loader.refreshIfDue(), decodeFeed(feedA));
        EXPECT_EQ(cacheBytes(), feedA);
        EXPECT_EQ(loader.readMeta(), (KindredLoader::Meta{std::nullopt, std::nullopt, clock.now()})) << tag;
    }
}

TEST_F(LoaderTest, RefusedAnswersLeaveTheCacheAlone) {
    writeCache(feedA);
    // Padding with spaces keeps the JSON valid, so the one byte too many is the only reason to
    // refuse it.
    std::string oversized = feedB + std::string(KindredValidator::maxBytes + 1 - feedB.size(), ' ');
    // The third field of the response is the URL that finally answered. Its host and scheme must
    // match the feed's, with the host compared without regard to case; its path may differ.
    struct Case {
        const char* what;
        HTTPResponse response;
        bool accepted;
    } cases[] = {
        {"other host", {200, {}, "https://sales.example/mac/kindred.json", feedB}, false},
        {"plain http", {200, {}, "http://maker.example/mac/kindred.json", feedB}, false},
        {"no URL at all", {200, {}, "not a url", feedB}, false},
        {"status 203", {203, {}, std::nullopt, feedB}, false},
        {"oversized", {200, {}, std::nullopt, oversized}, false},
        {"not a feed", {200, {}, std::nullopt, "<html>"}, false},
        {"schema 2", {200, {}, std::nullopt, encodeFeed({2, {entry("b")}})}, false},
        {"other path, host in capitals", {200, {}, "https://MAKER.example/feeds/k.json", feedB}, true},
    };
    for (const auto& c : cases) {
        // A refused answer is stamped like any other attempt, so each case needs a new day.
        clock.advance(86400);
        writeCache(feedA);
        fake.answer(c.response);
        auto result = make().refreshIfDue();
        EXPECT_EQ(result.has_value(), c.accepted) << c.what;
        EXPECT_EQ(cacheBytes(), c.accepted ? feedB : feedA) << c.what;
    }
}

TEST_F(LoaderTest, AFeedThatCannotBeStoredIsStillAnswered) {
    // The cache folder cannot be made below a regular file.
    dir.file("file", "x");
    FakeTransport transport;
    transport.answer(200, feedA, {{"ETag", "\"v1\""}});
    auto blocked = loader(dir / "file/Kindred", transport, clock);
    // Storing is a side effect: its failure does not take the feed away from the caller.
    EXPECT_EQ(blocked.refreshIfDue(), decodeFeed(feedA));
    EXPECT_FALSE(fs::existsNoFollow(dir / "file/Kindred"));
}

TEST_F(LoaderTest, CacheWriteFailureKeepsTheOldFileAndValidators) {
    // Queued first because the helper's refresh uses it up. "v2" must not reach the record: next
    // to the old file it could draw a 304 for a body that was never stored.
    fake.answer(200, feedB, {{"ETag", "\"v2\""}});
    expectAFailedCacheWriteKeepsTheOldCache(
        cache, [this] { return make(); }, clock.now());
    // No partial file is left behind.
    EXPECT_EQ(TestSupport::sortedNames(cache), (std::vector<std::string>{"kindred.json", "kindred.meta.json"}));
}

TEST_F(LoaderTest, RefreshesStartedTogetherMakeOneRequest) {
    fake.answer(200, feedA);
    // A second answer is ready so that a second request would succeed and show up in the checks
    // below.
    fake.answer(200, feedB);
    auto loader = make();
    std::optional<KindredFeed> first, second;
    std::thread a([&] { first = loader.refreshIfDue(); });
    std::thread b([&] { second = loader.refreshIfDue(); });
    a.join();
    b.join();
    EXPECT_EQ(fake.requests(), 1);
    // Exactly one thread gets the feed. The other finds the new stamp and returns nothing, which
    // holds only if checking and stamping cannot interleave.
    EXPECT_NE(first.has_value(), second.has_value());
}

TEST_F(LoaderTest, CurrentFallsBackFromCacheToBundle) {
    const std::string bundledFeed = encodeFeed(feed({entry("bundled")}));
    auto withBundle = loader(cache, fake, clock, bundledFeed);
    EXPECT_EQ(withBundle.current(), std::pair(decodeFeed(bundledFeed), KindredSource::bundled));
    writeCache(feedA);
    // The same loader notices the new file because current() reads the cache again on each call.
    EXPECT_EQ(withBundle.current(), std::pair(decodeFeed(feedA), KindredSource::cache));
    writeCache(encodeFeed({2, {entry("a")}}));
    EXPECT_EQ(withBundle.current(), std::pair(decodeFeed(bundledFeed), KindredSource::bundled));
    // "{}" is valid JSON but not a valid feed, so the bundle is checked like the cache and nothing
    // is left to show.
    auto without = loader(cache, fake, clock, "{}");
    EXPECT_EQ(without.current(), std::pair(std::optional<KindredFeed>(), KindredSource::none));
    // A FIFO where the cache file should be is skipped, not waited on.
    fs::removeItem(cache.appending("kindred.json"));
    // The old file had to go first, as mkfifo fails on an existing path. An ordinary open for
    // reading would block here, since nothing writes to the FIFO.
    ASSERT_EQ(::mkfifo(cache.appending("kindred.json").path().c_str(), 0644), 0);
    EXPECT_EQ(withBundle.current().second, KindredSource::bundled);
}

TEST(KindredLoaderDefaults, CacheFolderAndShippedFeed) {
    TestSupport::ScopedEnvironment environment("XDG_CACHE_HOME", "/tmp/halvane-cache-test");
    EXPECT_EQ(KindredLoader::defaultCacheDirectory().path(), "/tmp/halvane-cache-test/KindredKit/Kindred");
    EXPECT_EQ(KindredLoader::defaultCacheDirectory("com.brindlemoor.Halvane").path(),
              "/tmp/halvane-cache-test/com.brindlemoor.Halvane/Kindred");
    // Names that would climb out of the cache folder, add a level to it or leave the component
    // empty are replaced by the default name.
    for (const char* unsafe : {"../evil", "..", "a/b", ""}) {
        EXPECT_EQ(KindredLoader::defaultCacheDirectory(unsafe).path(), "/tmp/halvane-cache-test/KindredKit/Kindred");
    }
    auto standard = KindredLoader::standard("com.brindlemoor.Halvane");
    EXPECT_EQ(standard.cacheDirectory.path(), "/tmp/halvane-cache-test/com.brindlemoor.Halvane/Kindred");
    EXPECT_EQ(standard.feedURL, "https://brindlemoor.example/mac/kindred.json");
    EXPECT_EQ(standard.hosts, KindredHosts::standard());
    // Its clock is the system's: what it reads lies between two readings of
    // the system clock.
    const auto before = std::chrono::system_clock::now();
    const auto read = standard.now();
    const auto after = std::chrono::system_clock::now();
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);

    // The copy in the resource bundle is a valid feed with the shipped hosts.
    auto bundled = standard.bundledFeed();
    ASSERT_TRUE(bundled);
    EXPECT_GE(bundled->apps.size(), 1u);
    // Source names must match exactly, including case.
    EXPECT_EQ(kindredSource("bundled"), KindredSource::bundled);
    EXPECT_EQ(kindredSource("Bundled"), std::nullopt);
}

}  // namespace
