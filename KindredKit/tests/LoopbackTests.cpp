// The loader and the libcurl transport against a real HTTPS server on
// 127.0.0.1. Every wait is bounded by the transport's own time-outs.

#include "KindredKit/KindredList.h"
#include "KindredKit/KindredLoader.h"
#include "KindredKit/KindredValidator.h"
#include "FakeTransport.h"
#include "FileSizeLimit.h"
#include "LoopbackHTTPServer.h"
#include "Platform/FileSystem.h"
#include "Platform/Json.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace KindredKit;
using namespace KindredTests;
using TestSupport::LoopbackHTTPServer;
using TestSupport::TestCertificate;
namespace fs = Platform::FileSystem;

namespace {

const std::string lastModified = "Tue, 01 Dec 2026 10:00:00 GMT";

// The order of the members matters. The server's thread uses the certificate, the lock and the
// route, so these are declared above it: they exist before it starts and are destroyed after it
// has gone.
struct LoopbackTest : ::testing::Test {
    using Route = std::function<void(const httplib::Request&, httplib::Response&)>;

    TestSupport::TempDir dir;
    TestCertificate certificate{{"feed.example", "other.example"}};
    std::mutex routeLock;
    Route route = [](const httplib::Request&, httplib::Response& response) { response.status = 404; };
    // The transport resolves "feed.example" and "other.example" to the
    // server, so that redirects between hosts can be tested.
    LoopbackHTTPServer server{&certificate, [this](const httplib::Request& request, httplib::Response& response) {
                                  // The route is copied under the lock and called without it, so a
                                  // long answer, such as the endless body below, does not block
                                  // serve().
                                  Route current;
                                  {
                                      std::lock_guard guard(routeLock);
                                      current = route;
                                  }
                                  current(request, response);
                              }};
    Platform::FileURL cache = dir / "cache/Kindred";
    ManualClock clock;

    // Changes the answer for later requests; one already being handled keeps the copy it took.
    void serve(Route next) {
        std::lock_guard guard(routeLock);
        route = std::move(next);
    }
    std::string origin(const char* host = "feed.example") const {
        return "https://" + std::string(host) + ":" + std::to_string(server.port());
    }
    CurlTransport transport() {
        const std::string ca = (dir / "ca.pem").path();
        // The certificate file is written by the first call in a test and reused by later ones.
        if (!fs::exists(Platform::FileURL(ca))) certificate.writePEM(ca);
        CurlTransport::Options options;
        options.caFile = ca;
        for (const char* host : {"feed.example", "other.example"}) {
            options.resolve.push_back(std::string(host) + ":" + std::to_string(server.port()) + ":127.0.0.1");
        }
        return CurlTransport(options);
    }
    KindredLoader loader() {
        // The values follow the order of the loader's fields. The bundled feed is empty, so in
        // these tests a feed can come only from the cache or the server.
        return KindredLoader{origin() + "/mac/kindred.json",
                             cache,
                             [] { return std::optional<std::string>(); },
                             clock.function(),
                             transport(),
                             hosts()};
    }
    std::string cacheBytes() const { return fs::readFile(cache.appending("kindred.json")); }
};

// Answers the feed with validators, and 304 to a request that names them.
LoopbackTest::Route feedWithValidators(std::string body, std::string etag) {
    return [body, etag](const httplib::Request& request, httplib::Response& response) {
        // A missing header reads as an empty string, which differs from the tag, so a first
        // request gets the full body.
        if (request.get_header_value("If-None-Match") == etag) {
            response.status = 304;
            return;
        }
        response.set_header("ETag", etag);
        response.set_header("Last-Modified", lastModified);
        response.set_content(body, "application/json");
    };
}

TEST_F(LoopbackTest, ConditionalRequestsKeepOrReplaceTheCache) {
    serve(feedWithValidators(feedA, "\"v1\""));
    auto loader = this->loader();
    EXPECT_EQ(loader.refreshIfDue(), decodeFeed(feedA));
    EXPECT_EQ(cacheBytes(), feedA);
    EXPECT_EQ(loader.readMeta(), (KindredLoader::Meta{"\"v1\"", lastModified, clock.now()}));
    auto first = server.seen();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].path, "/mac/kindred.json");
    // With no cache yet, there is nothing to compare against and the request is unconditional.
    EXPECT_EQ(first[0].headers.count("If-None-Match"), 0u);
    EXPECT_EQ(first[0].headers.find("Accept")->second, "application/json");
    EXPECT_EQ(first[0].headers.count("Cookie"), 0u);

    // Once a day: a second refresh on the same day sends nothing.
    clock.advance(86399);
    EXPECT_EQ(loader.refreshIfDue(), std::nullopt);
    EXPECT_EQ(server.seen().size(), 1u);

    // Next day: a conditional request; 304 keeps the cache byte for byte.
    clock.advance(1);
    // 86399 s and 1 s make exactly one day, the first moment at which a request is due again. The
    // 304 brings no feed to return.
    EXPECT_EQ(loader.refreshIfDue(), std::nullopt);
    auto second = server.seen();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].headers.find("If-None-Match")->second, "\"v1\"");
    EXPECT_EQ(second[1].headers.find("If-Modified-Since")->second, lastModified);
    EXPECT_EQ(cacheBytes(), feedA);
    EXPECT_EQ(loader.readMeta(), (KindredLoader::Meta{"\"v1\"", lastModified, clock.now()}));

    // A changed feed comes with 200 and replaces the cache.
    serve(feedWithValidators(feedB, "\"v2\""));
    clock.advance(86400);
    EXPECT_EQ(loader.refreshIfDue(), decodeFeed(feedB));
    EXPECT_EQ(cacheBytes(), feedB);
    EXPECT_EQ(loader.readMeta()->etag, "\"v2\"");
}

