#pragma once
// Named steps of long file work where a test can hold a process, so that it
// can kill it exactly there and look at what the next start finds; and the
// reads of the disk, where a test can hold a thread as a hung mount would.
//
// The program itself never installs a hook: then reaching a step is one
// atomic load and nothing else. A test process installs one (before it
// starts any thread) that, at the step it wants, tells its parent and
// blocks until it is killed.
//
// Errors: none; a hook must not throw.

#include <cstddef>
#include <cstdint>

namespace Platform::Seams {

enum class Step : std::uint8_t {
    // An item of a batch rename was renamed; the count is its place in the
    // batch's renames (the first phase 0..n-1, the second n..2n-1).
    renamed,
    // A copied file was created at its destination, before its bytes were
    // written; the count is the number of files created so far in the
    // process.
    copyCreated,
    // A child process was started; the count is its process id.
    childStarted,
    // A file replaced atomically was written and flushed under its
    // temporary name, just before it is renamed into place; the count is
    // the number of such files so far in the process.
    atomicWriteStaged,
    // A moved item was put back while a move was being undone after a
    // failure; the count is the number put back so far.
    movedBack,
    // An item copied across file systems is complete at its new place, just
    // before what was copied is removed from where it was (removeCopied);
    // the count is the number of such removals so far in the process.
    removingCopied,
};
// One more than the last step: the number of steps.
inline constexpr std::size_t stepCount = 6;

using Hook = void (*)(Step step, std::uint64_t count);

// Installs `hook` (nullptr removes it). For tests only.
void install(Hook hook);

// Tells the installed hook, if any, that `step` was reached.
void reach(Step step, std::uint64_t count);

// Reads of the disk that hang on a hung network mount: a test holds one at
// such a read to show that nothing waits for it but its own job. Called
// with the path just before a stat of it (exists, isDirectory,
// isRegularFile, itemStatus, Process::isExecutable, so each step of a
// $PATH scan) and before a folder is opened to list or walk (openFolder,
// walkTree).
using ReadHook = void (*)(const char* path);

// Installs `hook` (nullptr removes it). For tests only.
void installReadHook(ReadHook hook);

// Tells the installed read hook, if any, that `path` is about to be read.
void reachRead(const char* path);

// A running count for steps that count per process.
std::uint64_t nextCount(Step step);

}  // namespace Platform::Seams
