#pragma once
// A shared library mapped at run time (dlopen), for a large library that
// only some paths need: it is loaded the first time one of them runs
// instead of at every start of the program.
//
// Errors: std::system_error (ELIBACC) with the loader's text when the
// library or a symbol is not there.

#include <string>

namespace Platform {

class SharedLibrary {
public:
    // Maps the library `soname` (for example "libcurl.so.4") with all its
    // symbols bound at once, kept to this handle.
    explicit SharedLibrary(const std::string& soname);
    // Unmapped only when nothing else holds it; code that keeps a library
    // for the rest of the process simply keeps the object.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The function `name` of the library, as the type `Function`.
    template <typename Function>
    Function* function(const char* name) const {
        return reinterpret_cast<Function*>(symbol(name));
    }

private:
    void* symbol(const char* name) const;

    std::string soname_;
    void* handle_;
};

}  // namespace Platform
