/*
 * Reads an XML or binary property list whose root is an array of strings, using libplist. The
 * result is all or nothing: a parse failure, another root type or one item that is not a string
 * gives nullopt, while an empty array gives an empty vector.
 */
#include "Platform/PropertyList.h"

#include <climits>
#include <memory>
#include <plist/plist.h>

namespace Platform::PropertyList {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

bool isBinary(std::string_view data) {
    return data.size() >= 8 && data.substr(0, 8) == "bplist00";
}

}  // namespace

std::optional<std::vector<std::string>> stringArray(std::string_view data) {
    // The parser takes a 32-bit length, and the cast below would cut off a larger one.
    if (data.empty() || data.size() > UINT32_MAX) return std::nullopt;
    plist_t raw = nullptr;
    const auto length = static_cast<uint32_t>(data.size());
    if (isBinary(data)) {
        plist_from_bin(data.data(), length, &raw);
    } else {
        plist_from_xml(data.data(), length, &raw);
    }
    // Frees the whole tree on each return; the items belong to it, so their strings are copied
    // out.
    Plist root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY) return std::nullopt;

    std::vector<std::string> strings;
    const uint32_t count = plist_array_get_size(root.get());
    strings.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(root.get(), i);
        if (item == nullptr || plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
        uint64_t size = 0;
        const char* value = plist_get_string_ptr(item, &size);
        strings.emplace_back(value ? std::string(value, size) : std::string());
    }
    return strings;
}

}  // namespace Platform::PropertyList
