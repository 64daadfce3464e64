#pragma once
// Enumerations that are stored or sent by their case names ("pasteHere",
// "posix", ...). Each one declares, next to itself, `rawValue(E)` and a
// specialization of `allCases<E>()` listing its cases in order; reading a
// case back from text is then the same for all of them.
//
// Nothing here throws: a text that names no case gives nullopt.

#include <optional>
#include <string_view>

namespace MarrowfenKit {

// Every case of `E`, in declaration order (specialized per enumeration).
template <class E>
constexpr auto allCases();

// The case whose raw value is exactly `text` (letter case included).
template <class E>
std::optional<E> fromRawValue(std::string_view text) {
    for (E value : allCases<E>()) {
        if (rawValue(value) == text) return value;
    }
    return std::nullopt;
}

}  // namespace MarrowfenKit
