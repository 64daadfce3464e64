#pragma once
// Child processes started with posix_spawn and an argument vector: never a
// shell, never a command line built from names.
//
// Errors: a program that cannot be started is an answer (nullopt, or the
// errno in a std::system_error where the function says so); what a started
// program does is its exit status.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Process {

struct Result {
    // The exit status when the child exited normally; -1 when a signal ended it.
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
};

// Whether a child may outlive the process that started it.
enum class ChildLifetime {
    // Standard input is /dev/null; the child runs on if we die.
    independent,
    // Standard input is a pipe that only we hold open: when we end, however
    // we end, the child sees it hang up. A child that calls endWithParent()
    // first thing is then ended with us.
    endsWithCaller,
};

// Runs `executable` (an absolute path) with `arguments` (argv[1...]) and
// waits for it, collecting both output streams. nullopt when the program
// could not be started at all.
std::optional<Result> run(const std::string& executable, const std::vector<std::string>& arguments,
                          ChildLifetime lifetime = ChildLifetime::independent);

// For a program started with ChildLifetime::endsWithCaller, called first in
// its main(): asks the kernel to kill this process (SIGKILL) when the
// thread that started it ends, and ends this process at once when that has
// already happened (its standard input has hung up).
void endWithParent();

// How a detached child starts.
struct LaunchOptions {
    // The child's working directory; empty keeps ours. The child starts in
    // it or not at all.
    std::string workingDirectory;
};

// Starts `executable` (an absolute path) with `arguments` in a new session,
// standard input on /dev/null, not waited for (the child is reaped by a
// detached helper thread). Throws std::system_error with the errno of the
// failed start (no such program, not executable, no such working
// directory, ...) and a text naming the program.
void launchDetached(const std::string& executable, const std::vector<std::string>& arguments,
                    const LaunchOptions& options = {});
// The same, and `ended` is called once the child has ended, with its exit
// status (-1 when a signal ended it), on the helper thread that reaps it.
void launchDetached(const std::string& executable, const std::vector<std::string>& arguments,
                    const LaunchOptions& options, std::function<void(int exitStatus)> ended);

// The first executable regular file named `name` in the folders of $PATH;
// nullopt when there is none or `name` holds a "/". Entries that are not
// absolute (an empty one means the current folder to a shell) are passed
// over, so what runs never depends on the folder we happen to be in.
std::optional<std::string> findInPath(const std::string& name);

// Whether `path` is an executable regular file.
bool isExecutable(const std::string& path);

}  // namespace Platform::Process
