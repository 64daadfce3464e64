/*
 * Runs a program with given arguments through an Executor and passes the result to a callback; the
 * fake records the calls and answers from a queue.
 */
#include "Marrowfen/Desktop/ScriptRunner.h"

#include "Marrowfen/Desktop/Executor.h"

namespace Marrowfen {

ProcessScriptRunner::ProcessScriptRunner(Executor& executor, std::string executable)
    : executor_(executor), executable_(std::move(executable)) {}

void ProcessScriptRunner::run(std::vector<std::string> arguments, QObject* context, Done done) {
    executor_.run(
        context,
        [executable = executable_, arguments = std::move(arguments)]() -> std::optional<Platform::Process::Result> {
            // A failed start becomes nullopt, so done hears of it like any other outcome.
            try {
                return Platform::Process::run(executable, arguments);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        [done = std::move(done)](std::optional<Platform::Process::Result> result) { done(std::move(result)); });
}

void FakeScriptRunner::run(std::vector<std::string> arguments, QObject* context, Done done) {
    calls.push_back(std::move(arguments));
    // Queued answers go first, in order; the default serves once they run out.
    std::optional<Platform::Process::Result> answer = defaultAnswer;
    if (!answers.empty()) {
        answer = std::move(answers.front());
        answers.pop_front();
    }
    // A null context gets no answer, though its call is recorded and a queued answer used up.
    if (context) done(std::move(answer));
}

}  // namespace Marrowfen
