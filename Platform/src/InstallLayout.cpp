/*
 * Locates installed files relative to the running code, so that the installation prefix need not
 * be fixed in the program. `prefixOf` strips a known folder's place from the end of the code's
 * folder, `searchPath` adds the wanted folder's place to what is left, and `find` returns the
 * first candidate that exists. The starting folder is the executable's unless the caller passes
 * another, such as one from `folderOfCodeAt` for code in a shared library.
 */
#include "Platform/InstallLayout.h"

#include <dlfcn.h>
#include <link.h>

#include <iterator>
#include <string>
#include <system_error>

// The folders' places below the prefix come from the build (GNUInstallDirs).
#if !defined(HALVANE_INSTALL_PROGRAMS_DIR) || !defined(HALVANE_INSTALL_HELPERS_DIR) || \
    !defined(HALVANE_INSTALL_RESOURCES_DIR) || !defined(HALVANE_INSTALL_FILE_MANAGER_MODULES_DIR)
#error "the build must define the installed folders' places below the prefix"
#endif

namespace Platform::InstallLayout {

namespace {

// `prefixOf` tries just the folders listed here, so a new `Folder` value needs an entry here as
// well as a case in `relativePath`.
constexpr Folder allFolders[] = {Folder::programs, Folder::helpers, Folder::resources, Folder::fileManagerModules};

// `path` without `tail` at its end, when it ends with all of tail's
// components.
std::optional<std::filesystem::path> withoutTail(const std::filesystem::path& path, const std::filesystem::path& tail) {
    std::vector<std::filesystem::path> components(path.begin(), path.end());
    std::vector<std::filesystem::path> tailComponents(tail.begin(), tail.end());
    if (tailComponents.empty() || tailComponents.size() >= components.size()) return std::nullopt;
    const auto start = components.end() - static_cast<std::ptrdiff_t>(tailComponents.size());
    // Whole components are compared, not characters: "/opt/mybin" doesn't end with "bin", while
    // "/opt/bin" does and leaves "/opt".
    if (!std::equal(start, components.end(), tailComponents.begin())) return std::nullopt;
    std::filesystem::path head;
    for (auto it = components.begin(); it != start; ++it) head /= *it;
    return head;
}

}  // namespace

std::filesystem::path relativePath(Folder folder) {
    switch (folder) {
    case Folder::programs:
        return HALVANE_INSTALL_PROGRAMS_DIR;
    case Folder::helpers:
        return HALVANE_INSTALL_HELPERS_DIR;
    case Folder::resources:
        return HALVANE_INSTALL_RESOURCES_DIR;
    case Folder::fileManagerModules:
        return HALVANE_INSTALL_FILE_MANAGER_MODULES_DIR;
    }
    return {};
}

std::optional<std::filesystem::path> prefixOf(const std::filesystem::path& codeFolder) {
    std::filesystem::path folder = codeFolder.lexically_normal();
    // The slash would count as an empty last component, and no place would match.
    if (!folder.has_filename()) folder = folder.parent_path();  // a trailing slash
    // The longest place that fits wins, so that "libexec/marrowfen" is not
    // taken for a folder named "marrowfen" of some other place.
    std::optional<std::filesystem::path> best;
    std::size_t bestLength = 0;
    for (Folder candidate : allFolders) {
        const auto place = relativePath(candidate).lexically_normal();
        const auto length = static_cast<std::size_t>(std::distance(place.begin(), place.end()));
        // Starting from 0 also passes over an empty place, which would otherwise match anything.
        // Of two places of equal length that fit, the earlier in `allFolders` wins.
        if (length <= bestLength) continue;
        if (auto prefix = withoutTail(folder, place)) {
            best = std::move(prefix);
            bestLength = length;
        }
    }
    return best;
}

std::vector<std::filesystem::path> searchPath(Folder folder, const std::filesystem::path& codeFolder) {
    // The code's own folder comes first, so a file lying beside the code is preferred to the
    // installed one. It is the only place when no prefix is recognized.
    std::vector<std::filesystem::path> places{codeFolder};
    if (auto prefix = prefixOf(codeFolder)) {
        auto installed = (*prefix / relativePath(folder)).lexically_normal();
        if (installed != codeFolder.lexically_normal()) places.push_back(std::move(installed));
    }
    return places;
}

std::optional<std::filesystem::path> find(Folder folder, std::string_view name,
                                          const std::filesystem::path& codeFolder) {
    for (const auto& place : searchPath(folder, codeFolder)) {
        auto candidate = place / std::string(name);
        // With an error code, a candidate that can't be examined counts as absent and the search
        // goes on instead of throwing.
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find(Folder folder, std::string_view name) {
    return find(folder, name, executableFolder());
}

std::filesystem::path executable() {
    std::error_code error;
    auto file = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return file;
}

std::filesystem::path executableFolder() {
    auto file = executable();
    std::error_code error;
    // Without the executable's path the working folder stands in; if that fails too, the result is
    // an empty path.
    if (file.empty()) return std::filesystem::current_path(error);
    return file.parent_path();
}

std::filesystem::path folderOfCodeAt(const void* address) {
    Dl_info info{};
    struct link_map* map = nullptr;
    // The link map names the loaded file that contains `address`, which for a library differs from
    // the program that loaded it.
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr ||
        map->l_name == nullptr || map->l_name[0] == '\0') {
        // The executable's own code (its link map has no name), or no
        // loaded file at all.
        return executableFolder();
    }
    std::error_code error;
    // Symlinks are resolved so that a library loaded through a link is placed by where it really
    // lies. If that fails, the loader's name for it is used as it is.
    auto file = std::filesystem::canonical(map->l_name, error);
    if (error) return std::filesystem::path(map->l_name).parent_path();
    return file.parent_path();
}

}  // namespace Platform::InstallLayout
