#pragma once
// A loopback HTTPS server for the updater's tests, with a self-signed
// certificate made when the test starts, and a client transport that trusts
// it and resolves "updates.example" to it. A server made without a
// certificate speaks plain HTTP on its port.

#include "Gate.h"
#include "KindredKit/KindredHTTP.h"
#include "LoopbackHTTPServer.h"
#include "TempDir.h"
#include "TestCertificate.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace MarrowfenTests {

// The certificate of the updates host, which the client resolves to the
// server.
struct TestCertificate : TestSupport::TestCertificate {
    TestCertificate() : TestSupport::TestCertificate({"updates.example"}) {}
};

// Serves GET and HEAD on 127.0.0.1 with `handler` until destroyed, and
// records each request. Handlers that wait use holdUntilReleased(), which
// the server's destruction ends.
class HTTPSTestServer {
public:
    using Seen = TestSupport::LoopbackHTTPServer::Seen;
    using Handler = std::function<void(const httplib::Request&, httplib::Response&, const HTTPSTestServer&)>;

    HTTPSTestServer(const TestCertificate* certificate, Handler handler)
        : server_(certificate,
                  [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
                      handler(request, response, *this);
                  }) {}
    // Releases waiting handlers before the server (the last member) stops.
    ~HTTPSTestServer() { release(); }

    int port() const { return server_.port(); }
    std::string url(const std::string& path) const {
        return "https://updates.example:" + std::to_string(port()) + path;
    }
    std::vector<Seen> seen() const { return server_.seen(); }
    void release() { gate_.open(); }

    // Waits in a handler until released; destroying the server releases
    // every waiting handler.
    void holdUntilReleased() const { gate_.pass(); }

private:
    mutable TestSupport::Gate gate_;
    TestSupport::LoopbackHTTPServer server_;
};

// A client that trusts `certificate` and finds "updates.example" at `port`.
inline KindredKit::HTTPTransport trustingTransport(const TestCertificate& certificate,
                                                   const TestSupport::TempDir& folder, int port) {
    const std::string pem = folder.path() + "/updates.pem";
    certificate.writePEM(pem);
    KindredKit::CurlTransport::Options options;
    options.caFile = pem;
    options.resolve = {"updates.example:" + std::to_string(port) + ":127.0.0.1"};
    return KindredKit::CurlTransport(std::move(options));
}

}  // namespace MarrowfenTests
