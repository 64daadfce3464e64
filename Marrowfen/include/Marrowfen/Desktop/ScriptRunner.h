#pragma once
// Runs the file manager's script host: one child process of a fixed
// executable with an argument vector, off the UI thread, its answer handed
// back on the UI thread. There is no time-out of the runner's own. Never
// throws: a child that could not be started is the answer nothing.

#include "Platform/Process.h"

#include <QObject>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Marrowfen {

class Executor;

class ScriptRunner {
public:
    // The child's result, or nothing when it could not be started.
    using Done = std::function<void(std::optional<Platform::Process::Result>)>;

    virtual ~ScriptRunner() = default;
    // Starts the executable with `arguments`; `done` runs on the UI thread
    // while `context` exists.
    virtual void run(std::vector<std::string> arguments, QObject* context, Done done) = 0;
};

// Platform::Process::run on the executor's worker.
class ProcessScriptRunner final : public ScriptRunner {
public:
    static constexpr const char* standardExecutable = "/usr/bin/osascript";

    explicit ProcessScriptRunner(Executor& executor, std::string executable = standardExecutable);
    void run(std::vector<std::string> arguments, QObject* context, Done done) override;
    const std::string& executable() const { return executable_; }

private:
    Executor& executor_;
    std::string executable_;
};

// Logs every argument vector and answers at once (on the calling thread)
// with the next of `answers`, or with `defaultAnswer` when they run out.
class FakeScriptRunner final : public ScriptRunner {
public:
    void run(std::vector<std::string> arguments, QObject* context, Done done) override;

    std::vector<std::vector<std::string>> calls;
    std::deque<std::optional<Platform::Process::Result>> answers;
    std::optional<Platform::Process::Result> defaultAnswer;  // nothing: "could not start"
};

}  // namespace Marrowfen
