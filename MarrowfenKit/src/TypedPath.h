#pragma once
// Shared by path expansion and completion: undoing the quoting a user (or a
// pasted shell path) put around typed text.

#include <string>
#include <string_view>

namespace MarrowfenKit::TypedPath {

// Trims white space and line breaks at both ends; then drops one pair of
// matching single or double quotes around a text of more than one
// character, or else removes backslash escapes (a backslash makes the next
// character literal; a backslash at the very end is kept).
std::string unwrap(std::string_view text);

}  // namespace MarrowfenKit::TypedPath
