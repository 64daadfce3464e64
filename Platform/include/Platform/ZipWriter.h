#pragma once
// Writing standard zip archives, and carrying out the archiver's command
// line where the archiver itself is not installed.
//
// The writer (write, runArchiverArguments, programMain) lives in a library
// of its own, PlatformZipWriter, built from Platform/zip-writer/ with the
// compression libraries; only the writer program and the tests link it, so
// the application, which zips through the program, never loads them.
// runArchiverProgram is Platform's.
//
// Errors: write() throws std::system_error with the errno and a text naming
// the item; the archiver's command line reports in its exit status and error
// text, as the archiver itself does.

#include "Platform/FileURL.h"

#include <string>
#include <vector>

namespace Platform::ZipWriter {

// Writes a zip of `source` to `archive`, which is created and never
// replaces an existing item. With `keepParent` the source itself is the top
// entry ("Photos/", "Photos/a.jpg", ...); without it the entries are the
// source's contents ("a.jpg", ...). A file source is stored under its own
// name either way.
//
// Folders are stored as "name/", symbolic links as links (never followed);
// Unix modes, owners and modification times are kept. Files are deflated
// on every core (a large file in blocks of 256 KiB deflated side by side
// into one stream), and stored as they are when deflating does not make
// them smaller; in a larger file each block that does not shrink is stored
// inside the deflated stream, so a file whose other parts compress is
// deflated. Data that cannot shrink is told by a quick look at its bytes
// and not deflated for nothing. Every
// entry's local header holds its sizes and CRC, so readers that stream the
// archive read stored entries too; Zip64 fields are written where sizes or
// offsets need them. Names are stored as the bytes they are: flagged as
// UTF-8 when they are UTF-8 and not plain ASCII, unflagged otherwise (a
// Latin-1 name stays Latin-1, and every reader still opens the archive),
// whatever the process's locale. No extended attributes, access-control
// lists or resource forks. FIFOs, sockets and device nodes are left out,
// never opened. Entries come in name order within each folder, each folder
// before its contents. A file that is replaced or shrinks while the archive
// is written fails the archive. On failure the partial archive is removed
// and a std::system_error naming the item is thrown.
//
// The memory it takes does not grow with the archive, apart from the
// central directory that a zip writes last: each entry's name and a record
// of 56 bytes are kept to the end. The listing runs a bounded number of
// entries ahead of the writing (a folder is listed whole, so the widest
// folder's names are held at once), and the compression a bounded amount
// of data.
void write(const FileURL& source, const FileURL& archive, bool keepParent);

// The outcome of one command line, as the archiver would report it.
struct CommandResult {
    int exitStatus = 0;
    std::string standardError;
};

// Carries out the archiver's argument list "-c", "-k", then any of
// "--norsrc", "--noextattr", "--noacl", "--keepParent", then the source and
// the archive path, with write(). Anything else is a usage error (status
// 64); a failed write gives status 1 and the error's text.
CommandResult runArchiverArguments(const std::vector<std::string>& arguments);

// The writer program: runArchiverArguments in a process of its own.
inline constexpr const char* programName = "marrowfen-zip-writer";

// Carries out the archiver's argument list in a child process running the
// writer program, one of the helpers found from the running executable
// (InstallLayout.h), which ends when the calling thread's process ends
// (Process::ChildLifetime::endsWithCaller). A program that is not there or
// cannot be started gives status 1 and a text saying so.
CommandResult runArchiverProgram(const std::vector<std::string>& arguments);

// The writer program's whole main(): carries out the argument list, writes
// the error output to standard error and returns the exit status.
int programMain(int argc, char** argv);

}  // namespace Platform::ZipWriter
