// Feeds arbitrary bytes to the work journal's reader, which a start runs on
// whatever it finds in the journal folder. It must never fail, and whatever
// it reads, whole or from a damaged journal, must be written and read back
// whole and unchanged.
#include "MarrowfenKit/WorkJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto reading = MarrowfenKit::decodeJournal(bytes);
    const auto again = MarrowfenKit::decodeJournal(MarrowfenKit::encodeJournal(reading.contents));
    if (again.completeness != MarrowfenKit::JournalReading::Completeness::whole) std::abort();
    if (!(again.contents == reading.contents)) std::abort();
    return 0;
}
