#pragma once
// libcurl's process-wide set-up, done once whichever caller comes first.

namespace KindredKit::Detail {

// Sets libcurl up, and with it the TLS library, which registers a clean-up
// of its own that runs at exit.
void setUpCurl();

}  // namespace KindredKit::Detail
