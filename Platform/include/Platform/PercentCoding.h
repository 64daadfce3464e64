#pragma once
// Percent-encoding of bytes in URLs: one encoder and one decoder, with the
// escape sets the callers need.
//
// Errors: encoding cannot fail; decoding gives nullopt for a malformed escape.

#include <optional>
#include <string>
#include <string_view>

namespace Platform::PercentCoding {

// Which bytes stay as they are; every other byte becomes "%XX" (upper-case
// hexadecimal).
enum class EscapeSet {
    // A file URL's path: the unreserved characters (letters, digits, "-._~")
    // and "/".
    path,
    // A URL query item's name or value: the unreserved characters and
    // "!$'()*+,;:@/?" ("&", "=", "#" and "%" are escaped).
    queryItem,
    // A file URL's path as Qt and KDE programs write and compare it
    // (QUrl::fromLocalFile): the path set and the delimiters
    // "!$&'()*+,;=:@[]" ("?", "#", "%" and the rest are escaped). QUrl takes an
    // escaped delimiter for another location than the bare one.
    pathWithDelimiters,
};

// What a "%" not followed by two hexadecimal digits means.
enum class LoneEscape {
    reject,  // the text is not percent-encoded at all: the decoder returns nothing
    keep,    // an ordinary character, kept as it stands
};

std::string encoded(std::string_view bytes, EscapeSet set);
void appendEncoded(std::string& out, std::string_view bytes, EscapeSet set);

// The bytes `text` encodes ("+" is an ordinary character). The result may
// hold any byte, NUL included: callers that cannot hold one check for it.
std::optional<std::string> decoded(std::string_view text, LoneEscape loneEscape);

}  // namespace Platform::PercentCoding
