#pragma once
// Resource bundles: one folder per library, named "<Package>_<Module>",
// found beside the executable (a build folder) or in the installation's
// resource folder (<prefix>/share/marrowfen/, see InstallLayout.h).
//
// Errors: a missing bundle is an answer (nullopt) for find(); locate() treats
// it as a broken installation and stops the program.

#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform::Bundle {

// The bundle's folder, or nullopt when neither place holds it. A module
// loaded into another program names the folder of its own file.
std::optional<std::filesystem::path> find(std::string_view name);
std::optional<std::filesystem::path> find(std::string_view name, const std::filesystem::path& codeFolder);

// The bundle's folder; when it is missing the program stops with
// "unable to find bundle named <name>" on standard error. The answer is
// looked up once per name and then remembered.
const std::filesystem::path& locate(std::string_view name);

}  // namespace Platform::Bundle
