#pragma once
// Runs a piece of a test as another user. Tests run as root, for whom
// permissions stop nothing; a child process that has become "nobody" meets
// them as a user would, and lets a test see another user's sockets and files.

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace TestSupport {

// The user id tests borrow: "nobody".
inline constexpr uid_t otherUid = 65534;

// A child process running `body` as `uid` (when the test runs as root; as
// the test's own user otherwise). Its exit status is what `body` returns;
// 125 when it could not change its user.
class OtherUserProcess {
public:
    explicit OtherUserProcess(const std::function<int()>& body, uid_t uid = otherUid) {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::geteuid() == 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(125);
            int code = 1;
            try {
                code = body();
            } catch (...) {
                // Boundary of the forked child: nothing may unwind into the
                // test's copy of the stack; the parent sees exit status 1.
            }
            ::_exit(code);
        }
    }
    OtherUserProcess(const OtherUserProcess&) = delete;
    OtherUserProcess& operator=(const OtherUserProcess&) = delete;
    ~OtherUserProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    // Waits for the child and returns its exit status, or -1 when it was
    // killed by a signal or never started.
    int wait() {
        if (pid_ <= 0) return finished_ ? status_ : -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        finished_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    bool finished_ = false;
    int status_ = -1;
};

// Runs `body` as another user and returns its exit status (see above).
inline int runAsOtherUser(const std::function<int()>& body, uid_t uid = otherUid) {
    return OtherUserProcess(body, uid).wait();
}

}  // namespace TestSupport
