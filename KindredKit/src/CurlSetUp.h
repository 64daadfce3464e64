#pragma once
// libcurl, loaded and set up for the whole process the first time a
// transfer or a queue that runs transfers needs it, whichever comes first:
// a program that never fetches anything never maps libcurl or its TLS
// library.

#include <curl/curl.h>

namespace KindredKit::Detail {

// The libcurl functions the transport calls.
struct Curl {
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

// Loads libcurl and sets it up, once, and with it the TLS library, which
// registers a clean-up of its own that runs at exit. Throws
// TransportError (failed) when libcurl cannot be loaded.
const Curl& curl();

// The same, for callers that only need the set-up done.
void setUpCurl();

}  // namespace KindredKit::Detail
