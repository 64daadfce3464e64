// Feeds arbitrary bytes to the settings reader. It must never fail, and
// whatever it reads must be written and read back unchanged.
#include "MarrowfenKit/ConfigFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace ConfigFile = MarrowfenKit::ConfigFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MarrowfenKit::MarrowfenConfig config = ConfigFile::decode(bytes);
    // Text that came out of a JSON document is UTF-8, so it can be written.
    if (!(ConfigFile::decode(ConfigFile::encode(config)) == config)) std::abort();
    return 0;
}
