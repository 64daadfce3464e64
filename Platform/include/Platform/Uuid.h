#pragma once
// Random (version 4) UUIDs as text.
//
// Errors: none; the system's random source is always there.

#include <string>

namespace Platform {

// A new random UUID in upper-case text, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
std::string newUUIDString();

}  // namespace Platform
