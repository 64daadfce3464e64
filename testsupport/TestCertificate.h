#pragma once
// A key and a self-signed certificate made when a test starts (never stored
// in the source tree), for the loopback HTTPS servers of the network tests.
// It is valid for 127.0.0.1 and the given host names.

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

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

}  // namespace TestSupport
