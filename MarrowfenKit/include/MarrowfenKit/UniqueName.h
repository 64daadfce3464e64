#pragma once
// The free-name rule: an item that arrives in a folder that already holds its
// name gets "<base> 2.<ext>", "<base> 3.<ext>", ... (a folder: "<name> 2").
//
// Nothing here throws, beyond what the caller's existence test throws.

#include "MarrowfenKit/ItemKind.h"
#include "Platform/FileURL.h"

#include <functional>
#include <string>
#include <string_view>

namespace MarrowfenKit::UniqueName {

// Answers whether a location is taken.
using ExistsTest = std::function<bool(const Platform::FileURL&)>;

// The first free location for `name` in `folder`: the name itself, then the
// base, a space and n = 2, 3, ... with the extension (none for a folder).
// There is no upper bound on n.
Platform::FileURL url(std::string_view name, const Platform::FileURL& folder, ItemKind kind, const ExistsTest& exists);

// The candidate name for number n (n >= 2) by the rule above.
std::string numberedName(std::string_view name, ItemKind kind, unsigned long long n);

}  // namespace MarrowfenKit::UniqueName
