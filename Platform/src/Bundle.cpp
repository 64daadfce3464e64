/*
 * Finds a named resource folder through InstallLayout and accepts it only when it is a directory.
 * The find overloads report a missing folder as nothing; locate builds on them, remembers each hit
 * for the rest of the process and aborts when there is none.
 */
#include "Platform/Bundle.h"

#include "Platform/InstallLayout.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace Platform::Bundle {

std::optional<std::filesystem::path> find(std::string_view name, const std::filesystem::path& codeFolder) {
    auto found = InstallLayout::find(InstallLayout::Folder::resources, name, codeFolder);
    std::error_code error;
    if (!found || !std::filesystem::is_directory(*found, error)) return std::nullopt;
    return found;
}

std::optional<std::filesystem::path> find(std::string_view name) {
    return find(name, InstallLayout::executableFolder());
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
    // Map nodes stay where they are and nothing is erased, so the reference remains valid after
    // the lock is released.
    return found.emplace(std::string(name), *folder).first->second;
}

}  // namespace Platform::Bundle
