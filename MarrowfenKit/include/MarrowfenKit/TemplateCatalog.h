#pragma once
// The templates New File offers: the built-in ones in menu order, the
// user's own (every visible entry of a templates folder), and the lookup of
// a template from the identifier a newFile command carries.
//
// Nothing is cached: every call reads the folders afresh.
//
// Nothing here throws: a folder that cannot be read offers no templates. A
// missing resource bundle stops the program (bundledFolder).

#include "MarrowfenKit/FileTemplate.h"
#include "Platform/FileURL.h"

#include <optional>
#include <string_view>
#include <vector>

namespace MarrowfenKit::TemplateCatalog {

// The "Templates" folder of the library's resource bundle
// "MarrowfenKit_MarrowfenKit", which holds "Blank.docx", "Blank.xlsx" and
// "Blank.pptx"; none when the bundle has no such folder. A missing bundle
// stops the program with "unable to find bundle named MarrowfenKit_MarrowfenKit".
std::optional<Platform::FileURL> bundledFolder();

// The built-in templates in menu order: folder, txt, md, rtf, then docx,
// xlsx and pptx for each blank the office folder holds, then csv, html, py,
// sh. Eight without office blanks, eleven with all three.
std::vector<FileTemplate> builtIn(const std::optional<Platform::FileURL>& officeFolder);

// One template per entry of `folder` whose name does not begin with ".",
// in the file manager's name order; empty when the folder cannot be read.
std::vector<FileTemplate> user(const Platform::FileURL& folder);

// The template with this identifier: "user:<name>" among the user
// templates of `userFolder` (a name that is empty, holds "/" or is "." or
// ".." finds none), anything else among the built-in templates.
std::optional<FileTemplate> template_(std::string_view id, const std::optional<Platform::FileURL>& userFolder,
                                      const std::optional<Platform::FileURL>& officeFolder);

}  // namespace MarrowfenKit::TemplateCatalog
