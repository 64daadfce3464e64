#pragma once
// HTTP for the feed: the request and response values the loader works with,
// the transport function type, and the transport over libcurl.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KindredKit {

using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

struct HTTPRequest {
    enum class Method { get, head };

    std::string url;
    // HEAD asks for the status and headers only; no body is read.
    Method method = Method::get;
    HTTPHeaders headers;
    // Longest wait for the connection and between two pieces of data.
    std::chrono::milliseconds timeout{5000};
    // Longest time for the whole exchange, redirects included.
    std::chrono::milliseconds resourceTimeout{10000};
    // The transfer is given up as soon as the body grows past this.
    std::size_t maxBodyBytes = 262144;
    // When set, the transfer is given up (as failed) soon after it turns
    // true, so a program that quits need not wait out the time-outs. It must
    // outlive the request.
    const std::atomic<bool>* abandon = nullptr;
};

struct HTTPResponse {
    int status = 0;
    // The headers of the final answer only (never those of a redirect).
    HTTPHeaders headers;
    // The URL that gave the final answer, after redirects.
    std::optional<std::string> url;
    std::string body;

    // The first value of a header, its name compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

// Why a request brought no response.
class TransportError : public std::runtime_error {
public:
    enum class Kind { failed, timedOut, refused, tooLarge };
    TransportError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Sends a request and answers its response, or throws TransportError. Must
// be callable from any thread.
using HTTPTransport = std::function<HTTPResponse(const HTTPRequest&)>;

// Sets libcurl (and the TLS library under it) up for the whole process.
// Called by the transport itself; a program that runs transfers on threads
// it joins at exit calls it first, before any such thread exists, so the TLS
// library's exit clean-up runs after those threads are gone.
void setUpHTTP();

// The transport over libcurl: https only, redirects followed only to
// https, no cookies, no cache, the request's time-outs and body limit.
struct CurlTransport {
    struct Options {
        // A PEM file of certificates to trust instead of the system's.
        std::optional<std::string> caFile;
        // Fixed name resolutions, "host:port:address", as curl's RESOLVE.
        std::vector<std::string> resolve;
    };

    CurlTransport() = default;
    explicit CurlTransport(Options options) : options(std::move(options)) {}

    HTTPResponse operator()(const HTTPRequest& request) const;

    Options options;
};

}  // namespace KindredKit
