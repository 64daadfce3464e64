#include "Platform/Bundle.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace Platform::Bundle {

std::filesystem::path executableFolder() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error);
    return exe.parent_path();
}

std::optional<std::filesystem::path> find(std::string_view name) {
    const auto folder = executableFolder();
    const std::filesystem::path candidates[] = {
        folder / std::string(name),
        folder.parent_path() / "share" / "marrowfen" / std::string(name),
    };
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) return candidate;
    }
    return std::nullopt;
}

const std::filesystem::path& locate(std::string_view name) {
    // Bundles never move while the program runs, so each is looked up once.
    static std::mutex lock;
    static std::map<std::string, std::filesystem::path, std::less<>> found;
    std::lock_guard guard(lock);
    if (auto it = found.find(name); it != found.end()) return it->second;
    auto folder = find(name);
    if (!folder) {
        std::fprintf(stderr, "unable to find bundle named %.*s\n", static_cast<int>(name.size()), name.data());
        std::abort();
    }
    return found.emplace(std::string(name), *folder).first->second;
}

}  // namespace Platform::Bundle
