/*
 * Keeps a shared library loaded for an object's lifetime and looks up its symbols, throwing on
 * failure. Addresses from symbol must not be used after the object is gone.
 */
#include "Platform/SharedLibrary.h"

#include <cerrno>
#include <dlfcn.h>
#include <system_error>

namespace Platform {

namespace {

[[noreturn]] void fail(const std::string& what) {
    const char* reason = ::dlerror();
    throw std::system_error(ELIBACC, std::generic_category(), what + (reason ? std::string(": ") + reason : ""));
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& soname)
    : soname_(soname), handle_(::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    // Throwing here means the destructor does not run, so dlclose gets no null handle.
    if (handle_ == nullptr) fail("Couldn't load " + soname);
}

SharedLibrary::~SharedLibrary() {
    ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) fail("No " + std::string(name) + " in " + soname_);
    return address;
}

}  // namespace Platform
