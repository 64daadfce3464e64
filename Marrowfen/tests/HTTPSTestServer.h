#pragma once
// A loopback HTTPS server for the updater's tests, with a self-signed
// certificate made when the test starts, and a client transport that trusts
// it and resolves "updates.example" to it. A server made without a
// certificate speaks plain HTTP on its port.

#include "KindredKit/KindredHTTP.h"
#include "TempDir.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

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

class TestCertificate {
public:
    TestCertificate() {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        if (key_ == nullptr || cert_ == nullptr) throw std::runtime_error("cannot make a key");
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), static_cast<long>(std::time(nullptr)));
        X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 86400);
        X509_set_pubkey(cert_, key_);
        X509_NAME* subject = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("updates.example"), -1, -1, 0);
        X509_set_issuer_name(cert_, subject);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert_, cert_, nullptr, nullptr, 0);
        const std::pair<int, const char*> extensions[] = {
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_key_usage, "critical,digitalSignature,keyCertSign"},
            {NID_subject_key_identifier, "hash"},
            {NID_subject_alt_name, "IP:127.0.0.1,DNS:updates.example"},
        };
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            if (extension == nullptr) throw std::runtime_error("cannot make an extension");
            X509_add_ext(cert_, extension, -1);
            X509_EXTENSION_free(extension);
        }
        if (X509_sign(cert_, key_, EVP_sha256()) == 0) throw std::runtime_error("cannot sign");
    }
    ~TestCertificate() {
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    X509* certificate() const { return cert_; }
    EVP_PKEY* key() const { return key_; }

    void writePEM(const std::string& path) const {
        FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) throw std::runtime_error("cannot write " + path);
        PEM_write_X509(file, cert_);
        std::fclose(file);
    }

private:
    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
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
