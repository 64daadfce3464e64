#include "RefreshQueue.h"

#include "CurlSetUp.h"
#include "KindredKit/KindredHTTP.h"

namespace KindredKit::Detail {

Platform::SerialQueue& refreshQueue() {
    // Exit handlers run in the reverse order of their registration. The TLS
    // library registers its clean-up when libcurl is first set up; doing
    // that before the queue exists makes the clean-up run after the queue's
    // destructor has joined the refresh thread, never under a transfer that
    // is still running.
    try {
        setUpCurl();
    } catch (const TransportError&) {
        // Without libcurl each refresh fails and reports it.
    }
    static Platform::SerialQueue queue;
    return queue;
}

}  // namespace KindredKit::Detail
