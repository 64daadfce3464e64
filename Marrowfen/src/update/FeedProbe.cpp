/*
 * Asks a feed's address for its status with a HEAD request and sorts the result into reachable,
 * gone or failed; an exception from the transfer counts as failed.
 */
#include "Marrowfen/update/FeedProbe.h"

#include <exception>

namespace Marrowfen {

ProbeOutcome probeOutcome(int status) {
    // 405 and 501 mean that the server answered but does not take HEAD, so the feed may still be
    // there for a GET.
    if ((status >= 200 && status <= 299) || status == 405 || status == 501) return ProbeOutcome::reachable;
    if (status == 404 || status == 410) return ProbeOutcome::gone;
    return ProbeOutcome::failed;
}

ProbeOutcome probeFeed(const std::string& url, const KindredKit::HTTPTransport& transport,
                       std::chrono::milliseconds timeout, const std::atomic<bool>* abandon) {
    KindredKit::HTTPRequest request;
    request.url = url;
    request.method = KindredKit::HTTPRequest::Method::head;
    request.timeout = timeout;
    request.resourceTimeout = timeout;
    request.maxBodyBytes = 0;
    request.abandon = abandon;
    try {
        return probeOutcome(transport(request).status);
    } catch (const std::exception&) {
        // A failed transfer (TransportError) or one that ran out of memory.
        return ProbeOutcome::failed;
    }
}

}  // namespace Marrowfen
