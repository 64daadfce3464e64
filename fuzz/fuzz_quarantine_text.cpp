// Feeds arbitrary bytes to the quarantine attribute parser.
#include "MarrowfenKit/Quarantine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto info = MarrowfenKit::Quarantine::parse(text);
    // Malformed input too must come back byte for byte in raw.
    if (info.raw != text) std::abort();
    // An empty agent must be reported as absent, and a semicolon may not remain in one.
    if (info.agent && (info.agent->empty() || info.agent->find(';') != std::string::npos)) std::abort();
    return 0;
}
