#pragma once
// A named pipe that a child process writes into, read by the test as a
// gate: the read waits for the writer and ends when it closes the pipe,
// instead of looking for a file again and again.
//
//     TestSupport::makeFifo(path);           // before the child starts
//     child: echo started > path
//     test:  readFifo(path) == "started\n"
//
// The wait is bounded by the same fail-safe as Gate's, so a child that
// never writes fails the test instead of holding it.

#include "Gate.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace TestSupport {

inline void makeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
}

// What the writers of the pipe at `path` wrote, once the last of them closed
// it (the first writer to come and go ends the read); what came before the
// fail-safe when none did.
inline std::string readFifo(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + Gate::failSafe;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Until a writer has opened the pipe, poll reports nothing: it
        // waits for the writer rather than seeing an end.
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    ::close(fd);
    return text;
}

}  // namespace TestSupport
