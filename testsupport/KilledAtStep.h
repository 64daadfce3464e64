#pragma once
// Runs work in a child process that is killed (SIGKILL) at a chosen step of
// that work, so that a test can look at exactly what a process killed there
// leaves behind. The child installs a seam hook (Platform::Seams) that, at
// the n-th time the step is reached, tells the parent and blocks on a pipe;
// the parent then kills it. Nothing sleeps to hit a window.
//
// Fork only from a single-threaded test binary (the child has only the
// forking thread).

#include "Platform/Seams.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

struct KilledAtStep {
    // The step's count where the child was killed (for childStarted, the
    // child's own child's process id); nullopt when the child finished its
    // work without reaching the step (it was not killed then).
    std::optional<std::uint64_t> count;
};

namespace detail {
struct StepWatch {
    static inline Platform::Seams::Step step{};
    static inline std::uint64_t wanted = 0;
    static inline std::atomic<std::uint64_t> seen = 0;  // the step may be reached on several threads
    static inline int report = -1;
    static inline int hold = -1;

    static void hook(Platform::Seams::Step reached, std::uint64_t count) {
        if (reached != step || seen++ != wanted) return;
        while (::write(report, &count, sizeof count) < 0 && errno == EINTR) {}
        // Held here until the parent kills this process.
        char byte;
        while (::read(hold, &byte, 1) != 0) {}
        ::_exit(97);
    }
};
}  // namespace detail

// Runs `work` in a child and kills the child the `nth` time (from 0) it
// reaches `step`.
inline KilledAtStep runKilledAt(Platform::Seams::Step step, std::uint64_t nth, const std::function<void()>& work) {
    int report[2], hold[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::close(hold[1]);
        detail::StepWatch::step = step;
        detail::StepWatch::wanted = nth;
        detail::StepWatch::seen = 0;
        detail::StepWatch::report = report[1];
        detail::StepWatch::hold = hold[0];
        Platform::Seams::install(&detail::StepWatch::hook);
        try {
            work();
        } catch (...) {
            // Boundary of the forked child: nothing may unwind into the test's
            // copy of the stack; the parent reads the failure as status 98.
            ::_exit(98);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(hold[0]);
    KilledAtStep result;
    std::uint64_t count = 0;
    ssize_t n;
    while ((n = ::read(report[0], &count, sizeof count)) < 0 && errno == EINTR) {}
    if (n == static_cast<ssize_t>(sizeof count)) {
        result.count = count;
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    ::close(report[0]);
    ::close(hold[1]);
    return result;
}

}  // namespace TestSupport
