#pragma once
// An HTTPS server on 127.0.0.1 for the loader's network tests, with a
// self-signed certificate made when the test starts (never stored in the
// source tree). The names "feed.example" and "other.example" are resolved to
// the server by the transport, so redirects between hosts can be tested.

#include "TestCertificate.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace KindredTests {

using TestSupport::TestCertificate;

// Runs one HTTPS server (plain HTTP without a certificate) on a free
// loopback port until destroyed, and records the requests it handled.
class LoopbackServer {
public:
    struct Seen {
        std::string host, path;
        httplib::Headers headers;
    };

    LoopbackServer(const TestCertificate* certificate, httplib::Server::Handler handler)
        : server_(certificate ? std::make_unique<httplib::SSLServer>(certificate->certificate(), certificate->key())
                              : std::make_unique<httplib::Server>()) {
        server_->Get(".*", [this, handler](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard guard(lock_);
                seen_.push_back({request.get_header_value("Host"), request.path, request.headers});
            }
            handler(request, response);
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // The socket already listens; wait (at most 10 s) for the accept
        // loop, so that stop() in the destructor cannot miss it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!server_->is_running()) throw std::runtime_error("the loopback server did not start");
    }
    ~LoopbackServer() {
        server_->stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::vector<Seen> seen() const {
        std::lock_guard guard(lock_);
        return seen_;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex lock_;
    std::vector<Seen> seen_;
};

}  // namespace KindredTests
