#pragma once
// Making a new item in a folder from a template, under a free name.
//
// Errors: FileOpError notAFolder, else the failing file operation's
// std::system_error (errno and the item's path).

#include "MarrowfenKit/FileTemplate.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileURL.h"

namespace MarrowfenKit::FileCreator {

// Creates the template's item in `folder` under its file name, or the next
// free name ("Untitled 2.txt", "untitled folder 2", "Project.template 2")
// and returns where it is. Throws FileOpError notAFolder when `folder` is
// not a folder, else the failing file operation's std::system_error. The
// item is created exclusively: when something takes the chosen name in the
// meantime, creating fails with EEXIST instead of replacing it. Nothing is
// rolled back. A template file is copied as FileCopier copies (staged,
// journaled in `journals`).
Platform::FileURL create(const FileTemplate& fileTemplate, const Platform::FileURL& folder,
                         const JournalFolder& journals = {});

}  // namespace MarrowfenKit::FileCreator
