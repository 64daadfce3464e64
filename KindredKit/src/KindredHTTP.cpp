/*
 * Runs one HTTPS request per call through libcurl and hands back the answer or a TransportError.
 * The first use loads the library and fills a table of its functions, through which the calls to
 * curl here are made. CurlTransport sets up a fresh handle, and while easyPerform() blocks, the
 * callbacks gather headers and body in a Transfer on the caller's stack. Afterwards the overflow
 * flag is looked at first, then curl's result, and only a completed transfer becomes an
 * HTTPResponse. Transfers share nothing but the loaded library.
 */
#include "KindredKit/KindredHTTP.h"

#include "CurlSetUp.h"
#include "KindredKit/KindredURL.h"
#include "Platform/Ascii.h"
#include "Platform/SharedLibrary.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace KindredKit {

// When a header occurs more than once, the first one received is returned.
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
    // The body never grows past the limit, so the subtraction cannot wrap, and no sum can
    // overflow. With a limit of 10 and 8 bytes held, 2 more are taken and 3 are refused.
    if (length > transfer->limit - transfer->body.size()) {
        // curl reports the short count as a write error; this flag lets the caller tell an
        // oversized answer from other failures.
        transfer->overflowed = true;
        return 0;  // makes curl stop the transfer
    }
    transfer->body.append(data, length);
    return length;
}

std::string_view trimmed(std::string_view text) {
    return Platform::Ascii::trimmed(text, " \t\r\n");
}

size_t readHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    const std::string_view line(data, length);
    // curl calls this once per header line, status lines included. Splitting at the first colon
    // keeps later ones in the value: "Date: 10:30" gives "Date" and "10:30". Lines without a name,
    // and those starting with a space or tab, are skipped.
    if (line.starts_with("HTTP/")) {
        // A new status line starts the headers of the next answer: those of
        // a redirect or an interim answer are dropped.
        transfer->headers.clear();
    } else if (auto colon = line.find(':');
               colon != std::string_view::npos && colon > 0 && line.front() != ' ' && line.front() != '\t') {
        transfer->headers.emplace_back(std::string(line.substr(0, colon)),
                                       std::string(trimmed(line.substr(colon + 1))));
    }
    // The full length is returned for skipped lines too, since any other count makes curl fail the
    // transfer.
    return length;
}

// Ends the transfer (the callback's non-zero answer) once the request's
// abandon flag is up.
int checkAbandon(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // The flag belongs to the request's owner, may be raised from another thread and must outlive
    // the transfer. A stopped transfer ends as TransportError "failed".
    const auto* abandon = static_cast<const std::atomic<bool>*>(context);
    return abandon->load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { Detail::curl().easyCleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { Detail::curl().slistFreeAll(list); }
};

void appendList(std::unique_ptr<curl_slist, ListDeleter>& list, const std::string& item) {
    // curl copies the text, so a temporary string will do. On failure it returns null and leaves
    // the old list alone, which `list` still owns and frees during the throw.
    curl_slist* grown = Detail::curl().slistAppend(list.get(), item.c_str());
    if (grown == nullptr) throw TransportError(TransportError::Kind::failed, "out of memory");
    // The grown list normally has the same head as before, so ownership is given up first; a plain
    // reset() would free the list just returned.
    list.release();
    list.reset(grown);
}

}  // namespace

const Detail::Curl& Detail::curl() {
    // Loaded on first use and kept for the rest of the process, like the
    // set-up it does once.
    struct Loaded {
        Loaded() : library("libcurl.so.4") {
            functions = {
                library.function<std::remove_pointer_t<decltype(Curl::easyInit)>>("curl_easy_init"),
                library.function<std::remove_pointer_t<decltype(Curl::easyCleanup)>>("curl_easy_cleanup"),
                library.function<std::remove_pointer_t<decltype(Curl::easySetopt)>>("curl_easy_setopt"),
                library.function<std::remove_pointer_t<decltype(Curl::easyPerform)>>("curl_easy_perform"),
                library.function<std::remove_pointer_t<decltype(Curl::easyGetinfo)>>("curl_easy_getinfo"),
                library.function<std::remove_pointer_t<decltype(Curl::easyStrerror)>>("curl_easy_strerror"),
                library.function<std::remove_pointer_t<decltype(Curl::slistAppend)>>("curl_slist_append"),
                library.function<std::remove_pointer_t<decltype(Curl::slistFreeAll)>>("curl_slist_free_all"),
            };
            // Runs before the table is handed out, so no handle can be created ahead of the global
            // set-up.
            library.function<std::remove_pointer_t<decltype(&curl_global_init)>>("curl_global_init")(
                CURL_GLOBAL_DEFAULT);
        }
        Platform::SharedLibrary library;
        Curl functions;
    };
    // The static's initializer runs in one thread while others wait. If it throws, nothing is kept
    // and the next call tries again. The object is never deleted, so the library stays mapped
    // while exit handlers run.
    static const Loaded* loaded = [] {
        try {
            return new Loaded();
        } catch (const std::system_error& error) {
            throw TransportError(TransportError::Kind::failed, error.what());
        }
    }();
    return loaded->functions;
}

