#pragma once
// Typed paths: what the user types into the go-to panel, turned into an
// absolute path. Quotes around the whole text, backslash escapes, file URLs,
// "~" and "$HOME" and paths relative to a base folder are understood.
//
// Nothing here throws.

#include "Platform/FileURL.h"

#include <optional>
#include <string>
#include <string_view>

namespace MarrowfenKit::PathInput {

// The typed text as an absolute path, or the empty text when nothing was
// typed. In order: white space at both ends is trimmed; one pair of matching
// quotes around the text is dropped, or else backslash escapes are removed;
// a "file://" URL becomes its decoded path (a trailing "/" kept); "~" and
// "$HOME", alone or before "/", become `home` (without its trailing "/");
// an absolute path stays; anything else is relative to `base` (to "/"
// without one). "~user" and other variables stay literal text.
std::string expand(std::string_view text, const std::optional<Platform::FileURL>& base, std::string_view home);

// The expansion as a standardized file URL ("." and ".." removed, links not
// resolved, the item need not exist); nothing when the expansion is empty.
std::optional<Platform::FileURL> resolve(std::string_view text, const std::optional<Platform::FileURL>& base,
                                         std::string_view home);

}  // namespace MarrowfenKit::PathInput
