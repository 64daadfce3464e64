#pragma once
// Extended attributes of an item in the "user." namespace, named without
// that prefix: "xdg.origin.url" is the freedesktop attribute
// "user.xdg.origin.url", and an attribute of another platform keeps its own
// name and bytes below the prefix ("com.apple.quarantine" is stored as
// "user.com.apple.quarantine").
//
// Every call acts on the item at the path itself: a symbolic link at the
// end of the path is not followed. Linux refuses user attributes on
// symbolic links, so a link never carries one here.
//
// The calls go through an `Access` object so that callers can be handed a
// stand-in (tests make a chosen call fail); `system()` is the real one.
//
// Errors: returned rather than thrown, as each item of a batch fails on its
// own: get() gives nullopt, set() and remove() the errno (errorText() says it).

#include <optional>
#include <string>
#include <string_view>

namespace Platform::ExtendedAttributes {

// The name under which `name` is stored on this system.
std::string storedName(std::string_view name);

class Access {
public:
    virtual ~Access() = default;
    // The value's bytes: the size is asked for first, then that many bytes
    // are read. Absent, or unreadable at either step: nullopt. An empty
    // value is present.
    virtual std::optional<std::string> get(const std::string& path, std::string_view name) const;
    // Creates or replaces the value; 0 on success, else the errno.
    virtual int set(const std::string& path, std::string_view name, std::string_view value) const;
    // Removes the attribute; 0 on success, else the errno.
    virtual int remove(const std::string& path, std::string_view name) const;
};

// The real extended attributes of the file system.
const Access& system();

// The system's text for an error number ("Operation not permitted").
std::string errorText(int error);

}  // namespace Platform::ExtendedAttributes
