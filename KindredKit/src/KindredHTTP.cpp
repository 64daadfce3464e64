#include "KindredKit/KindredHTTP.h"

#include "CurlSetUp.h"
#include "KindredKit/KindredURL.h"
#include "Platform/Ascii.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace KindredKit {

std::optional<std::string> HTTPResponse::header(std::string_view name) const {
    const std::string wanted = asciiLowercased(name);
    for (const auto& [key, value] : headers) {
        if (asciiLowercased(key) == wanted) return value;
    }
    return std::nullopt;
}

namespace {

// What the callbacks of one transfer collect.
struct Transfer {
    std::size_t limit = 0;
    bool overflowed = false;
    std::string body;
    HTTPHeaders headers;
};

size_t writeBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    if (length > transfer->limit - transfer->body.size()) {
        transfer->overflowed = true;
        return 0;  // makes curl stop the transfer
    }
    transfer->body.append(data, length);
    return length;
}

std::string_view trimmed(std::string_view text) { return Platform::Ascii::trimmed(text, " \t\r\n"); }

size_t readHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new status line starts the headers of the next answer: those of
        // a redirect or an interim answer are dropped.
        transfer->headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0 &&
                                            line.front() != ' ' && line.front() != '\t') {
        transfer->headers.emplace_back(std::string(line.substr(0, colon)),
                                       std::string(trimmed(line.substr(colon + 1))));
    }
    return length;
}

// Ends the transfer (the callback's non-zero answer) once the request's
// abandon flag is up.
int checkAbandon(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abandon = static_cast<const std::atomic<bool>*>(context);
    return abandon->load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void appendList(std::unique_ptr<curl_slist, ListDeleter>& list, const std::string& item) {
    curl_slist* grown = curl_slist_append(list.get(), item.c_str());
    if (grown == nullptr) throw TransportError(TransportError::Kind::failed, "out of memory");
    list.release();
    list.reset(grown);
}

}  // namespace

void Detail::setUpCurl() {
    static std::once_flag done;
    std::call_once(done, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void setUpHTTP() { Detail::setUpCurl(); }

HTTPResponse CurlTransport::operator()(const HTTPRequest& request) const {
    Detail::setUpCurl();

    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) throw TransportError(TransportError::Kind::failed, "cannot start a transfer");
    CURL* curl = handle.get();

    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& [name, value] : request.headers) appendList(headers, name + ": " + value);
    std::unique_ptr<curl_slist, ListDeleter> resolve;
    for (const auto& entry : options.resolve) appendList(resolve, entry);

    Transfer transfer;
    transfer.limit = request.maxBodyBytes;

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (request.method == HTTPRequest::Method::head) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    if (request.abandon != nullptr) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbandon);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.abandon));
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // The cookie engine stays off (no COOKIEFILE or COOKIEJAR), and nothing
    // is cached or stored on disk.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>((request.timeout.count() + 999) / 1000)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.resourceTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (resolve) curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve.get());
    if (options.caFile) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile->c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);

    const CURLcode result = curl_easy_perform(curl);
    if (transfer.overflowed) {
        throw TransportError(TransportError::Kind::tooLarge, "the answer is larger than the limit");
    }
    switch (result) {
    case CURLE_OK:
        break;
    case CURLE_OPERATION_TIMEDOUT:
        throw TransportError(TransportError::Kind::timedOut, curl_easy_strerror(result));
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS:
        throw TransportError(TransportError::Kind::refused, curl_easy_strerror(result));
    default:
        throw TransportError(TransportError::Kind::failed, curl_easy_strerror(result));
    }

    HTTPResponse response;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    char* effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
        response.url = effective;
    }
    response.headers = std::move(transfer.headers);
    response.body = std::move(transfer.body);
    return response;
}

}  // namespace KindredKit
