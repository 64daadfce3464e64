#pragma once
// Writes JSON the way the settings file is stored: object keys sorted, one
// member per line indented by two spaces, " : " between key and value,
// forward slashes escaped as "\/", other text as UTF-8.

#include "Platform/Json.h"

#include <string>

namespace MarrowfenKit::PrettyJson {

// Throws std::system_error (EILSEQ) when a string is not valid UTF-8, which
// JSON cannot hold.
std::string text(const Platform::Json::Value& value);

}  // namespace MarrowfenKit::PrettyJson
