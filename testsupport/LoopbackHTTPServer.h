#pragma once
// An HTTPS server on 127.0.0.1 for network tests: it runs on a free port
// until destroyed, answers GET (and so HEAD) with the test's handler and
// records every request it handled. A server made without a certificate
// speaks plain HTTP on its port.

#include "TestCertificate.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class LoopbackHTTPServer {
public:
    struct Seen {
        std::string method, host, path;
        httplib::Headers headers;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackHTTPServer(const TestCertificate* certificate, Handler handler)
        : server_(certificate ? std::make_unique<httplib::SSLServer>(certificate->certificate(), certificate->key())
                              : std::make_unique<httplib::Server>()) {
        // cpp-httplib answers HEAD with the GET handler, without the body.
        server_->Get(
            ".*", [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
                {
                    std::lock_guard guard(lock_);
                    seen_.push_back({request.method, request.get_header_value("Host"), request.path, request.headers});
                }
                handler(request, response);
            });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // The socket already listens; wait (at most 10 s) for the accept
        // loop, so that stop() in the destructor cannot miss it. The library
        // (cpp-httplib 0.11) signals nothing when the loop runs, so this
        // looks at its flag until it is set.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!server_->is_running()) {
            server_->stop();
            thread_.join();
            throw std::runtime_error("the loopback server did not start");
        }
    }
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;
    ~LoopbackHTTPServer() {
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

}  // namespace TestSupport