TEST_F(LoopbackTest, RedirectsStayOnTheFeedsHostAndOnHTTPS) {
    // A plain HTTP server that would answer the feed, were it ever asked.
    LoopbackHTTPServer plain(nullptr, [](const httplib::Request&, httplib::Response& response) {
        response.set_content(feedB, "application/json");
    });
    // Uses the address itself, so a request would reach the plain server without any name lookup.
    // An empty list of seen requests therefore means that none was made.
    const std::string httpTarget = "http://127.0.0.1:" + std::to_string(plain.port()) + "/mac/kindred.json";
    struct Case {
        const char* what;
        std::string location;
        bool accepted;
    } cases[] = {
        {"other path, same host", "/feeds/current.json", true},
        {"other host", origin("other.example") + "/mac/kindred.json", false},
        {"plain http", httpTarget, false},
    };
    for (const auto& c : cases) {
        // The route refers to this round's `c`, which is fine because the refresh below ends
        // within the round.
        serve([&](const httplib::Request& request, httplib::Response& response) {
            if (request.path == "/mac/kindred.json") {
                response.set_redirect(c.location, 302);
                response.set_header("ETag", "\"hop\"");  // belongs to the redirect only
                return;
            }
            // The same server also answers for "other.example", so that redirect would deliver a
            // good feed if it were followed. The refusal cannot come from a missing answer.
            response.set_content(feedB, "application/json");
        });
        fs::createDirectories(cache);
        fs::writeFileAtomically(cache.appending("kindred.json"), feedA);
        // Each round stamps the record, so the next one needs a new day.
        clock.advance(86400);
        auto result = loader().refreshIfDue();
        EXPECT_EQ(result.has_value(), c.accepted) << c.what;
        EXPECT_EQ(cacheBytes(), c.accepted ? feedB : feedA) << c.what;
        if (c.accepted) {
            // The final answer had no ETag. Keeping "hop" would tie the stored body to a tag that
            // its own answer never gave.
            EXPECT_EQ(loader().readMeta()->etag, std::nullopt) << c.what;
        }
    }
    EXPECT_TRUE(plain.seen().empty());  // not even asked
}

TEST_F(LoopbackTest, OversizedBodiesAreCutOffWhileDownloading) {
    // An endless body: without the limit the transfer would only end at the
    // time-out.
    serve([](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
            const std::string chunk(65536, ' ');
            // Ends the stream when the client has gone, or after 64 MiB, so that a transport
            // without a limit would still finish.
            if (offset > (64u << 20) || !sink.write(chunk.data(), chunk.size())) return false;
            return true;
        });
    });
    HTTPRequest request;
    request.url = origin() + "/mac/kindred.json";
    try {
        // Calls the transport directly, because the loader turns every failure into an empty
        // result and would hide the kind of error.
        transport()(request);
        ADD_FAILURE() << "the body was accepted";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::tooLarge) << error.what();
    }

    // A body one byte over the limit, with a length, is refused too.
    const std::string oversized = feedA + std::string(KindredValidator::maxBytes + 1 - feedA.size(), ' ');
    serve([&](const httplib::Request&, httplib::Response& response) {
        response.set_content(oversized, "application/json");
    });
    EXPECT_EQ(loader().refreshIfDue(), std::nullopt);
    EXPECT_FALSE(fs::exists(cache.appending("kindred.json")));
    // Exactly at the limit is fine.
    serve([&](const httplib::Request&, httplib::Response& response) {
        // Cuts off a single trailing space, which leaves exactly maxBytes.
        response.set_content(oversized.substr(0, KindredValidator::maxBytes), "application/json");
    });
    // The refused answer above was stamped as an attempt, so another day has to pass.
    clock.advance(86400);
    EXPECT_EQ(loader().refreshIfDue(), decodeFeed(feedA));
}

