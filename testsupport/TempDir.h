#pragma once
// A fresh temporary folder for one test, removed with everything in it when
// the test ends.

#include "Platform/FileSystem.h"
#include "Platform/FileURL.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace TestSupport {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvane-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) std::abort();
        root_ = Platform::FileURL(std::string(made));
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(root_.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        try {
            Platform::FileSystem::removeItem(root_);
        } catch (const std::system_error&) {
            // What cannot be removed stays in the temporary folder.
        }
    }

    const Platform::FileURL& url() const { return root_; }
    const std::string& path() const { return root_.path(); }
    Platform::FileURL operator/(std::string_view relative) const { return root_.appending(relative); }

    // Creates a file (and its missing parent folders) holding `contents`.
    Platform::FileURL file(std::string_view relative, std::string_view contents = "") const {
        auto url = root_.appending(relative);
        Platform::FileSystem::createDirectories(url.deletingLastPathComponent());
        Platform::FileSystem::createFile(url, contents);
        return url;
    }
    // Creates a folder (and its missing parents).
    Platform::FileURL folder(std::string_view relative) const {
        auto url = root_.appending(relative);
        Platform::FileSystem::createDirectories(url);
        return url;
    }

private:
    Platform::FileURL root_;
};

// The names of everything directly in `folder`, sorted bytewise.
inline std::vector<std::string> sortedNames(const Platform::FileURL& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace TestSupport
