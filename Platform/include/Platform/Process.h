#pragma once
// Child processes started with posix_spawn and an argument vector: never a
// shell, never a command line built from names.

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

// Runs `executable` (an absolute path) with `arguments` (argv[1...]) and
// waits for it, collecting both output streams. Standard input is
// /dev/null. nullopt when the program could not be started at all.
std::optional<Result> run(const std::string& executable, const std::vector<std::string>& arguments);

// Starts `executable` with `arguments` in a new session, not waited for
// (the child is reaped by a detached helper thread). False when it could
// not be started.
bool launchDetached(const std::string& executable, const std::vector<std::string>& arguments);

// Whether `path` is an executable regular file.
bool isExecutable(const std::string& path);

}  // namespace Platform::Process