TEST_F(LoopbackTest, UntrustedServersAndHTTPAreRefused) {
    serve(feedWithValidators(feedA, "\"v1\""));
    auto loader = this->loader();
    // No CA file is given, so the system's own trust applies. The name still resolves to the
    // server, which makes the certificate and not the lookup the reason for the failure.
    loader.transport = CurlTransport({std::nullopt, {"feed.example:" + std::to_string(server.port()) + ":127.0.0.1"}});
    EXPECT_EQ(loader.refreshIfDue(), std::nullopt);  // the test certificate is not trusted by the system
    HTTPRequest request;
    request.url = "http://feed.example:" + std::to_string(server.port()) + "/mac/kindred.json";
    EXPECT_THROW(transport()(request), TransportError);
    // The handler never ran: the client gave up in the TLS handshake, before it sent a request,
    // and the plain HTTP URL was refused as well.
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(LoopbackTest, WriteFailuresKeepTheOldCache) {
    serve(feedWithValidators(feedB, "\"v2\""));
    // The helper makes its first loader before it sets the file size limit, and that call writes
    // ca.pem. Were the certificate file first written under the 200-byte limit, the refresh would
    // fail for the wrong reason.
    expectAFailedCacheWriteKeepsTheOldCache(
        cache, [this] { return loader(); }, clock.now());
    ASSERT_EQ(server.seen().size(), 1u);
    // The old tag was sent and differs from the server's "v2", so the new body really was
    // downloaded before the write failed.
    EXPECT_EQ(server.seen()[0].headers.find("If-None-Match")->second, "\"v1\"");
}

TEST_F(LoopbackTest, AListFallsBackToTheBundledCopyAndTakesTheNetworkFeed) {
    // A memory copy left by an earlier list would be used in place of the bundled feed.
    KindredList::clearMemory();
    serve([](const httplib::Request&, httplib::Response& response) { response.status = 503; });
    auto shipped = loader();
    // The shipped feed has to be checked against the shipped hosts, not the test hosts that
    // loader() sets.
    shipped.hosts = KindredHosts::standard();
    shipped.bundled = KindredLoader::bundledData;
    // The id matches no entry, so the list hides none of the bundled ones as its own host.
    KindredList list(
        KindredConfig("no-such-app", std::nullopt, Distribution::direct, std::nullopt, NetworkUse::allowed), shipped,
        KindredList::MemoryCopy::used);
    EXPECT_EQ(list.source(), KindredSource::bundled);
    EXPECT_FALSE(list.apps().empty());

    std::mutex lock;
    std::condition_variable ended;
    std::deque<std::function<void()>> posted;
    // Called on the refresh thread; runPosted() takes the task out again on the test's thread.
    auto post = [&](std::function<void()> task) {
        std::lock_guard guard(lock);
        posted.push_back(std::move(task));
        ended.notify_all();
    };
    auto runPosted = [&] {
        std::unique_lock guard(lock);
        if (!ended.wait_for(guard, std::chrono::seconds(20), [&] { return !posted.empty(); })) return false;
        auto task = std::move(posted.front());
        posted.pop_front();
        // The task runs without the lock, so it could post again without a deadlock.
        guard.unlock();
        task();
        return true;
    };
    // No completion is passed. The posted task itself shows that the refresh has ended, even after
    // a 503.
    list.refresh(post);
    ASSERT_TRUE(runPosted());
    EXPECT_EQ(list.source(), KindredSource::bundled);  // 503: nothing changes

    // The link points to the App Store because this loader checks feeds against the standard
    // hosts.
    const std::string fresh = encodeFeed(feed({entry("fresh", "https://apps.apple.com/app/id1")}));
    serve(
        [&](const httplib::Request&, httplib::Response& response) { response.set_content(fresh, "application/json"); });
    // The 503 counted as the day's attempt, so without this step the second refresh would send
    // nothing.
    clock.advance(86400);
    list.refresh(post);
    ASSERT_TRUE(runPosted());
    EXPECT_EQ(list.source(), KindredSource::network);
    EXPECT_EQ(list.apps()[0].id, "fresh");
    KindredList::clearMemory();
}

}  // namespace
