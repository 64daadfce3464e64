#pragma once
// The signals that ask a program to quit (SIGTERM, SIGINT, SIGHUP), turned
// into bytes on a pipe, so that an event loop can watch the pipe and quit
// in an orderly way instead of being cut off by the default action.
//
// Errors: std::system_error with the errno when the pipe or a handler
// cannot be set up.

#include <vector>

namespace Platform::QuitSignals {

// The signals watched: SIGTERM, SIGINT, SIGHUP.
std::vector<int> watchedSignals();

// Installs the handlers (once per process; later calls give the same pipe)
// and returns the pipe's read end, non-blocking and closed on exec. Each
// signal that arrives writes its number as one byte. Throws
// std::system_error when the pipe or a handler cannot be made.
int watch();

// Reads what is waiting on the pipe: the signal numbers, in arrival order.
// Does not block.
std::vector<int> take(int readEnd);

}  // namespace Platform::QuitSignals
