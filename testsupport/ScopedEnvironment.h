#pragma once
// Sets or clears environment variables for one test and puts the old values
// back when it ends, in the reverse order of the changes.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // One variable set to `value`, or cleared when `value` is nullopt.
    ScopedEnvironment(const std::string& name, std::optional<std::string> value) { change(name, std::move(value)); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }

    ScopedEnvironment& set(const std::string& name, const std::string& value) { return change(name, value); }
    ScopedEnvironment& unset(const std::string& name) { return change(name, std::nullopt); }
    // Sets `name` to `value`, or clears it when `value` is nullopt.
    ScopedEnvironment& change(const std::string& name, std::optional<std::string> value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
        return *this;
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace TestSupport
