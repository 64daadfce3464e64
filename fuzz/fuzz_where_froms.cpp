// Feeds arbitrary bytes, as a where-from attribute value (binary or XML
// property list), to the where-from reader.
#include "MarrowfenKit/Quarantine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto sources =
        MarrowfenKit::Quarantine::whereFromsFromData(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& source : sources) {
        if (source.empty()) std::abort();
    }
    return 0;
}
