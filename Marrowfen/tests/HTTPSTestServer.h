#pragma once
// A loopback HTTPS server for the updater's tests, with a self-signed
// certificate made when the test starts, and a client transport that trusts
// it and resolves "updates.example" to it. A server made without a
// certificate speaks plain HTTP on its port.

#include "KindredKit/KindredHTTP.h"
#include "TempDir.h"
#include "TestCertificate.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>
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
// records each request's method and path. Handlers that wait should watch
// released(), which turns true when the server starts to stop.
class HTTPSTestServer {
public:
    struct Seen {
        std::string method, path;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&, const HTTPSTestServer&)>;

    HTTPSTestServer(const TestCertificate* certificate, Handler handler)
        : server_(certificate ? std::make_unique<httplib::SSLServer>(certificate->certificate(), certificate->key())
                              : std::make_unique<httplib::Server>()) {
        // cpp-httplib answers HEAD with the GET handler, without the body.
        server_->Get(".*", [this, handler](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard guard(lock_);
                seen_.push_back({request.method, request.path});
            }
            handler(request, response, *this);
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!server_->is_running()) throw std::runtime_error("the loopback server did not start");
    }
    ~HTTPSTestServer() {
        release();
        server_->stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "https://updates.example:" + std::to_string(port_) + path;
    }
    std::vector<Seen> seen() const {
        std::lock_guard guard(lock_);
        return seen_;
    }
    void release() { released_.store(true); }
    bool released() const { return released_.load(); }

    // Waits in a handler until released, at most `limit`.
    void holdUntilReleased(std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!released() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex lock_;
    std::vector<Seen> seen_;
    std::atomic<bool> released_{false};
};

// A client that trusts `certificate` and finds "updates.example" at `port`.
inline KindredKit::HTTPTransport trustingTransport(const TestCertificate& certificate, const TestSupport::TempDir& folder,
                                                   int port) {
    const std::string pem = folder.path() + "/updates.pem";
    certificate.writePEM(pem);
    KindredKit::CurlTransport::Options options;
    options.caFile = pem;
    options.resolve = {"updates.example:" + std::to_string(port) + ":127.0.0.1"};
    return KindredKit::CurlTransport(std::move(options));
}

}  // namespace MarrowfenTests
