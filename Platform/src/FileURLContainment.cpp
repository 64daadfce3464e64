// FileURL::isSameOrInside, the one part of FileURL that normalizes with ICU.
// It is an object file of its own so that a program using FileURL without
// it (the zip writer) does not link ICU and pay for loading it at start.

#include "Platform/FileURL.h"

#include "Platform/Unicode.h"

#include <string_view>

namespace Platform {

namespace {

bool isSameOrBelow(std::string_view inner, std::string_view outer) {
    if (inner == outer || outer == "/") return true;
    return inner.size() > outer.size() && inner.starts_with(outer) && inner[outer.size()] == '/';
}

}  // namespace

bool FileURL::isSameOrInside(const FileURL& folder) const {
    if (isSameOrBelow(path_, folder.path_)) return true;
    return isSameOrBelow(Unicode::nfd(path_), Unicode::nfd(folder.path_));
}

}  // namespace Platform
