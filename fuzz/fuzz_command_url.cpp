// Feeds arbitrary text to the command-URL reader. Whatever it accepts must
// hold only absolute, NUL-free, standardized paths, at most the item cap, and
// must survive being written and read again unchanged.
#include "MarrowfenKit/FinderCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using MarrowfenKit::FinderCommand;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkPath(const Platform::FileURL& url) {
    const std::string& path = url.path();
    check(!path.empty() && path.front() == '/');
    check(path.find('\0') == std::string::npos);
    check(url.standardized() == url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto command = FinderCommand::fromURL(text);
    if (!command) return 0;
    check(command->items.size() <= FinderCommand::maxItems);
    if (command->target) checkPath(*command->target);
    for (const auto& item : command->items) checkPath(item);

    auto again = FinderCommand::fromURL(command->url());
    check(again.has_value());
    check(*again == *command);
    return 0;
}
