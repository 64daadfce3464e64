#pragma once
// Whether the tests run under CI=true, where a test that lacks what it needs
// (a tool, a tmpfs, user extended attributes) must fail rather than skip:
// a skipped path would go unnoticed there.

#include <cstdlib>
#include <cstring>

namespace TestSupport {

inline bool underCI() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace TestSupport
