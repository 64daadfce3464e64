#include "Platform/QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace Platform::QuitSignals {

namespace {

// The pipe's write end, read by the signal handler; set once before any
// handler is installed.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int number) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe drops the byte; a quit is already waiting then.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::vector<int> watchedSignals() {
    return {SIGTERM, SIGINT, SIGHUP};
}

int watch() {
    static std::once_flag done;
    static int readEnd = -1;
    std::call_once(done, [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) fail("pipe2");
        writeEnd = ends[1];
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : watchedSignals()) {
            if (::sigaction(number, &action, nullptr) != 0) fail("sigaction");
        }
        readEnd = ends[0];
    });
    return readEnd;
}

std::vector<int> take(int readEnd) {
    std::vector<int> numbers;
    unsigned char buffer[64];
    for (;;) {
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) numbers.push_back(buffer[i]);
    }
    return numbers;
}

}  // namespace Platform::QuitSignals
