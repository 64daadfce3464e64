/*
 * Reads, writes and removes extended attributes in Linux's user namespace, acting on a symbolic
 * link itself and not its target; a failed read gives an empty optional, the other two operations
 * an errno value.
 */
#include "Platform/ExtendedAttributes.h"

#include <cerrno>
#include <sys/xattr.h>
#include <system_error>

namespace Platform::ExtendedAttributes {

std::string storedName(std::string_view name) {
    // A caller's "note" is stored as "user.note".
    return "user." + std::string(name);
}

std::optional<std::string> Access::get(const std::string& path, std::string_view name) const {
    const std::string stored = storedName(name);
    ssize_t size = ::lgetxattr(path.c_str(), stored.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<size_t>(size), '\0');
    // An attribute that exists but is empty gives an empty string, distinct from the nullopt of a
    // failed read.
    if (size == 0) return value;
    // A value that has grown fails with ERANGE, and one that has shrunk returns fewer bytes.
    ssize_t read = ::lgetxattr(path.c_str(), stored.c_str(), value.data(), value.size());
    // A value that changed size between the two calls counts as unreadable.
    if (read != size) return std::nullopt;
    return value;
}

int Access::set(const std::string& path, std::string_view name, std::string_view value) const {
    const std::string stored = storedName(name);
    if (::lsetxattr(path.c_str(), stored.c_str(), value.data(), value.size(), 0) != 0) return errno;
    return 0;
}

int Access::remove(const std::string& path, std::string_view name) const {
    const std::string stored = storedName(name);
    if (::lremovexattr(path.c_str(), stored.c_str()) != 0) return errno;
    return 0;
}

const Access& system() {
    static const Access access;
    return access;
}

std::string errorText(int error) {
    return std::generic_category().message(error);
}

}  // namespace Platform::ExtendedAttributes
