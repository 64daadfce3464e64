#pragma once
// The step before a user-initiated update check: a HEAD request to the
// update feed, which tells whether the feed is there at all. Never throws:
// every failure is the outcome `failed`.

#include "KindredKit/KindredHTTP.h"

#include <atomic>
#include <chrono>
#include <string>

namespace Marrowfen {

enum class ProbeOutcome {
    reachable,  // the feed answers: the update framework takes over
    gone,       // the feed was removed on purpose (404, 410): nothing newer
    failed,     // anything else: the check could not be made
};

// 200–299, 405 and 501 are reachable; 404 and 410 gone; every other status
// failed.
ProbeOutcome probeOutcome(int status);

inline constexpr std::chrono::seconds probeTimeout{15};

// Sends HEAD to `url` (https only, redirects only to https, no cache) with
// the time-out for the whole exchange, and maps the answer. A request that
// brings no answer (no network, time-out, TLS failure, a redirect to
// another scheme, abandoned) is failed. Blocks; callable from any thread.
ProbeOutcome probeFeed(const std::string& url, const KindredKit::HTTPTransport& transport,
                       std::chrono::milliseconds timeout = probeTimeout, const std::atomic<bool>* abandon = nullptr);

}  // namespace Marrowfen
