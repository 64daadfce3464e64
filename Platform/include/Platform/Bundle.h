#pragma once
// Resource bundles: one folder per library, named "<Package>_<Module>",
// found beside the executable or in ../share/marrowfen/ next to its folder.
//
// Errors: a missing bundle is an answer (nullopt) for find(); locate() treats
// it as a broken installation and stops the program.

#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform::Bundle {

// The folder that holds the running executable.
std::filesystem::path executableFolder();

// The bundle's folder, or nullopt when neither place holds it.
std::optional<std::filesystem::path> find(std::string_view name);

// The bundle's folder; when it is missing the program stops with
// "unable to find bundle named <name>" on standard error. The answer is
// looked up once per name and then remembered.
const std::filesystem::path& locate(std::string_view name);

}  // namespace Platform::Bundle
