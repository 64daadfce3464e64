// Feeds arbitrary typed text, base folder and home folder to path expansion,
// resolution and last-component replacement. Input: text, NUL, base, NUL,
// home; a missing or empty base means none, a missing home is "/home/u".
#include "MarrowfenKit/PathCompleter.h"
#include "MarrowfenKit/PathInput.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string_view nextField(std::string_view& rest) {
    const std::size_t nul = rest.find('\0');
    std::string_view field = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view text = nextField(rest);
    const std::string_view baseText = nextField(rest);
    std::string home = std::string(nextField(rest));
    if (home.empty()) home = "/home/u";
    if (home.front() != '/') home.insert(0, "/");

    std::optional<Platform::FileURL> base;
    if (!baseText.empty()) base = Platform::FileURL("/" + std::string(baseText));

    const std::string expanded = MarrowfenKit::PathInput::expand(text, base, home);
    // With an absolute home and base, every expansion is absolute or empty.
    if (!expanded.empty() && expanded.front() != '/') __builtin_trap();
    if (expanded.find('\0') != std::string::npos) __builtin_trap();  // a decoded %00 never gets through

    const auto resolved = MarrowfenKit::PathInput::resolve(text, base, home);
    if (resolved.has_value() == expanded.empty()) __builtin_trap();
    if (resolved) {
        const std::string& path = resolved->path();
        if (path.empty() || path.front() != '/') __builtin_trap();
        if (path.find("/./") != std::string::npos || path.find("/../") != std::string::npos) __builtin_trap();
        if (path.size() > 1 && path.back() == '/') __builtin_trap();
    }

    const std::string replaced = MarrowfenKit::PathCompleter::replacingLastComponent(text, "name/");
    if (replaced.size() < 5 || replaced.compare(replaced.size() - 5, 5, "name/") != 0) __builtin_trap();
    return 0;
}
