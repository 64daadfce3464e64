#pragma once
// Writing standard zip archives (libarchive), and carrying out the
// archiver's command line where the archiver itself is not installed.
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
// Folders are stored as "name/", files deflated, symbolic links as links
// (never followed); Unix modes and modification times are kept. Names are stored as the bytes they are:
// flagged as UTF-8 when they are UTF-8 and not plain ASCII, unflagged
// otherwise (a Latin-1 name stays Latin-1, and every reader still opens the
// archive), whatever the process's locale. No extended attributes,
// access-control lists or resource forks. FIFOs, sockets and device nodes
// are left out, never opened. Entries come in name order within each
// folder. On failure the partial archive is removed and a std::system_error
// naming the item is thrown.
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
// writer program, a helper found from the running executable
// (InstallLayout.h). The compressor's
// state is set up and torn down for every entry; in a process of its own,
// with the allocator told to keep freed memory, that costs the same however
// the caller's heap is laid out, and a failure inside the library cannot
// take the caller down. Where the program is not there or cannot be
// started, the list is carried out in this process.
CommandResult runArchiverProgram(const std::vector<std::string>& arguments);

// The writer program's whole main(): tunes the allocator, carries out the
// argument list, writes the error output to standard error and returns the
// exit status.
int programMain(int argc, char** argv);

}  // namespace Platform::ZipWriter
