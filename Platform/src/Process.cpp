/*
 * Starts programs through posix_spawn: run waits and collects both output streams, while
 * launchDetached returns at once and leaves a thread to reap the child. A child run with
 * ChildLifetime::endsWithCaller has a pipe as its standard input, and endWithParent, called inside
 * such a child, reads from that pipe's state whether the parent is already gone. The spawn calls
 * do not search PATH; findInPath does that for a bare name.
 */
#include "Platform/Process.h"

#include "Platform/FileDescriptor.h"
#include "Platform/Seams.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Platform::Process {

namespace {

// The entries point into the strings passed in, which must outlive the vector. The two extra
// places are for the executable and the closing null.
std::vector<char*> argumentVector(const std::string& executable, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Returns -1 for a child killed by a signal as well as for a failed wait; callers cannot tell the
// two apart.
int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<Result> run(const std::string& executable, const std::vector<std::string>& arguments,
                          ChildLifetime lifetime) {
    int out[2], err[2];
    // Close-on-exec keeps these ends out of children that other threads spawn meanwhile; a stray
    // write end would hold off end of file. The dup2 actions below give the child copies without
    // that flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    // The child's standard input: the read end of a pipe whose write end
    // only this process holds (closed on exec, so no other child inherits
    // it), when the child is to end with us.
    FileDescriptor lifeline, lifelineEnd;
    if (lifetime == ChildLifetime::endsWithCaller) {
        int life[2];
        if (::pipe2(life, O_CLOEXEC) != 0) {
            for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
            return std::nullopt;
        }
        lifelineEnd.reset(life[0]);
        lifeline.reset(life[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (lifelineEnd) {
        posix_spawn_file_actions_adddup2(&actions, lifelineEnd.get(), 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    auto argv = argumentVector(executable, arguments);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    lifelineEnd.reset();
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return std::nullopt;
    }
    Seams::reach(Seams::Step::childStarted, static_cast<std::uint64_t>(pid));
    Result result;
    // Both pipes are drained together. Reading one to its end first could hang, with the child
    // blocked on the other once it is full.
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.standardOutput, &result.standardError};
    int open = 2;
    char buffer[65536];
    // Ends when both streams reach end of file, which needs the parent's own write ends closed, as
    // done above. A grandchild that inherited a stream keeps the loop going after the child itself
    // has ended.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as an event too: read then returns what is left, and after that 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll ignores a negative descriptor, so the other stream carries on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds) {
        if (f.fd >= 0) ::close(f.fd);
    }
    // Comes after the draining, because a child stuck on a full pipe would not exit.
    result.exitStatus = waitFor(pid);
    return result;
}

void launchDetached(const std::string& executable, const std::vector<std::string>& arguments,
                    const LaunchOptions& options) {
    launchDetached(executable, arguments, options, {});
}

// Throws when the child cannot be started. Otherwise `ended`, if set, runs later on a separate
// thread and must not throw, since an exception leaving that thread ends the process.
void launchDetached(const std::string& executable, const std::vector<std::string>& arguments,
                    const LaunchOptions& options, std::function<void(int exitStatus)> ended) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A fresh session, and neither our blocked signals nor our ignored
    // SIGPIPE carried into a program that lives on after us.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // An attribute set above takes effect only if its flag is named here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    auto argv = argumentVector(executable, arguments);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        throw std::system_error(rc, std::generic_category(), "Couldn't start “" + executable + "”");
    }
    // Waiting also reaps the child, which would otherwise stay a zombie for as long as this
    // process lives.
    std::thread([pid, ended = std::move(ended)] {
        const int status = waitFor(pid);
        if (ended) ended(status);
    }).detach();
}

std::optional<std::string> findInPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        auto colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        // Empty and relative entries are skipped, so the result does not depend on the current
        // directory.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = std::string(folder) + "/" + name;
            if (isExecutable(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

void endWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Should the caller have ended before the line above, the kernel has
    // nobody left to watch: the hung-up lifeline says so.
    struct pollfd lifeline = {STDIN_FILENO, POLLIN, 0};
    while (::poll(&lifeline, 1, 0) < 0 && errno == EINTR) {}
    // poll reports POLLHUP without being asked for it. The timeout of 0 above makes this a check,
    // not a wait.
    if ((lifeline.revents & POLLHUP) != 0) ::_exit(1);
}

bool isExecutable(const std::string& path) {
    Seams::reachRead(path.c_str());
    struct stat st;
    // stat follows links, so a link to a program counts. The regular-file test keeps out folders,
    // for which X_OK means permission to enter.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace Platform::Process
