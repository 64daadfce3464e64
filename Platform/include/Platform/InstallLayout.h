#pragma once
// Where the pieces of Halvane are, found from the file that the running code
// was loaded from, so that an installation works under any prefix and a build
// folder works as it is: no build, source or install path is compiled in,
// only the folders' places below the prefix.
//
// An installation lays its pieces out under one prefix, in the folders the
// build chose by the GNU conventions (GNUInstallDirs):
//
//     <prefix>/bin/                                 programs: marrowfen
//     <prefix>/libexec/marrowfen/                   helpers: marrowfen-sync-host,
//                                                   marrowfen-zip-writer
//     <prefix>/share/marrowfen/                     resources: the resource bundles
//     <prefix>/lib/<triplet>/nautilus/extensions-4/ GNOME Files' module
//
// A build folder keeps its programs, helpers and bundles side by side in
// one folder. So a piece is looked for beside the running code first, then
// in its own folder under the prefix that the running code's folder is one
// of the folders of.
//
// Errors: none; a piece that is nowhere is an answer (nullopt).

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace Platform::InstallLayout {

enum class Folder { programs, helpers, resources, fileManagerModules };

// The application program, and the helper that plays the file manager's part.
inline constexpr std::string_view applicationProgram = "marrowfen";
inline constexpr std::string_view hostProgram = "marrowfen-sync-host";

// The folder's place below the prefix, as the build laid it out
// ("bin", "libexec/marrowfen", …).
std::filesystem::path relativePath(Folder folder);

// The prefix of an installation that `codeFolder` is one of the folders of
// ("/usr" for "/usr/libexec/marrowfen"); nullopt when it is none of them.
std::optional<std::filesystem::path> prefixOf(const std::filesystem::path& codeFolder);

// Where a piece of `folder` is looked for from code in `codeFolder`, in
// order: `codeFolder` itself, then `folder` under its prefix, if it has one.
std::vector<std::filesystem::path> searchPath(Folder folder, const std::filesystem::path& codeFolder);

// The first place on the search path that holds something named `name`;
// nullopt when none does.
std::optional<std::filesystem::path> find(Folder folder, std::string_view name,
                                          const std::filesystem::path& codeFolder);
// The same from the folder of the running executable.
std::optional<std::filesystem::path> find(Folder folder, std::string_view name);

// The running executable's file, with symbolic links resolved
// (/proc/self/exe); empty when that cannot be read.
std::filesystem::path executable();
// The folder that holds it; the current folder when it cannot be read.
std::filesystem::path executableFolder();
// The folder of the file that holds the code at `address`: the loaded
// module's (a plug-in inside another program), or executableFolder() for the
// executable's own code.
std::filesystem::path folderOfCodeAt(const void* address);

}  // namespace Platform::InstallLayout
