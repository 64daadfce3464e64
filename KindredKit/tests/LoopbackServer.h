#pragma once
// An HTTPS server on 127.0.0.1 for the loader's network tests, with a
// self-signed certificate made when the test starts (never stored in the
// source tree). The names "feed.example" and "other.example" are resolved to
// the server by the transport, so redirects between hosts can be tested.

#include <httplib.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace KindredTests {

// A key and a self-signed certificate for the given subject names.
class TestCertificate {
public:
    explicit TestCertificate(const std::vector<std::string>& names) {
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
                                   reinterpret_cast<const unsigned char*>(names.front().c_str()), -1, -1, 0);
        X509_set_issuer_name(cert_, subject);
        std::string alternatives = "IP:127.0.0.1";
        for (const auto& name : names) alternatives += ",DNS:" + name;
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert_, cert_, nullptr, nullptr, 0);
        const std::pair<int, std::string> extensions[] = {
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_key_usage, "critical,digitalSignature,keyCertSign"},
            {NID_subject_key_identifier, "hash"},
            {NID_subject_alt_name, alternatives},
        };
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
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

    // Writes the certificate as PEM, for the client to trust.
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
