#pragma once
// Reading property lists, in their binary ("bplist00") and XML forms.
//
// Errors: nothing throws; data that is not the expected list gives nullopt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::PropertyList {

// The strings of a property list whose root is an array of strings only,
// in order. nullopt when the data is no property list, its root is no
// array, or any element is not a string.
std::optional<std::vector<std::string>> stringArray(std::string_view data);

}  // namespace Platform::PropertyList
