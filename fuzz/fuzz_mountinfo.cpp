// Feeds arbitrary text to the mountinfo parser and the volume list built
// from it (with a sysfs root that does not exist).
#include "Platform/Volumes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto entries = Platform::Volumes::parseMountInfo(text);
    for (const auto& entry : entries) {
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/') __builtin_trap();
        (void)Platform::Volumes::isHidden(entry);
    }
    (void)Platform::Volumes::volumes(text, "/nonexistent-sys");
    return 0;
}
