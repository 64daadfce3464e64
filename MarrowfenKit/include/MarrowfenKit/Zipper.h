#pragma once
// Making one zip archive of a selection in a folder (Send To "Compressed
// (zip) Folder").
//
// The archive is written by the archiver "/usr/bin/ditto" (with the
// argument list of SendTo::dittoArguments) into a temporary folder on the
// destination's volume, then moved to a free name in the destination; where
// that archiver is not installed, Platform::ZipWriter carries out the same
// argument list. Several items are first copied together into a folder
// "Archive" so that the archive holds them at its top level.
//
// Errors: FileOpError for what the user can act on (nothing to compress, a
// missing item, the archiver's failure), else the failing file operation's
// std::system_error; both name the user's items, never the temporary folder.

#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileURL.h"

#include <functional>
#include <string>
#include <vector>

namespace MarrowfenKit::Zipper {

// What a run of the archiver gave.
struct DittoOutcome {
    int exitStatus = 0;
    std::string standardError;
};

// Runs the archiver with an argument list; throws std::system_error when it
// cannot be started.
using DittoRunner = std::function<DittoOutcome(const std::vector<std::string>& arguments)>;

// The archiver at "/usr/bin/ditto" when it is installed, else our own
// writer program with the same arguments (Platform::ZipWriter).
DittoOutcome runDittoProcess(const std::vector<std::string>& arguments);

// Runs the archiver and turns a status other than 0 into FileOpError failed
// with its error output (trimmed), or with "Couldn't make the zip (ditto
// <status>)." when it wrote none.
void runDitto(const std::vector<std::string>& arguments, const DittoRunner& runner = runDittoProcess);

// Makes the archive of `items` in `folder` and returns where it is:
// "<name>.zip" for one item (a file's name without its extension), else
// "Archive.zip", numbered from 2 when taken. Throws FileOpError failed
// ("Nothing to compress.") for no items, missing for an item that is not
// there (nothing written yet), failed for an archiver failure, or the
// failing file operation's std::system_error. The temporary folder is
// removed on every path; the archive never replaces an existing item. The
// temporary folder (".marrowfen-zip-<token>…", in the system's temporary
// folder or the user's cache folder when one of them is on the folder's
// volume) is journaled in `journals` (WorkJournal) before it is made, so
// that the next start removes what a kill leaves of it; the writer program
// ends with the process that runs the zipper.
Platform::FileURL zip(const std::vector<Platform::FileURL>& items, const Platform::FileURL& folder,
                      const DittoRunner& runner = runDittoProcess, const JournalFolder& journals = {});

}  // namespace MarrowfenKit::Zipper
