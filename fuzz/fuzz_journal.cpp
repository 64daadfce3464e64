// Feeds arbitrary bytes to the work journal's reader, which a start runs on
// whatever it finds in the journal folder. It must never fail, and whatever
// it reads must be written and read back unchanged.
#include "MarrowfenKit/WorkJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto contents = MarrowfenKit::decodeJournal(bytes);
    if (!contents) return 0;
    auto again = MarrowfenKit::decodeJournal(MarrowfenKit::encodeJournal(*contents));
    if (!again || !(*again == *contents)) std::abort();
    return 0;
}