void Detail::setUpCurl() {
    curl();
}

void setUpHTTP() {
    Detail::setUpCurl();
}

HTTPResponse CurlTransport::operator()(const HTTPRequest& request) const {
    const Detail::Curl& lib = Detail::curl();

    std::unique_ptr<CURL, EasyDeleter> handle(lib.easyInit());
    if (!handle) throw TransportError(TransportError::Kind::failed, "cannot start a transfer");
    CURL* curl = handle.get();

    // curl keeps pointers to both lists without copying them, so they must live until
    // easyPerform() has returned.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& [name, value] : request.headers) appendList(headers, name + ": " + value);
    std::unique_ptr<curl_slist, ListDeleter> resolve;
    for (const auto& entry : options.resolve) appendList(resolve, entry);

    Transfer transfer;
    transfer.limit = request.maxBodyBytes;

    // easySetopt() is variadic and cannot convert its arguments: numeric options must be passed as
    // long, hence the "L" suffixes and casts below.
    lib.easySetopt(curl, CURLOPT_URL, request.url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect to plain http ends the transfer and is reported as "refused", like a request that
    // starts with it.
    lib.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(curl, CURLOPT_MAXREDIRS, 16L);
    // Keeps curl from using signals for its timeouts; they affect the whole process and do not mix
    // with transfers on several threads.
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (request.method == HTTPRequest::Method::head) {
        lib.easySetopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        lib.easySetopt(curl, CURLOPT_HTTPGET, 1L);
    }
    if (request.abandon != nullptr) {
        lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbandon);
        lib.easySetopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.abandon));
        // curl does not call the progress function unless this is switched off.
        lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // The cookie engine stays off (no COOKIEFILE or COOKIEJAR), and nothing
    // is cached or stored on disk.
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    lib.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Ends a transfer that stalls for the request's timeout. curl counts whole seconds here, so
    // 1500 ms rounds up to 2, and at least 1 is passed because 0 would turn the check off.
    lib.easySetopt(curl, CURLOPT_LOW_SPEED_TIME,
                   std::max(1L, static_cast<long>((request.timeout.count() + 999) / 1000)));
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.resourceTimeout.count()));
    lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (resolve) lib.easySetopt(curl, CURLOPT_RESOLVE, resolve.get());
    if (options.caFile) lib.easySetopt(curl, CURLOPT_CAINFO, options.caFile->c_str());
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib.easySetopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    lib.easySetopt(curl, CURLOPT_HEADERDATA, &transfer);

    const CURLcode result = lib.easyPerform(curl);
    // Comes before the switch, where the write error caused by an overflow would be reported as
    // "failed".
    if (transfer.overflowed) {
        throw TransportError(TransportError::Kind::tooLarge, "the answer is larger than the limit");
    }
    switch (result) {
    // An HTTP error status such as 404 is also CURLE_OK; the caller must look at the response's
    // status.
    case CURLE_OK:
        break;
    case CURLE_OPERATION_TIMEDOUT:
        throw TransportError(TransportError::Kind::timedOut, lib.easyStrerror(result));
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS:
        throw TransportError(TransportError::Kind::refused, lib.easyStrerror(result));
    default:
        throw TransportError(TransportError::Kind::failed, lib.easyStrerror(result));
    }

    HTTPResponse response;
    long status = 0;
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    char* effective = nullptr;
    // The address after any redirects. The string belongs to the handle, so it is copied before
    // the handle is cleaned up.
    if (lib.easyGetinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
        response.url = effective;
    }
    response.headers = std::move(transfer.headers);
    response.body = std::move(transfer.body);
    return response;
}

}  // namespace KindredKit
