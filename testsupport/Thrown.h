#pragma once
// What a call throws, as a value a test can compare.

#include <optional>
#include <system_error>
#include <utility>

namespace TestSupport {

// The `Error` that `call` throws; none when it returns. Other exceptions
// pass through.
template <class Error, class Call>
std::optional<Error> thrownBy(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// The error number of the std::system_error that `call` throws; 0 when it
// returns.
template <class Call>
int errnoThrownBy(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    return 0;
}

}  // namespace TestSupport
