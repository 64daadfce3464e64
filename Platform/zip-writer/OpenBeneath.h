#pragma once
// Opening an item below the archived folder without following a symbolic
// link anywhere on the way, for the listing and the compressor alike.

#include <string>

namespace Platform::ZipWriter {

// Opens `relativePath` below the folder open at `folderFd` with `flags`
// (which should hold O_NOFOLLOW): in one call where the kernel offers it
// (openat2, beneath the folder, no links), else one component at a time.
// Returns the descriptor, or -1 with errno set.
int openBeneath(int folderFd, const std::string& relativePath, int flags);

}  // namespace Platform::ZipWriter
